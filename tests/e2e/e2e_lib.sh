# Shared helpers of the end-to-end tests: a private tmux server with an 80x25 window, waits for a
# text with a generous time-out (never a fixed sleep), clean-up of everything at the end, and the
# program and radio simulator helpers of the radio tests. Sourced by the test scripts; they set
# E2E_NAME first (and PROGRAM, and BUILD_DIR for need_radiosim).

E2E_SOCKET="zep71r-${E2E_NAME:-e2e}-$$"
E2E_DIR=$(mktemp -d /tmp/zep71r-e2e-XXXXXX)
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  [ -n "${E2E_PIDS:-}" ] && kill $E2E_PIDS >/dev/null 2>&1 || true
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_DIR"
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

# Waits until a command succeeds, trying it every 0.2 s; after E2E_TIMEOUT seconds the test fails
# with the message: e2e_until MESSAGE COMMAND [ARGS...].
e2e_until() {
  local what="$1" waited=0
  shift
  until "$@"; do
    sleep 0.2
    waited=$((waited + 1))
    if [ $waited -gt $((E2E_TIMEOUT * 5)) ]; then fail "$what"; fi
  done
  return 0
}

e2e_shows() { e2e_screen | grep -qF -- "$1"; }  # the text is on the screen
e2e_hides() { ! e2e_shows "$1"; }               # it is not

# Waits until the text appears on the screen.
e2e_wait() { e2e_until "timed out waiting for: $1" e2e_shows "$1"; }

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }

e2e_row() { e2e_screen | sed -n "$(($1 + 1))p"; }  # row $1 of the screen, counted from 0
e2e_resize() { tmux -L "$E2E_SOCKET" resize-window -t e2e -x "$1" -y "$2"; }

# Starts a shell command as e2e_start does, in place of the window of an earlier start, and
# takes the program it runs past the title screen to the main screen.
e2e_start_main() {
  tmux -L "$E2E_SOCKET" kill-session -t e2e >/dev/null 2>&1 || true
  e2e_start "$1"
  e2e_wait "Press any key to start."
  e2e_keys Enter
  e2e_wait "Receive   Transmit"
}

# F3 and Enter end the program; the shell reports its exit status 0.
quit_program() {
  e2e_keys F3
  e2e_wait "Return to Dos !"
  e2e_keys Enter
  e2e_wait "EXITED 0"
}

# --- the program against the radio simulator (its scripts set PROGRAM and call need_radiosim) ---

SIM_PID=""
PTY=""

# Sets RADIOSIM to the build's radio simulator ($BUILD_DIR), or ends the test where there is none.
need_radiosim() {
  RADIOSIM="$BUILD_DIR/zep71r-radiosim"
  [ -x "$RADIOSIM" ] || { echo "no radio simulator at $RADIOSIM"; exit 1; }
}

# Starts the radio simulator ($RADIOSIM) with the given options; sets SIM_PID, PTY and SIM_OUT (the
# simulator's standard output: the device, then with --verbose a line per frame). The radio hears
# the program's bytes as they arrive (--unpaced-pc): the tests need speed, not the cable's pace; a
# test that wants the cable's pace gives --paced-pc, which comes after.
start_sim() {
  local out="$E2E_DIR/sim.$RANDOM.out" waited=0
  # The file exists before the simulator starts: the background job opens its own redirection, so
  # reading it at once could otherwise find nothing there yet.
  : >"$out"
  "$RADIOSIM" --unpaced-pc "$@" >>"$out" 2>>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  E2E_PIDS="${E2E_PIDS:-} $SIM_PID"
  # The device is the first line, complete with its newline.
  while [ "$(wc -l <"$out")" -lt 1 ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || fail "the radio simulator printed no device; its errors: $(cat "$E2E_DIR/sim.err")"
  done
  PTY=$(head -n 1 "$out")
  SIM_OUT="$out"
  if [ ! -e "$PTY" ]; then
    local state="gone"
    kill -0 "$SIM_PID" 2>/dev/null && state="running"
    fail "the radio simulator's device $PTY does not exist (simulator $state; its errors: $(cat "$E2E_DIR/sim.err"))"
  fi
}

stop_sim() {
  [ -n "$SIM_PID" ] || return 0
  kill -TERM "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  SIM_PID=""
}

# The lines of a --verbose simulator's output so far (one per frame heard, after the device).
sim_lines() { wc -l <"$SIM_OUT"; }
# The radio has heard a frame whose line holds the text $2, after line $1 of its output.
sim_heard_after() { tail -n +"$(($1 + 1))" "$SIM_OUT" | grep -qF -- "$2"; }
# Waits until it has: sim_heard TEXT [LINE].
sim_heard() { e2e_until "the radio never heard: $1" sim_heard_after "${2:-0}" "$1"; }

# The program's cursor is shown at column $1, row $2: the field there waits for a key.
field_waits() {
  [ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{cursor_flag} #{cursor_x} #{cursor_y}')" = "1 $1 $2" ]
}
# Waits until it is. (A key typed while the program sends a paced frame is dropped, as on a PC.)
wait_field() { e2e_until "the field at $1,$2 never waited for a key" field_waits "$1" "$2"; }

# Starts the program ($PROGRAM) on the main screen with the given arguments.
start_program() { e2e_start_main "'$PROGRAM' $*"; }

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

# --- ser2net serving a pseudo-terminal on 127.0.0.1 (scripts that use these call need_ser2net) ---

# Sets SER2NET, or skips the test (exit 77) where ser2net is not installed.
need_ser2net() {
  SER2NET=$(command -v ser2net || true)
  [ -n "$SER2NET" ] || [ ! -x /usr/sbin/ser2net ] || SER2NET=/usr/sbin/ser2net
  if [ -z "$SER2NET" ]; then
    # Where every tool is meant to be there (ZEP_E2E_NO_SKIP), a missing one fails the test.
    [ -z "${ZEP_E2E_NO_SKIP:-}" ] || fail "ser2net is not installed, and ZEP_E2E_NO_SKIP is set"
    echo "SKIPPED: ser2net is not installed (apt-get install ser2net)"
    exit 77
  fi
}

# The TCP port a process listens on, from the kernel's table of sockets ("" while none).
listening_port() {
  local fd link inode
  for fd in /proc/"$1"/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    case "$link" in socket:\[*\]) ;; *) continue ;; esac
    inode=${link#socket:[}
    inode=${inode%]}
    awk -v inode="$inode" '$4 == "0A" && $10 == inode { split($2, a, ":"); print a[2] }' /proc/net/tcp |
      while read -r hex; do printf '%d\n' "0x$hex"; done
  done | head -n 1
}

