#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGINT and SIGQUIT sent to the program on its main screen in tmux (80x25): each
# ends it by that signal, and the terminal is back as it was: off the alternate screen, echo and
# canonical input on again.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=signals
. "$(dirname "$0")/e2e_lib.sh"

for sig in TERM HUP INT QUIT; do
  e2e_start_main "ulimit -c 0; '$PROGRAM' --quiet"
  [ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{alternate_on}')" = "1" ] ||
    fail "SIG$sig: the program is not on the alternate screen"
  shell=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
  pid=$(tr -d ' ' <"/proc/$shell/task/$shell/children")
  [ -n "$pid" ] || fail "SIG$sig: the program's process was not found"
  kill -"$sig" "$pid"
  e2e_wait "EXITED $((128 + $(kill -l "$sig")))"
  e2e_wait "echo icanon"  # sorted; "-echo" or "-icanon" would mean raw mode was left on
  [ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{alternate_on}')" = "0" ] ||
    fail "SIG$sig: still on the alternate screen"
  echo "SIG$sig: the terminal is back"
done
