# Shared helpers of the end-to-end tests: a private tmux server with an 80x25 window, waits for a
# text with a generous time-out (never a fixed sleep), clean-up of everything at the end, and the
# program and radio simulator helpers of the radio tests. Sourced by the test scripts; they set
# E2E_NAME first (and PROGRAM and RADIOSIM for the helpers that start them).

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

# --- the program against the radio simulator (scripts that use these set RADIOSIM and PROGRAM) ---

SIM_PID=""
PTY=""

# Starts the radio simulator ($RADIOSIM) with the given options; sets SIM_PID, PTY and SIM_OUT (the
# simulator's standard output: the device, then with --verbose a line per frame).
start_sim() {
  local out="$E2E_DIR/sim.$RANDOM.out" waited=0
  "$RADIOSIM" "$@" >"$out" 2>>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  E2E_PIDS="${E2E_PIDS:-} $SIM_PID"
  while [ ! -s "$out" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || fail "the radio simulator printed no device"
  done
  PTY=$(head -n 1 "$out")
  SIM_OUT="$out"
  [ -e "$PTY" ] || fail "the radio simulator's device $PTY does not exist"
}

stop_sim() {
  [ -n "$SIM_PID" ] || return 0
  kill -TERM "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  SIM_PID=""
}

# Starts the program ($PROGRAM) on the main screen with the given arguments.
start_program() {
  tmux -L "$E2E_SOCKET" kill-session -t e2e >/dev/null 2>&1 || true
  e2e_start "'$PROGRAM' $*"
  e2e_wait "Press any key to start."
  e2e_keys Enter
  e2e_wait "Receive   Transmit"
}

quit_program() {
  e2e_keys F3
  e2e_wait "Return to Dos !"
  e2e_keys Enter
  e2e_wait "EXITED 0"
}

# Opens the Program menu (F12 is the lone Alt) and chooses an item by its hot letter.
program_menu() {
  local moves=0
  e2e_keys F12
  e2e_wait "Enter:Select"
  while ! e2e_screen | grep -qF "Test mode"; do
    e2e_keys Right
    sleep 0.2
    moves=$((moves + 1))
    [ $moves -lt 30 ] || fail "the Program menu did not open"
  done
  e2e_keys "$1"
}

read_radio() {
  program_menu r
  e2e_wait "Read data from the radio."
  e2e_keys Enter
}
