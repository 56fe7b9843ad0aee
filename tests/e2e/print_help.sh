#!/usr/bin/env bash
# The help and the print-outs in a real terminal (tmux, 80x25): F1 on the channel table opens the
# page of the current cell and climbs through the Channel Information, Edit and General indexes;
# Help -> General help shows page 0 full-screen with its separators and PgDn, and F5 prints it;
# File -> Print writes the edit data of a 16-channel model to the LPT1 file on two pages.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=printhelp
. "$(dirname "$0")/e2e_lib.sh"
LPT1="$E2E_DIR/lpt1.prn"

formfeeds() { tr -cd '\f' < "$1" | wc -c; }

e2e_start_main "'$PROGRAM' --quiet --lpt1 '$LPT1'"

# Context help: the Rx cell's page, then the indexes above it.
e2e_keys F1
e2e_wait "< Frequency Receive/Transmit >"
e2e_keys F1
e2e_wait "< Channel Information Index >"
e2e_keys F1
e2e_wait "< Edit Index >"
e2e_keys F1
e2e_wait "< General Index >"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"

# Help -> General help: full-screen, a separator after every 20 rows, PgDn a screen on.
e2e_keys F12 Left g
e2e_wait "< General Help >"
e2e_wait "PgDn:Page Down"
e2e_row 22 | grep -q -- "-----< 1 >-----" || fail "no separator on row 22: $(e2e_row 22)"
first=$(e2e_row 2)
e2e_keys PgDn
e2e_wait "-< 2 >-"
[ "$(e2e_row 2)" != "$first" ] || fail "PgDn did not move on"
e2e_wait "PgUp:Page Up"

e2e_keys F5
e2e_wait "Help file print out."
e2e_keys Enter
e2e_wait "Print out complete."
e2e_keys Enter
e2e_wait "PgUp:Page Up"
[ -s "$LPT1" ] || fail "nothing printed"
grep -q "<< HALVERN ZEP-71R Radio Programming Information >>" "$LPT1" || fail "no help print-out header"
grep -q "File Name" "$LPT1" && fail "the help print-out has a file-name line"
[ "$(tail -c 1 "$LPT1" | od -An -c | tr -d ' ')" = '\f' ] || fail "the help print-out does not end with a form feed"
lines=$(tr -cd '\n' < "$LPT1" | wc -c)
pages=$(formfeeds "$LPT1")
[ "$pages" -ge 1 ] && [ "$lines" -le $((pages * 55)) ] || fail "$lines lines on $pages printed pages"
mv "$LPT1" "$E2E_DIR/help.prn"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"

# A 16-channel model, then File -> Print(=F5). The menus reopen on the Help menu used last.
e2e_keys F12 Right Right Enter
e2e_wait "Model Type Setup"
e2e_keys Space
e2e_wait "RV-4470"
e2e_keys Enter Enter
e2e_wait "All data will be initialized."
e2e_keys o
e2e_wait "RV-4470    VHF 1"
e2e_keys F12 Left p
e2e_wait "Edit data print out."
e2e_keys Enter
e2e_wait "Print out complete."
e2e_keys Enter
e2e_wait "eXit (=F3)"   # the File menu stays open
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
[ "$(formfeeds "$LPT1")" = 2 ] || fail "the edit data of a 16-channel model take $(formfeeds "$LPT1") pages"
grep -q "<< HALVERN RV-4470 Radio Programming Information >>" "$LPT1" || fail "no edit data header"
grep -q "  Page 2" "$LPT1" || fail "no page 2"
# Every line after the first starts with the CR of the line end before it (LF, CR).
grep -q $'^\r    16   ' "$LPT1" || fail "channel 16 is not printed"
grep -q $'^\r File Name        : ZEP71R.DAT$' "$LPT1" || fail "no file name line"
# Page 2 (the test frequencies) starts after the first form feed, under its own header.
awk 'BEGIN { RS = "\f" } NR == 2 { exit !(index($0, "Page 2") && index($0, "Test Frequency") && !index($0, "    Ch ")) }' "$LPT1" ||
  fail "page 2 does not hold the test frequencies alone"

quit_program
echo "help and print-outs: ok"