# Starts ser2net serving a device ($PTY unless a third argument names another) on 127.0.0.1
# through the accepter given, its port chosen by the kernel; sets S2N_PID and S2N_PORT.
start_ser2net() {
  local name="$1" accepter="$2" device="${3:-$PTY}" waited=0
  cat >"$E2E_DIR/$name.yaml" <<EOF
connection: &$name
  accepter: $accepter,127.0.0.1,0
  connector: serialdev,$device,9600n82,local
  options:
    chardelay: false
EOF
  "$SER2NET" -n -u -P "$E2E_DIR/$name.pid" -c "$E2E_DIR/$name.yaml" >"$E2E_DIR/$name.log" 2>&1 &
  S2N_PID=$!
  E2E_PIDS="${E2E_PIDS:-} $S2N_PID"
  S2N_PORT=""
  while [ -z "$S2N_PORT" ]; do
    kill -0 "$S2N_PID" 2>/dev/null || fail "ser2net did not start: $(cat "$E2E_DIR/$name.log")"
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || fail "ser2net opened no port"
    S2N_PORT=$(listening_port "$S2N_PID")
  done
}

stop_ser2net() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

file_hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
# The first 984 bytes (0x000..0x3D7) of a raw memory image or of a data file's image.
written_hex() { tail -c 1024 "$1" | head -c 984 | od -An -tx1 -v | tr -d ' \n'; }

# Overwrite bytes of a data file's image in place: patch_image FILE OFFSET 'printf-escaped bytes'.
patch_image() { printf "$3" | dd of="$1" bs=1 seek=$((50 + $2)) conv=notrunc status=none; }

# --- the verbs: the program run without a terminal, its output kept ---

# Runs the program with the arguments and checks its exit code: run_verb CODE ARGS...; its
# standard output is in $E2E_DIR/out, its standard error in $E2E_DIR/err.
run_verb() {
  local expected="$1" status=0
  shift
  "$PROGRAM" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null || status=$?
  [ "$status" -eq "$expected" ] ||
    fail "zep71r $* ended with $status, not $expected; stdout: $(cat "$E2E_DIR/out"); stderr: $(cat "$E2E_DIR/err")"
}

# A file of JSON lines has one for which the jq condition holds: json_has FILE CONDITION [JQ ARGS...],
# for example json_has audit.log '.port == $port' --arg port "$PTY".
json_has() {
  local file="$1" condition="$2"
  shift 2
  jq -e -s "$@" "any(.[]; $condition)" "$file" >/dev/null
}

# The output of the last run_verb holds the text: expect_out TEXT, expect_err TEXT.
expect_out() { grep -qF -- "$1" "$E2E_DIR/out" || fail "no \"$1\" in stdout: $(cat "$E2E_DIR/out")"; }
expect_err() { grep -qF -- "$1" "$E2E_DIR/err" || fail "no \"$1\" in stderr: $(cat "$E2E_DIR/err")"; }
