#!/usr/bin/env bash
# What the binaries say on the command line: every --help (the program's, each verb's that it
# lists, the simulator's) fits a terminal of 80 columns; --version is in the GNU form (the name,
# the package and the version of core/version.h, then the copyright and the licence); and the
# program started without a terminal refuses with the cannot-start code, naming --window and the
# verbs.
set -euo pipefail
PROGRAM="$1"
SIMULATOR="$(dirname "$PROGRAM")/zep71r-radiosim"
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d /tmp/zep71r-texts-XXXXXX)
trap 'rm -rf "$dir"' EXIT

# The lines of a text wider than 80 columns (characters, not bytes): too_wide NAME < TEXT.
too_wide() {
  local LC_ALL=C.UTF-8 line
  while IFS= read -r line; do
    [ ${#line} -le 80 ] || printf '%s: %d columns: %s\n' "$1" ${#line} "$line"
  done
}

"$PROGRAM" --help >"$dir/help" || fail "zep71r --help ended with $?"
wide=$(too_wide "zep71r --help" <"$dir/help")
verbs=$(sed -n 's/^  zep71r \([a-z]*\) .*/\1/p' "$dir/help")
[ -n "$verbs" ] || fail "zep71r --help lists no verbs"
for verb in $verbs; do
  "$PROGRAM" "$verb" --help >"$dir/verb" || fail "zep71r $verb --help ended with $?"
  wide+=$(too_wide "zep71r $verb --help" <"$dir/verb")
done
"$SIMULATOR" --help >"$dir/sim" || fail "zep71r-radiosim --help ended with $?"
wide+=$(too_wide "zep71r-radiosim --help" <"$dir/sim")
[ -z "$wide" ] || fail "wider than a terminal:"$'\n'"$wide"
echo "--help of zep71r, of $(echo $verbs | wc -w) verbs and of zep71r-radiosim within 80 columns: ok"

version=$(sed -n 's/.*versionText\[\] = "\([0-9.]*\)".*/\1/p' "$SOURCE/src/core/version.h")
for binary in zep71r zep71r-radiosim; do
  path="$(dirname "$PROGRAM")/$binary"
  "$path" --version >"$dir/version" || fail "$binary --version ended with $?"
  [ "$(sed -n 1p "$dir/version")" = "$binary (ZEP-71R) $version" ] || fail "$binary --version: $(sed -n 1p "$dir/version")"
  sed -n 2p "$dir/version" | grep -q '^Copyright (C) [0-9]\{4\} ' || fail "$binary --version has no copyright line"
  [ "$(wc -l <"$dir/version")" = 3 ] || fail "$binary --version: no licence line after the copyright"
done
echo "--version in the GNU form: ok"

# No terminal: the full-screen program cannot start; the verbs are named as the way without one.
status=0
(cd "$dir" && HOME="$dir" XDG_DATA_HOME="$dir/data" "$PROGRAM" --quiet </dev/null >"$dir/out" 2>"$dir/err") || status=$?
[ "$status" = 8 ] || fail "without a terminal the program ended with $status, not 8: $(cat "$dir/err")"
grep -q -- '--window' "$dir/err" && grep -q 'verbs' "$dir/err" || fail "the refusal names neither --window nor the verbs: $(cat "$dir/err")"
[ ! -e "$dir/data" ] || fail "a program that cannot start made its data directory"
echo "no terminal: exit 8: ok"
