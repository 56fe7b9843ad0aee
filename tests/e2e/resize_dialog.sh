#!/usr/bin/env bash
# A terminal made smaller than 80x25 while a dialog is open shows the request to enlarge it; made
# large again, it shows the dialog over the screen as it was, colours and all, and the dialog
# still answers its keys. The screens are compared as they look: every character with its colours,
# every blank with its background (a blank that was erased and one that was written look the
# same, though tmux keeps a foreground for the written one); the clock's figures, which may move on
# meanwhile, by their background alone.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=resize
. "$(dirname "$0")/e2e_lib.sh"

# The pane cell by cell: "c/fg/bg|" for a character, " /bg|" for a blank (SGR state carried on).
screen_with_colours() {
  tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | awk '
    BEGIN { fg = "-"; bg = "-" }
    {
      s = $0; out = ""
      while (length(s) > 0) {
        if (substr(s, 1, 2) == "\033[") {
          end = index(s, "m")
          n = split(substr(s, 3, end - 3), p, ";")
          if (n == 0) { fg = "-"; bg = "-" }
          for (i = 1; i <= n; i++) {
            v = p[i] + 0
            if (v == 0) { fg = "-"; bg = "-" }
            else if (v == 39) fg = "-"
            else if (v == 49) bg = "-"
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
            else if ((v == 38 || v == 48) && p[i + 1] == 5) { if (v == 38) fg = "c" p[i + 2]; else bg = "c" p[i + 2]; i += 2 }
          }
          s = substr(s, end + 1)
          continue
        }
        c = substr(s, 1, 1); s = substr(s, 2)
        # The clock on the bottom row of the frame moves on and its colon blinks: its figures, colon and
        # blanks count only by their background.
        if (NR == 24 && c ~ /[0-9: ]/) { out = out "#/" bg "|"; continue }
        out = out (c == " " ? " /" bg : c "/" fg "/" bg) "|"
      }
      print out
    }'
}

e2e_start_main "'$PROGRAM' --quiet"
e2e_keys 1 5 0 Enter
e2e_wait "150.00000 150.00000"
e2e_keys F3
e2e_wait "Return to Dos !"
before=$(screen_with_colours)

e2e_resize 60 20
e2e_wait "ZEP-71R needs a terminal of at least 80 columns"
e2e_screen | grep -qF "Return to Dos !" && fail "the dialog is drawn into a terminal too small for it"
e2e_resize 80 25
screen_as_before() { [ "$(screen_with_colours)" = "$before" ]; }
e2e_until "the screen did not come back as it was" screen_as_before

e2e_keys Enter
e2e_wait "EXITED 0"
echo "resized terminal: ok"
