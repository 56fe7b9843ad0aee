#!/usr/bin/env bash
# SIGTSTP (kill -TSTP, a job-control shell, a supervisor) sent to the built program in tmux (80x25)
# against zep71r-radiosim --verbose, whose output shows every frame the radio heard. With the
# transmitter keyed on the test channel screen the key release goes out before the program stops,
# and after SIGCONT the screen shows RX again with nothing more sent; in an open transmit tuning
# item the key reset goes out, and after SIGCONT the Tuning Mode menu is back, again with nothing
# more sent; a write to the radio is finished before the program stops.
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
E2E_NAME=stopsignals
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim

# The frames the radio heard after line $1 of its output, one a line, without the state it adds.
frames_after() { tail -n +"$(($1 + 1))" "$SIM_OUT" | sed 's/  \[.*//'; }

program_pid() {
  local shell
  shell=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
  pgrep -P "$shell" -x zep71r || fail "the program's process was not found"
}
is_stopped() { [ "$(awk '{ print $3 }' "/proc/$1/stat")" = T ]; }
wait_stopped() { e2e_until "the program did not stop" is_stopped "$1"; }

# Which of RX and TX (rows 7 and 8 of the test box) has the highlight's grey background (the ANSI
# grey, or the 256-colour palette's nearest to the VGA grey).
highlighted() {
  local rows esc=$'\e'
  rows=$(tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | sed -n '8,9p')
  for word in RX TX; do
    echo "$rows" | grep -qE "${esc}\[(47|48;5;248)m(${esc}\[[0-9;]*m)*${word}(${esc}\[[0-9;]*m)* \[" && echo "$word"
  done
  return 0
}
highlight_is() { [ "$(highlighted | tr '\n' ' ')" = "$1 " ]; }

start_sim --model-preset RV-4410 --verbose
start_program --com1 "$PTY" tolvik
PID=$(program_pid)

# --- the transmitter keyed on the test channel screen ---
program_menu t
e2e_wait "Test Mode Channel & Signalling"
wait_field 32 5
highlight_is RX || fail "RX is not highlighted on entry: $(highlighted)"
mark=$(sim_lines)
e2e_keys Space
sim_heard "K 0x11 0x01  [transmitter on" "$mark"
wait_field 32 5
e2e_until "TX is not highlighted while the transmitter is keyed" highlight_is TX
mark=$(sim_lines)
kill -TSTP "$PID"
wait_stopped "$PID"
sim_heard "K 0x11 0x02  [transmitter off" "$mark"
stopped=$(sim_lines)
kill -CONT "$PID"
e2e_until "RX is not highlighted again after SIGCONT" highlight_is RX
wait_field 32 5
# The transmitter counts as off: Space keys it again, and that is the first frame since the stop.
e2e_keys Space
sim_heard "K 0x11 0x01  [transmitter on" "$stopped"
[ "$(frames_after "$stopped" | head -n 3 | tr '\n' '|')" = "C 0x01|S 0xFF 0xFF|K 0x11 0x01|" ] ||
  fail "after SIGCONT the radio heard more than the next key press: $(frames_after "$stopped" | tr '\n' '|')"
mark=$(sim_lines)
e2e_keys Space
sim_heard "K 0x11 0x02  [transmitter off" "$mark"
wait_field 32 5
echo "stopped while keyed: ok"

# --- an open transmit tuning item (RF Power) ---
e2e_keys F10
e2e_wait "Caution !!"
e2e_keys Down Enter
e2e_wait "Data :"
mark=$(sim_lines)
kill -TSTP "$PID"
wait_stopped "$PID"
sim_heard "K 0x17 0x02" "$mark"
[ "$(frames_after "$mark" | tr '\n' '|')" = "K 0x13 0x01|K 0x17 0x01|K 0x13 0x02|K 0x17 0x02|" ] ||
  fail "the stop did not send the key reset alone: $(frames_after "$mark" | tr '\n' '|')"
stopped=$(sim_lines)
kill -CONT "$PID"
e2e_until "the level box is still there after SIGCONT" e2e_hides "Data :"
e2e_wait "Caution !!"
e2e_wait "Enter:Select"
# Esc leaves the menu and the test mode: its closing read is the first frame since the stop.
e2e_keys Escape
sim_heard "R 0x03 0xF8 0x08" "$stopped"
[ "$(frames_after "$stopped" | head -n 1)" = "R 0x03 0xF8 0x08" ] ||
  fail "after SIGCONT the radio heard more than the closing read: $(frames_after "$stopped" | tr '\n' '|')"
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
stop_sim
echo "stopped in a tuning item: ok"

# --- a write to the radio: finished before the program stops ---
start_sim --model-preset RV-4410 --verbose --write-delay 20
start_program --com1 "$PTY"
PID=$(program_pid)
program_menu w
e2e_wait "Write data to the radio."
mark=$(sim_lines)
e2e_keys Enter
sim_heard "W 0x00 0x10 0x08" "$mark"
kill -TSTP "$PID"
wait_stopped "$PID"
sim_heard "W 0x03 0xD0 0x08" "$mark"
kill -CONT "$PID"
e2e_wait "Done writing the PC data."
e2e_keys Space
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
quit_program
stop_sim
echo "stopped during a write: ok"
