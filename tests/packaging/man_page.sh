#!/usr/bin/env bash
# The manual page renders with man(1) and groff without a warning, and names every option and
# verb that zep71r --help lists, every exit status of the verbs and the program's files.
set -euo pipefail
PROGRAM="$1"
PAGE="$(cd "$(dirname "$0")/../../packaging" && pwd)/zep71r.1"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() {
  if [ -n "${ZEP_E2E_NO_SKIP:-}" ]; then fail "$*"; fi
  echo "skipped: $*"
  exit 77
}
command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man (man-db) is not installed"
dir=$(mktemp -d /tmp/zep71r-man-XXXXXX)
trap 'rm -rf "$dir"' EXIT

groff -man -Tutf8 -ww -z "$PAGE" 2>"$dir/groff.err" || fail "groff failed: $(cat "$dir/groff.err")"
[ ! -s "$dir/groff.err" ] || fail "groff warns: $(cat "$dir/groff.err")"
LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l "$PAGE" >"$dir/page" 2>"$dir/man.err" ||
  fail "man -l failed: $(cat "$dir/man.err")"
[ ! -s "$dir/man.err" ] || fail "man -l warns: $(cat "$dir/man.err")"
# The text without overstriking, and hyphens as typed.
sed -e 's/.\x08//g' -e 's/‐/-/g' "$dir/page" >"$dir/text"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS VERBS KEYS FILES "EXIT STATUS" ENVIRONMENT "SEE ALSO"; do
  grep -q "^$section\$" "$dir/text" || fail "no section $section"
done
# Every option and verb of --help.
for word in $("$PROGRAM" --help | grep -oE -- '(^| )--[a-z0-9]+|zep71r [a-z]+' | sed -e 's/^ //' -e 's/^zep71r //' | sort -u); do
  grep -qF -- "$word" "$dir/text" || fail "--help names $word, the manual page does not"
done
for verb in read write verify info diff export import ports; do
  grep -qE "^       $verb( |$)" "$dir/text" || fail "the verb $verb has no entry"
done
for option in --port --backup --verify --force --log --trace --base --model rfc2217:// tcp:// F12 ZEP71R.BK \
  ZEP71R.HLP ZEP71R.PRN DEMO-RADIO.DAT 70-zep71r-cables.rules XDG_DATA_HOME; do
  grep -qF -- "$option" "$dir/text" || fail "the manual page does not name $option"
done
status=$(sed -n '/^EXIT STATUS$/,/^ENVIRONMENT$/p' "$dir/text" | grep -cE '^       [0-6] ')
[ "$status" = 7 ] || fail "EXIT STATUS lists $status of the codes 0 to 6"
echo "manual page: ok"
