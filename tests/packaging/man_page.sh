#!/usr/bin/env bash
# The manual pages render with man(1) and groff without a warning, carry a date mandoc reads,
# keep their sections in the order of man-pages(7) and fit 80 columns; zep71r's names every option
# and verb that zep71r --help lists and every option of each verb's --help, the exit codes of the
# table --help lists, the rules of the radio verbs (trace and backup names, the audit log, the
# summary line, the signal) and the program's files; zep71r-radiosim's names every option of its
# --help.
set -euo pipefail
PROGRAM="$1"
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
PAGE="$SOURCE/packaging/zep71r.1"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() {
  if [ -n "${ZEP_E2E_NO_SKIP:-}" ]; then fail "$*"; fi
  echo "skipped: $*"
  exit 77
}
command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man (man-db) is not installed"
command -v mandoc >/dev/null || skip "mandoc is not installed"
SIMULATOR="$(dirname "$PROGRAM")/zep71r-radiosim"
dir=$(mktemp -d /tmp/zep71r-man-XXXXXX)
trap 'rm -rf "$dir"' EXIT

# The lines of standard input wider than 80 columns (characters, not bytes).
wider_than_80() {
  local LC_ALL=C.UTF-8 line
  while IFS= read -r line; do
    [ ${#line} -le 80 ] || printf '%s\n' "$line"
  done
}

# A page rendered as man shows it at 80 columns, as text without overstriking and with hyphens as
# typed: render PAGE OUT.
render() {
  groff -man -Tutf8 -ww -z "$1" 2>"$dir/groff.err" || fail "$1: groff failed: $(cat "$dir/groff.err")"
  [ ! -s "$dir/groff.err" ] || fail "$1: groff warns: $(cat "$dir/groff.err")"
  mandoc -Tlint -W warning "$1" >"$dir/mandoc.err" 2>&1 || true
  [ ! -s "$dir/mandoc.err" ] || fail "$1: mandoc warns: $(cat "$dir/mandoc.err")"
  LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l "$1" >"$dir/page" 2>"$dir/man.err" ||
    fail "$1: man -l failed: $(cat "$dir/man.err")"
  [ ! -s "$dir/man.err" ] || fail "$1: man -l warns: $(cat "$dir/man.err")"
  sed -e 's/.\x08//g' -e 's/‐/-/g' "$dir/page" >"$2"
  local wide
  wide=$(wider_than_80 <"$2")
  [ -z "$wide" ] || fail "$1: lines wider than 80 columns: $wide"
  # The sections of man-pages(7) in its order, with the program's own (VERBS, KEYS) after OPTIONS.
  local order="NAME SYNOPSIS DESCRIPTION OPTIONS VERBS KEYS EXIT_STATUS ENVIRONMENT FILES EXAMPLES SEE_ALSO"
  local seen
  seen=$(grep -E '^[A-Z][A-Z ]+$' "$2" | tr ' ' _ | tr '\n' ' ')
  for section in $seen; do
    case " $order " in *" $section "*) ;; *) fail "$1: the section $section is not one of $order" ;; esac
    order=${order#*"$section"}
  done
}
render "$PAGE" "$dir/text"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS VERBS KEYS FILES "EXIT STATUS" ENVIRONMENT "SEE ALSO"; do
  grep -q "^$section\$" "$dir/text" || fail "no section $section"
done
# Every option and verb of --help, and every option of each verb's --help.
for word in $("$PROGRAM" --help | grep -oE -- '(^| )--[a-z0-9]+|zep71r [a-z]+' | sed -e 's/^ //' -e 's/^zep71r //' | sort -u); do
  grep -qF -- "$word" "$dir/text" || fail "--help names $word, the manual page does not"
done
verbs=$("$PROGRAM" --help | sed -n 's/^  zep71r \([a-z]*\) .*/\1/p')
[ "$(echo $verbs)" = "read write verify info diff export import ports dump build models identify station" ] || fail "--help lists the verbs $verbs"
for verb in $verbs; do
  grep -qE "^       $verb( |$)" "$dir/text" || fail "the verb $verb has no entry"
  for word in $("$PROGRAM" "$verb" --help | grep -oE -- '(^| |\()--?[a-z]([a-z0-9-]*[a-z0-9])?' | tr -d ' (' | sort -u); do
    grep -qF -- "$word" "$dir/text" || fail "$verb --help names $word, the manual page does not"
  done
done
for option in --port --backup --verify --force --log --trace --base --model rfc2217:// tcp:// F12 ZEP71R.BK \
  ZEP71R.HLP ZEP71R.PRN DEMO-RADIO.DAT 70-zep71r-cables.rules XDG_DATA_HOME; do
  grep -qF -- "$option" "$dir/text" || fail "the manual page does not name $option"
done
# The exit codes: the table of app/exit_codes.h (but for the signal's), in --help and in the page.
codes_table=$(sed -nE 's/^constexpr int EXIT_[A-Z_]+ = ([0-9]+);.*/\1/p' "$SOURCE/src/app/exit_codes.h" | grep -vx 130 | sort -n | tr '\n' ' ')
codes_help=$("$PROGRAM" --help | sed -n '/^Exit codes:$/,$p' | grep -oE '^  [0-9]+ ' | tr -d ' ' | tr '\n' ' ')
codes_page=$(sed -n '/^EXIT STATUS$/,/^ENVIRONMENT$/p' "$dir/text" | grep -oE '^       [0-9]+ ' | tr -d ' ' | tr '\n' ' ')
[ "$codes_help" = "$codes_table" ] || fail "--help lists the exit codes $codes_help, app/exit_codes.h $codes_table"
[ "$codes_page" = "$codes_help" ] || fail "EXIT STATUS lists the codes $codes_page, --help $codes_help"
for rule in "ends by that signal" FILE.PORT MMDDhhmm.DAT sha256 "summary line"; do
  grep -qF -- "$rule" "$dir/text" || fail "the manual page does not say $rule"
done

# The simulator's page: every option of its --help.
render "$SOURCE/packaging/zep71r-radiosim.1" "$dir/sim-text"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
  grep -q "^$section\$" "$dir/sim-text" || fail "zep71r-radiosim.1 has no section $section"
done
for word in $("$SIMULATOR" --help | grep -oE -- '(^| )--[a-z][a-z0-9-]*' | tr -d ' ' | sort -u); do
  grep -qF -- "$word" "$dir/sim-text" || fail "zep71r-radiosim --help names $word, its manual page does not"
done
echo "manual pages: ok"
