#!/usr/bin/env bash
# The test mode end to end: the built program in tmux (80x25) against zep71r-radiosim --verbose,
# whose output shows every frame the radio heard. For a new RV-4410 data set Program -> Test mode
# shows test channel 1; Space keys the transmitter and Space again releases it; F10 -> RF Power ->
# Right twice sends the value raised by two and Enter keeps it in the data (read back through the
# memory map), and F5 in the tuning menu prints the tuning data on the LPT1 file; Esc leaves with
# the closing read. A program ended by SIGTERM while the transmitter is keyed sends the release
# first, and its --trace ends with that release. The same walk works on --demo after a read (before
# it the demo radio, an RV-4470, is another model).
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
E2E_NAME=testmode
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim

# Waits until the text is gone from the screen.
wait_gone() { e2e_until "still on the screen: $1" e2e_hides "$1"; }

# The value the level box shows ("Data : nnn").
level_value() { e2e_screen | grep -oE 'Data : +[0-9]+' | grep -oE '[0-9]+$'; }

# Test mode from the Program menu to the closing read; checks the radio's side when $1 is "sim".
test_mode_walk() {
  local side="$1" mark value
  program_menu t
  e2e_wait "Test Mode Channel & Signalling"
  e2e_wait "RX [162.10000]MHz"
  wait_field 32 5
  [ "$side" = sim ] && mark=$(sim_lines)
  e2e_keys Space
  [ "$side" = sim ] && sim_heard "K 0x11 0x01  [transmitter on, channel 1]" "$mark"
  wait_field 32 5
  [ "$side" = sim ] && mark=$(sim_lines)
  e2e_keys Space
  [ "$side" = sim ] && sim_heard "K 0x11 0x02  [transmitter off, channel 1]" "$mark"
  wait_field 32 5
  e2e_keys F10
  e2e_wait "Caution !!"
  e2e_keys Down Enter
  e2e_wait "Data :"
  value=$(level_value)
  [ -n "$value" ] || fail "no value in the level box"
  e2e_keys Right
  e2e_wait "Data : $(printf '%3d' $((value + 1)))"
  [ "$side" = sim ] && mark=$(sim_lines)
  e2e_keys Right
  e2e_wait "Data : $(printf '%3d' $((value + 2)))"
  [ "$side" = sim ] && sim_heard "$(printf 'P 0x%02X' $((value + 2)))" "$mark"
  [ "$side" = sim ] && sim_heard "0x3F3 = $((value + 2))]" "$mark"
  e2e_keys Enter
  wait_gone "Data :"
  if [ "$side" = sim ]; then
    # F5 in the tuning menu prints the tuning data, with the value just kept, on the LPT1 file.
    e2e_wait "Caution !!"
    e2e_keys F5
    e2e_wait "Tuning data print out."
    e2e_keys Enter
    e2e_wait "Print out complete."
    e2e_keys Space
    wait_gone "Print out complete."
    grep -qF "Tuning Mode" "$E2E_DIR/ZEP71R.PRN" || fail "no tuning data print-out in ZEP71R.PRN"
    grep -qE "RF Power +: +$((value + 2))\b" "$E2E_DIR/ZEP71R.PRN" || fail "the print-out lacks RF Power $((value + 2))"
    e2e_wait "Caution !!"
    mark=$(sim_lines)
  fi
  e2e_keys Escape
  [ "$side" = sim ] && sim_heard "R 0x03 0xF8 0x08" "$mark"
  e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
  WALK_VALUE=$((value + 2))
}

# --- against the radio simulator: a new RV-4410 data set ---
start_sim --model-preset RV-4410 --verbose
start_program --com1 "$PTY" --trace "$E2E_DIR/radio.trace" tolvik
test_mode_walk sim

# Enter kept the value in the data: the memory map shows the PC's data.
program_menu m
e2e_wait "Memory Map"
e2e_keys End
e2e_wait "[3FF]"
row=$(e2e_screen | grep -oE '3F_ │( [0-9A-F]{2}){16}') || fail "no row 3F_ in the memory map"
[ "$(echo "$row" | awk '{ print $6 }')" = "$(printf '%02X' "$WALK_VALUE")" ] ||
  fail "the data hold $(echo "$row" | awk '{ print $6 }') at 0x3F3, not the value sent"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
echo "test mode walk: ok"

# --- SIGTERM while the transmitter is keyed: the release goes out before the program ends ---
program_menu t
e2e_wait "Test Mode Channel & Signalling"
wait_field 32 5
mark=$(sim_lines)
e2e_keys Space
sim_heard "K 0x11 0x01  [transmitter on" "$mark"
mark=$(sim_lines)
shell=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
program_pid=$(pgrep -P "$shell" -x zep71r) || fail "the program's process was not found"
kill -TERM "$program_pid"
e2e_wait "EXITED 143"
sim_heard "K 0x11 0x02  [transmitter off" "$mark"
stop_sim
# The trace ends with the radio's answer to the press, the release the signal path sent and the end.
[ "$(tail -n 4 "$E2E_DIR/radio.trace" | cut -c14- | sed 's/ *|/|/')" = "<        06|.|
signal   the radio's exit frame, sent before the program ends or stops
>        4B 11 02|K..|
signal   the program ends by a signal" ] || fail "the trace does not end with the release: $(tail -n 6 "$E2E_DIR/radio.trace")"
echo "fatal signal while keyed: ok"

# --- the demo radio: another model before a read, the same walk after it ---
start_program --demo
program_menu t
e2e_wait "Model name mismatch"
e2e_wait "Execute read from radio."
e2e_keys Space
e2e_wait "Enter:Select"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
test_mode_walk screen
quit_program
demo_file="$E2E_DIR/data/zep71r/DEMO-RADIO.DAT"
if [ ! -f "$demo_file" ]; then
  find "$E2E_DIR" -maxdepth 3 >&2
  fail "no demo radio memory at $demo_file"
fi
stored=$(od -An -tu1 -j $((50 + 0x3F3)) -N 1 "$demo_file" | tr -d ' ')
[ "$stored" = "$WALK_VALUE" ] || fail "the demo radio keeps $stored at 0x3F3, not $WALK_VALUE"
echo "demo radio: ok"
