#!/usr/bin/env bash
# The program in a real terminal (tmux, 80x25): title screen, main screen, F3 and Enter end it;
# the terminal is as it was, ZEP71R.BK holds the colour defaults and the A: tree holds the help file.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=startup
. "$(dirname "$0")/e2e_lib.sh"

e2e_start "'$PROGRAM'"
e2e_wait "Press any key to start."
e2e_wait "HALVERN"
e2e_wait "F12 = Alt"  # tmux reports no lone Alt: the title names its substitute
e2e_keys Enter
e2e_wait "F1=Help"
e2e_wait "RV-4410"
e2e_wait "VHF 1: 150 - 174 MHz"
e2e_wait "Receive   Transmit"
quit_program
e2e_wait "echo icanon"  # sorted; "-echo" or "-icanon" would mean raw mode was left on
[ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{alternate_on}')" = "0" ] || fail "still on the alternate screen"
bytes=$(head -c 10 "$E2E_DIR/ZEP71R.BK" | od -An -tx1 | tr -d ' \n')
[ "$bytes" = "1f6f5f2f3f4e7f7f0e01" ] || fail "ZEP71R.BK starts with $bytes"
[ "$(stat -c %s "$E2E_DIR/ZEP71R.BK")" = "80" ] || fail "ZEP71R.BK is not 80 bytes"
[ -d "$E2E_DIR/data/zep71r/ZEP71R/DATA" ] || fail "the A: tree was not created"
cmp -s "$(dirname "$PROGRAM")/help/ZEP71R.HLP" "$E2E_DIR/data/zep71r/ZEP71R/ZEP71R.HLP" ||
  fail "the first run did not put the built help file into the A: tree"
echo "startup and exit: ok"
