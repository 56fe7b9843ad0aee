#!/usr/bin/env bash
# The radio link end to end: the built program in tmux (80x25) against zep71r-radiosim on a
# pseudo-terminal. Read from radio shows the radio's channels and model; after an edit in the
# channel table and two in the memory map, Write to radio leaves the radio's bytes 0x000..0x3D7
# equal to the program's data (read back through the memory map) and 0x3D8..0x3FF as they were.
# The radio hears the program's bytes at the cable's pace there. A silent radio ends in the
# connection dialog, a radio that needs "PROGRAM" is read after it,
# a radio that goes away mid-read ends in the dialog with the device's error shown, --link gives
# the simulator's device a fixed name, and --demo reads the demo radio.
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
E2E_NAME=radio
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim

# The image as the memory map shows it: 2,048 hex digits, lower case.
memory_map_image() {
  local page rows=""
  e2e_keys Home
  for page in 000 100 200 300; do
    [ "$page" = 000 ] || e2e_keys PageUp
    e2e_wait "[$page]"
    rows+=$(e2e_screen | grep -oE '[0-9A-F]{2}_ │( [0-9A-F]{2}){16}' || true)
    rows+=$'\n'
  done
  echo "$rows" | awk 'function hex(c) { return index("0123456789ABCDEF", c) - 1 }
    NF == 18 { row = 16 * hex(substr($1, 1, 1)) + hex(substr($1, 2, 1)); line = ""
      for (i = 3; i <= 18; ++i) line = line tolower($i); image[row] = line }
    END { for (r = 0; r < 64; ++r) { if (!(r in image)) exit 1; printf "%s", image[r] } }'
}

hex_range() { echo "${1:$((2 * $2)):$((2 * ($3 - $2)))}"; }  # bytes from $2 up to (not incl.) $3

# --- read, edit, write, against the radio as it is by default: paced both ways, as on a cable ---
start_sim --memory "$E2E_DIR/radio.bin" --paced-pc
cp "$E2E_DIR/radio.bin" "$E2E_DIR/radio-before.bin"
start_program --com1 "$PTY" tolvik
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
e2e_wait "151.62500 151.62500   88.5   88.5"
e2e_wait "146.52000 146.52000  D023N  D023N"

# Channel 1: a new receive frequency typed into the table.
e2e_keys 1 5 0 . 5 Enter
e2e_wait "150.50000"

# The memory map: 0x000 := 12, 0x3D8 := 77 (a byte the write must not send).
program_menu m
e2e_wait "Memory Map"
e2e_keys 1 2 Enter
e2e_wait "[001]"
e2e_keys End
e2e_wait "[3FF]"
e2e_keys Down Down
e2e_wait "[3DF]"
e2e_keys -N 7 Left
e2e_wait "[3D8]"
e2e_keys 7 7 Enter
e2e_wait "[3D9]"
program_image=$(memory_map_image) || fail "the memory map could not be read back"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"

program_menu w
e2e_wait "Write data to the radio."
e2e_keys Enter
e2e_wait "Done writing the PC data."
e2e_keys Space
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
quit_program
stop_sim  # the simulator saves the radio's memory as it stops

radio_before=$(file_hex "$E2E_DIR/radio-before.bin")
radio_after=$(file_hex "$E2E_DIR/radio.bin")
[ ${#program_image} -eq 2048 ] || fail "the memory map gave ${#program_image} hex digits"
[ "$(hex_range "$program_image" 0 1)" = 12 ] || fail "the memory map edit of 0x000 is not in the data"
[ "$(hex_range "$program_image" 0x3D8 0x3D9)" = 77 ] || fail "the memory map edit of 0x3D8 is not in the data"
[ "$(hex_range "$program_image" 0x10 0x14)" != "$(hex_range "$radio_before" 0x10 0x14)" ] ||
  fail "the channel edit is not in the data"
[ "$(hex_range "$radio_after" 0 0x3D8)" = "$(hex_range "$program_image" 0 0x3D8)" ] ||
  fail "the radio's bytes 0x000..0x3D7 differ from the program's data"
[ "$(hex_range "$radio_after" 0x3D8 0x400)" = "$(hex_range "$radio_before" 0x3D8 0x400)" ] ||
  fail "the radio's bytes 0x3D8..0x3FF changed"
echo "read, edit and write: ok"

# --- a silent radio ---
start_sim --silent
start_program --com1 "$PTY"
read_radio
e2e_wait "Check connection. Retry or Cancel ?"
e2e_keys c
e2e_wait "Enter:Select"  # Cancel leaves the Program menu open
quit_program
stop_sim
echo "silent radio: ok"

# --- a radio that answers only after "PROGRAM" ---
start_sim --needs-program
start_program --com1 "$PTY"
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
quit_program
stop_sim
echo "radio that needs PROGRAM: ok"

# --- the radio goes away in the middle of a read ---
start_sim
start_program --com1 "$PTY"
read_radio
e2e_wait "Now Data Reading."
stop_sim
e2e_wait "Check connection. Retry or Cancel ?"
e2e_wait "$PTY: "  # the device's error under the dialog (a hang-up or an I/O error)
e2e_keys c
e2e_wait "Enter:Select"
quit_program
echo "radio gone mid-read: ok"

# --- a fixed name for the simulator's pseudo-terminal: --link ---
link="$E2E_DIR/radio-link"
ln -s /dev/pts/999999 "$link"  # a link left by a simulator that was killed: replaced
start_sim --link "$link"
[ "$(readlink "$link")" = "$PTY" ] || fail "--link does not point to $PTY: $(readlink "$link")"
start_program --com1 "$link"
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
quit_program
stop_sim
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "the link was left behind at exit"
echo "not a link" >"$E2E_DIR/taken"
if "$RADIOSIM" --link "$E2E_DIR/taken" >/dev/null 2>"$E2E_DIR/refused.err"; then
  fail "--link replaced a file that is not a link of the simulator"
fi
[ "$(cat "$E2E_DIR/taken")" = "not a link" ] || fail "--link changed a file that is not its own"
echo "--link: ok"

# --- the demo radio ---
start_program --demo
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
e2e_wait "151.62500 151.62500"
# The program starts as a two-channel RV-4410: after the read of the sixteen-channel demo radio
# every row is numbered.
numbers=$(e2e_screen | sed -n '8,23p' | sed -E 's/^║ {9}(..).*/\1/' | tr -s ' \n' ' ')
[ "$numbers" = " $(seq -s ' ' 1 16) " ] || fail "the channel numbers after the demo read are:$numbers"
quit_program
echo "demo radio: ok"
