#!/usr/bin/env bash
# The terminal around the program (tmux): keys typed while the window is too small are thrown
# away, not acted on when it is enlarged again; File -> Go to dos shows the banner at the top of
# the shell's screen with the shell's prompt under it, and EXIT in capitals ends bash and sh as
# exit does, with the user's own start-up file read and left as it was, and nothing left behind;
# with --mono nothing shows in colour; a 256-colour terminal without truecolor gets the palette's
# VGA colours; NO_COLOR draws the monochrome looks and leaves the colour setup and the saved
# display mode alone; a TERM that names no usable terminal is refused with the cannot-start code.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=terminal
. "$(dirname "$0")/e2e_lib.sh"

# --- a window too small: the request to enlarge it, and the keys typed meanwhile ---
e2e_start_main "'$PROGRAM' --quiet"
e2e_resize 70 20
e2e_wait "at least 80 columns and 25 rows"
e2e_keys 1 5 0 Enter   # typed blind: they must not land in channel 1
e2e_resize 80 25
e2e_wait "Receive   Transmit"
e2e_keys F12
e2e_wait "Save(=F4)"   # the menus open: every key typed before has been dealt with
e2e_row 7 | grep -q "[0-9]\.[0-9]" && fail "keys typed while the window was too small were entered: $(e2e_row 7)"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
quit_program
echo "keys while too small: ok"

# --- Go to dos: the banner, the user's shell under it, and EXIT ---
mkdir -p "$E2E_DIR/tmp"
printf 'export ZEP_OWN_RC=read\n' >"$E2E_DIR/.bashrc"
cp "$E2E_DIR/.bashrc" "$E2E_DIR/bashrc-before"
for shell in /bin/bash /bin/sh; do
  e2e_start_main "SHELL=$shell TMPDIR='$E2E_DIR/tmp' '$PROGRAM' --quiet"
  e2e_keys F12
  e2e_wait "Save(=F4)"
  e2e_keys g
  e2e_wait "Type EXIT to return to QMX"
  e2e_row 0 | grep -q "^ \{20\}╔═*╗ *$" || fail "$shell: no banner box on row 0: $(e2e_row 0)"
  e2e_row 2 | grep -q "^ \{20\}║ *Type EXIT to return to QMX *║ *$" || fail "$shell: banner text: $(e2e_row 2)"
  e2e_row 4 | grep -q "^ \{20\}╚═*╝ *$" || fail "$shell: no banner bottom on row 4: $(e2e_row 4)"
  [ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{cursor_y}')" = 5 ] || fail "$shell: the prompt is not under the banner"
  if [ "$shell" = /bin/bash ]; then
    e2e_keys "echo own-rc-\$ZEP_OWN_RC" Enter
    e2e_wait "own-rc-read"
  fi
  e2e_keys EXIT Enter
  e2e_wait "Receive   Transmit"
  quit_program
  [ -z "$(ls -A "$E2E_DIR/tmp")" ] || fail "$shell: the shell's start-up file was left behind: $(ls -A "$E2E_DIR/tmp")"
  echo "Go to dos with $shell: ok"
done
cmp -s "$E2E_DIR/.bashrc" "$E2E_DIR/bashrc-before" || fail "the user's .bashrc was changed"

# The SGR parameters of the screen that are not a monochrome look's (the resets, bold, underline,
# blink, reverse and their ends, and black, grey and white).
colours_shown() {
  tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | grep -oE $'\e\\[[0-9;]*m' | tr ';' '\n' | tr -d '\033[m' |
    grep -vxE '0|1|2|4|5|7|22|24|25|27|30|37|39|40|47|49|90|97|100|107' | sort -u | tr '\n' ' ' || true
}

# --- --mono: the looks of a monochrome adapter, never a colour ---
e2e_start_main "COLORTERM= '$PROGRAM' --quiet --mono"
e2e_keys F12
e2e_wait "Save(=F4)"   # the File menu, with its hot letters
colours=$(colours_shown)
[ -z "$colours" ] || fail "--mono shows colours (SGR $colours)"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
quit_program
echo "--mono: ok"

# --- a 256-colour terminal without truecolor: the palette's colours nearest to the VGA's ---
# Colour on, through Setup -> Display color; the input field's brown is 130 (#AF5F00), not the
# terminal's own yellowish colour 3, and the main screen's blue is 19.
e2e_start_main "COLORTERM= NO_COLOR= '$PROGRAM' --quiet"
e2e_keys F12 Right Right Right Right d
e2e_wait "Display Color Mode"
e2e_keys c
e2e_wait "Setup Display Color"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
e2e_keys 1
e2e_until "the input field is not drawn in the palette's brown" \
  sh -c "tmux -L '$E2E_SOCKET' capture-pane -e -p -t e2e | grep -q '48;5;130m'"
tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | grep -q '48;5;19m' || fail "the main screen is not the palette's blue"
tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | grep -qE $'\e\\[([0-9;]*;)?4[1-6]m' &&
  fail "a background of the terminal's own 16 colours on a 256-colour terminal"
e2e_keys Escape
quit_program
echo "256 colours: ok"

# --- NO_COLOR: the monochrome looks, with the colour adapter and the display mode kept ---
# The settings of the run above hold Color; with NO_COLOR the colour setup still opens (no
# "monochrome CRT"), nothing shows in colour, and Color is what is saved again.
[ "$(od -An -tx1 -j10 -N1 "$E2E_DIR/ZEP71R.BK" | tr -d ' ')" = 00 ] || fail "the run above did not save Color"
e2e_start_main "COLORTERM=truecolor NO_COLOR=1 '$PROGRAM' --quiet"
colours=$(colours_shown)
[ -z "$colours" ] || fail "NO_COLOR shows colours on the channel table (SGR $colours)"
e2e_keys F12 Right Right Right Right d
e2e_wait "Display Color Mode"
e2e_hides "monochrome CRT" || fail "NO_COLOR made the adapter monochrome"
e2e_keys c
e2e_wait "Setup Display Color"
colours=$(colours_shown)
[ -z "$colours" ] || fail "NO_COLOR shows colours in the colour editor (SGR $colours)"
e2e_keys Escape
e2e_wait "Arrows:Move  Alt:Menu"
quit_program
[ "$(od -An -tx1 -j10 -N1 "$E2E_DIR/ZEP71R.BK" | tr -d ' ')" = 00 ] || fail "NO_COLOR changed the saved display mode"
echo "NO_COLOR: ok"

# --- a TERM the program cannot drive: refused before anything is drawn, exit code 8 ---
for term in "env -u TERM" "TERM=dumb" "TERM=unknown"; do
  tmux -L "$E2E_SOCKET" kill-session -t e2e >/dev/null 2>&1 || true
  e2e_start "$term '$PROGRAM' --quiet"
  e2e_wait "EXITED 8"
  e2e_shows "cannot show the 80x25 screen" || fail "$term: no reason given"
  e2e_shows "--window" && e2e_shows "verbs" || fail "$term: the refusal names neither --window nor the verbs"
done
echo "TERM unset, dumb, unknown: refused: ok"
