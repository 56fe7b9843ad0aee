#!/usr/bin/env bash
# --settings FILE: the program keeps its settings in FILE (a relative name is taken from the
# directory it was started in), and ZEP71R.BK is not created; a FILE whose directory is missing
# is refused at once with exit code 2.
set -euo pipefail
PROGRAM="$1"
E2E_NAME=settings
. "$(dirname "$0")/e2e_lib.sh"

status=0
"$PROGRAM" --settings "$E2E_DIR/missing/my.bk" </dev/null >"$E2E_DIR/out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "a settings file in a missing directory ended with $status"
grep -qF "the directory $E2E_DIR/missing/ does not exist" "$E2E_DIR/out" || fail "no reason given: $(cat "$E2E_DIR/out")"

mkdir -p "$E2E_DIR/conf"
e2e_start_main "'$PROGRAM' --settings conf/my.bk"
quit_program
[ "$(stat -c %s "$E2E_DIR/conf/my.bk")" = "80" ] || fail "conf/my.bk was not written"
[ ! -e "$E2E_DIR/ZEP71R.BK" ] || fail "ZEP71R.BK was created although --settings named another file"
echo "--settings: ok"
