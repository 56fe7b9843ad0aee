#!/usr/bin/env bash
# Data files and setup in a real terminal (tmux, 80x25): F4 saves a new data set, File -> Load
# lists the data files sorted and refuses one of another kind, Setup -> Display color -> Color
# repaints the screen in the colour defaults and the settings file keeps the colour mode.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=files
. "$(dirname "$0")/e2e_lib.sh"
DATA="$E2E_DIR/data/zep71r/ZEP71R/DATA"

e2e_start_main "'$PROGRAM' --quiet"
e2e_keys 1 5 0 Enter
e2e_wait "150.00000 150.00000"

e2e_keys F4
e2e_wait "Save file name : ZEP71R.DAT"
e2e_keys Enter
e2e_wait "Arrows:Move  Alt:Menu"
[ "$(stat -c %s "$DATA/ZEP71R.DAT")" = 1074 ] || fail "ZEP71R.DAT is not 1,074 bytes"
[ "$(head -c 15 "$DATA/ZEP71R.DAT" | tail -c 5)" = "V0320" ] || fail "bytes 10..14 are not V0320"
[ "$(head -c 6 "$DATA/ZEP71R.DAT")" = "ZEP71R" ] || fail "no signature"
# Channel 1's receive frequency 150.00000 MHz is image offset 0x010: 00 00 00 15.
[ "$(od -An -tx1 -j $((50 + 16)) -N 4 "$DATA/ZEP71R.DAT" | tr -d ' \n')" = "00000015" ] || fail "channel 1 not at image offset 0x010"

cp "$DATA/ZEP71R.DAT" "$DATA/b.dat"
cp "$DATA/ZEP71R.DAT" "$DATA/A1.DAT"
{ printf 'OTHER!'; head -c 1068 /dev/zero; } > "$DATA/BAD.DAT"
: > "$DATA/not a dos name.dat"

e2e_keys F12 l
e2e_wait "Drive & Path :"
e2e_keys Enter
e2e_wait "Directory"
order=$(e2e_screen | sed -n '10,19p' | grep -oE '║ [A-Z0-9]+\.DAT' | sed 's/^║ //' | tr '\n' ' ')
[ "$order" = "A1.DAT B.DAT BAD.DAT ZEP71R.DAT " ] || fail "picker order: $order"
e2e_screen | grep -q "not a dos" && fail "a name that is not 8.3 is listed"
e2e_keys Down Down Enter
e2e_wait "Load file name : BAD.DAT"
e2e_keys Enter
e2e_wait "This file is other data file."
e2e_keys Enter
e2e_keys Up Enter   # B.DAT
e2e_wait "Load file name : B.DAT"
e2e_keys Enter
e2e_wait "File: B.DAT"
e2e_wait "150.00000 150.00000"

e2e_keys F12 Right Right Right Right d
e2e_wait "Display Color Mode"
e2e_keys c
e2e_wait "Setup Display Color"
tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | grep -qE '44m|48;5;19m' || fail "no blue background after Color"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
quit_program
[ "$(od -An -tu1 -j 10 -N 1 "$E2E_DIR/ZEP71R.BK" | tr -d ' ')" = 0 ] || fail "ZEP71R.BK byte 10 is not 0"
echo "files and setup: ok"
