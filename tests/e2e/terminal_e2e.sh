#!/usr/bin/env bash
# The terminal around the program (tmux): keys typed while the window is too small are thrown
# away, not acted on when it is enlarged again.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=terminal
. "$(dirname "$0")/e2e_lib.sh"

row() { e2e_screen | sed -n "$(($1 + 1))p"; }
resize() { tmux -L "$E2E_SOCKET" resize-window -t e2e -x "$1" -y "$2"; }

# --- a window too small: the request to enlarge it, and the keys typed meanwhile ---
e2e_start "'$PROGRAM' --quiet"
e2e_wait "Press any key to start."
e2e_keys Enter
e2e_wait "Receive   Transmit"
resize 70 20
e2e_wait "at least 80 columns and 25 rows"
e2e_keys 1 5 0 Enter   # typed blind: they must not land in channel 1
resize 80 25
e2e_wait "Receive   Transmit"
e2e_keys F12
e2e_wait "Save(=F4)"   # the menus open: every key typed before has been dealt with
row 7 | grep -q "[0-9]\.[0-9]" && fail "keys typed while the window was too small were entered: $(row 7)"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
e2e_keys F3
e2e_wait "Return to Dos !"
e2e_keys Enter
e2e_wait "EXITED 0"
echo "keys while too small: ok"
