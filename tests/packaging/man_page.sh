#!/usr/bin/env bash
# The manual page renders with man(1) and groff without a warning, and names every option and
# verb that zep71r --help lists and every option of each verb's --help, the exit codes of the
# table --help lists, the rules of the radio verbs (trace and backup names, the audit log, the
# summary line, the signal) and the program's files.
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
# Every option and verb of --help, and every option of each verb's --help.
for word in $("$PROGRAM" --help | grep -oE -- '(^| )--[a-z0-9]+|zep71r [a-z]+' | sed -e 's/^ //' -e 's/^zep71r //' | sort -u); do
  grep -qF -- "$word" "$dir/text" || fail "--help names $word, the manual page does not"
done
verbs=$("$PROGRAM" --help | sed -n 's/^  zep71r \([a-z]*\) .*/\1/p')
[ "$(echo $verbs)" = "read write verify info diff export import ports dump build" ] || fail "--help lists the verbs $verbs"
for verb in $verbs; do
  grep -qE "^       $verb( |$)" "$dir/text" || fail "the verb $verb has no entry"
  for word in $("$PROGRAM" "$verb" --help | grep -oE -- '(^| |\()--?[a-z][a-z0-9]*' | tr -d ' (' | sort -u); do
    grep -qF -- "$word" "$dir/text" || fail "$verb --help names $word, the manual page does not"
  done
done
for option in --port --backup --verify --force --log --trace --base --model rfc2217:// tcp:// F12 ZEP71R.BK \
  ZEP71R.HLP ZEP71R.PRN DEMO-RADIO.DAT 70-zep71r-cables.rules XDG_DATA_HOME; do
  grep -qF -- "$option" "$dir/text" || fail "the manual page does not name $option"
done
# The exit codes: the table of --help, code for code.
codes_help=$("$PROGRAM" --help | sed -n '/^Exit codes of the verbs:$/,$p' | grep -oE '^  [0-9]+ ' | tr -d ' ' | tr '\n' ' ')
codes_page=$(sed -n '/^EXIT STATUS$/,/^ENVIRONMENT$/p' "$dir/text" | grep -oE '^       [0-9]+ ' | tr -d ' ' | tr '\n' ' ')
[ "$codes_help" = "0 1 2 3 4 5 6 " ] || fail "--help lists the exit codes $codes_help"
[ "$codes_page" = "$codes_help" ] || fail "EXIT STATUS lists the codes $codes_page, --help $codes_help"
for rule in "ends by that signal" FILE.PORT MMDDhhmm.DAT sha256 "summary line"; do
  grep -qF -- "$rule" "$dir/text" || fail "the manual page does not say $rule"
done
echo "manual page: ok"
