# Shared helpers of the end-to-end tests: a private tmux server with an 80x25 window, waits for a
# text with a generous time-out (never a fixed sleep), and clean-up of everything at the end.
# Sourced by the test scripts; they set E2E_NAME first.

E2E_SOCKET="zep71r-${E2E_NAME:-e2e}-$$"
E2E_DIR=$(mktemp -d /tmp/zep71r-e2e-XXXXXX)
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  [ -n "${E2E_PIDS:-}" ] && kill $E2E_PIDS >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tmux -L "$E2E_SOCKET" capture-pane -p -t e2e >&2 2>/dev/null || true
  exit 1
}

# Starts a shell command in an 80x25 tmux window whose home and data directories are private.
e2e_start() {
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "cd '$E2E_DIR' && export HOME='$E2E_DIR' XDG_DATA_HOME='$E2E_DIR/data' TERM=xterm-256color; $1; echo \"EXITED \$?\"; stty -a | tr ' ' '\n' | grep -E '^-?(echo|icanon)\$' | sort | tr '\n' ' '; echo; sleep 600"
  tmux -L "$E2E_SOCKET" set-option -t e2e -g status off >/dev/null
}

e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -t e2e; }

# Waits until the text appears on the screen.
e2e_wait() {
  local text="$1" waited=0
  while ! e2e_screen | grep -qF -- "$text"; do
    sleep 0.2
    waited=$((waited + 1))
    if [ $waited -gt $((E2E_TIMEOUT * 5)) ]; then fail "timed out waiting for: $text"; fi
  done
  return 0
}

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }
