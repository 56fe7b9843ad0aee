#!/usr/bin/env bash
# A terminal made smaller than 80x25 while a dialog is open shows the request to enlarge it; made
# large again, it shows the dialog over the screen as it was, colours and all, and the dialog
# still answers its keys.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=resize
. "$(dirname "$0")/e2e_lib.sh"

screen_with_colours() { tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e; }
resize() { tmux -L "$E2E_SOCKET" resize-window -t e2e -x "$1" -y "$2"; }

e2e_start "'$PROGRAM' --quiet"
e2e_wait "Press any key to start."
e2e_keys Enter
e2e_wait "Receive   Transmit"
e2e_keys 1 5 0 Enter
e2e_wait "150.00000 150.00000"
e2e_keys F3
e2e_wait "Return to Dos !"
before=$(screen_with_colours)

resize 60 20
e2e_wait "ZEP-71R needs a terminal of at least 80 columns"
e2e_screen | grep -qF "Return to Dos !" && fail "the dialog is drawn into a terminal too small for it"
resize 80 25
waited=0
until [ "$(screen_with_colours)" = "$before" ]; do
  sleep 0.2
  waited=$((waited + 1))
  [ $waited -gt $((E2E_TIMEOUT * 5)) ] && fail "the screen did not come back as it was"
done

e2e_keys Enter
e2e_wait "EXITED 0"
echo "resized terminal: ok"
