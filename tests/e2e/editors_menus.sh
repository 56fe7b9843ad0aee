#!/usr/bin/env bash
# The editors and the menus in a real terminal (tmux, 80x25): a frequency typed into channel 1, a
# code into Dec, a refused text, the menus opened with F12 and the model changed to RV-4470.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=editors
. "$(dirname "$0")/e2e_lib.sh"

e2e_start_main "'$PROGRAM' --quiet"

e2e_keys 1 5 0 Enter
e2e_wait "150.00000 150.00000"
e2e_row 7 | grep -q "150.00000 150.00000.*No   No " || fail "channel 1 after 150: $(e2e_row 7)"

e2e_keys Right 8 8 . 5 Enter   # Tx cell left as it is, then 88.5 into Dec
e2e_wait " 88.5   88.5"

e2e_keys Home Left Left Left 1 5 0 Space . 1 Enter   # back to Rx: "150 .1"
e2e_wait "Invalid Data. Press any key."
e2e_keys Enter

e2e_keys F12
e2e_wait "Save(=F4)"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"

e2e_keys F12 Right Enter
e2e_wait "Model Type Setup"
e2e_keys Space
e2e_wait "RV-4470"
e2e_keys Enter Enter
e2e_wait "All data will be initialized."
e2e_keys o   # Cancel is preselected; O chooses Ok
e2e_wait "RV-4470    VHF 1"
e2e_row 2 | grep -q "RV-4470" || fail "the header does not show RV-4470: $(e2e_row 2)"
e2e_row 22 | grep -q "^║ *16 " || fail "channel 16 has no number: $(e2e_row 22)"

quit_program
echo "editors and menus: ok"
