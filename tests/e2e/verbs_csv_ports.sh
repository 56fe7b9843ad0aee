#!/usr/bin/env bash
# The verbs export, import and ports of the built program: the hand-written channel list into a
# data file and out again unchanged on standard output, a refused list with exit code 5 and no
# file, a list in the multi-radio programmer's columns written without its bad rows (exit code 7),
# a header-only list refused unless allowed, usage errors with 2, and the ports listed without
# opening any; and every verb of the program alike: its own --help, and a wrong option said in one
# form with its usage and exit 2.
set -euo pipefail
PROGRAM="$1"
FIXTURES="$(cd "$(dirname "$0")/../fixtures" && pwd)"
FIXTURE="$FIXTURES/channels.csv"
dir=$(mktemp -d /tmp/zep71r-verbs-XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
status() { local s=0; "$@" >"$dir/out" 2>"$dir/err" </dev/null || s=$?; echo $s; }

[ "$(status "$PROGRAM" import "$FIXTURE" -o "$dir/list.DAT" --model RV-4470)" = 0 ] || fail "import: $(cat "$dir/err")"
[ "$(stat -c %s "$dir/list.DAT")" = 1074 ] || fail "the data file is not 1,074 bytes"
[ "$(status "$PROGRAM" export "$dir/list.DAT")" = 0 ] || fail "export: $(cat "$dir/err")"
cmp -s "$dir/out" "$FIXTURE" || fail "export differs from the list imported: $(diff "$FIXTURE" "$dir/out")"
"$PROGRAM" export "$dir/list.DAT" | "$PROGRAM" import - -o "$dir/again.DAT" --base "$dir/list.DAT" ||
  fail "export piped into import"
cmp -s "$dir/again.DAT" "$dir/list.DAT" || fail "the round trip through a pipe changed the data file"

printf 'Location,Frequency\n1,150\n2,700\n' >"$dir/bad.csv"
[ "$(status "$PROGRAM" import "$dir/bad.csv" -o "$dir/bad.DAT" --model RV-4470)" = 5 ] || fail "a refused list"
grep -qF "$dir/bad.csv:3: Frequency 700 MHz is outside 100.0-550.0 MHz" "$dir/err" || fail "refusal: $(cat "$dir/err")"
[ ! -e "$dir/bad.DAT" ] || fail "a refused list wrote a data file"
[ "$(status "$PROGRAM" import "$FIXTURES/chirp_generic.csv" -o "$dir/generic.DAT" --model RV-4470 --skip-bad --renumber)" = 7 ] ||
  fail "a list with rows left out: $(cat "$dir/err")"
[ -e "$dir/generic.DAT" ] || fail "a list with rows left out wrote no data file"
grep -qF "chirp_generic.csv:8: left out: Mode \"AM\"" "$dir/err" || fail "the AM row: $(cat "$dir/err")"
grep -qF "chirp_generic.csv:5: warning: channel 4: Frequency 155.123400 MHz is stored as 155.12000 MHz" "$dir/err" ||
  fail "the rounded frequency: $(cat "$dir/err")"
[ "$(status "$PROGRAM" info "$dir/generic.DAT")" = 0 ] || fail "info: $(cat "$dir/err")"
grep -qF "Channels 2, 3 are Wide; the radio's Wide/Narrow setting is Narrow" "$dir/out" || fail "info: $(cat "$dir/out")"
printf 'Location,Frequency\r\n' >"$dir/empty.csv"
[ "$(status "$PROGRAM" import "$dir/empty.csv" -o "$dir/empty.DAT" --base "$dir/list.DAT")" = 5 ] || fail "a header-only list"
[ ! -e "$dir/empty.DAT" ] || fail "a header-only list wrote a data file"
[ "$(status "$PROGRAM" import "$dir/empty.csv" -o "$dir/empty.DAT" --base "$dir/list.DAT" --allow-empty)" = 0 ] ||
  fail "a header-only list with --allow-empty: $(cat "$dir/err")"
[ "$(status "$PROGRAM" import "$FIXTURE" -o "$dir/x.DAT")" = 2 ] || fail "import without a base"
[ "$(status "$PROGRAM" export)" = 2 ] || fail "export without a file"
[ "$(status "$PROGRAM" ports --bogus)" = 2 ] || fail "ports with an unknown argument"

[ "$(status "$PROGRAM" ports)" = 0 ] || fail "ports: $(cat "$dir/err")"
grep -qE "^ModemManager is (not )?running" "$dir/out" || fail "ports says nothing of ModemManager: $(cat "$dir/out")"
grep -qE "^brltty is (not )?running" "$dir/out" || fail "ports says nothing of brltty"
for verb in read write verify identify info diff export import ports models dump build; do
  [ "$(status "$PROGRAM" "$verb" --help)" = 0 ] || fail "$verb --help: $(cat "$dir/err")"
  head -n 1 "$dir/out" | grep -q "^Usage: zep71r $verb\( \|$\)" || fail "$verb --help: $(cat "$dir/out")"
  cp "$dir/out" "$dir/usage"
  [ "$(status "$PROGRAM" "$verb" --bogus)" = 2 ] || fail "$verb --bogus did not end with 2"
  [ "$(head -n 1 "$dir/err")" = "zep71r $verb: $verb takes no option --bogus" ] || fail "$verb --bogus said: $(cat "$dir/err")"
  tail -n +2 "$dir/err" | cmp -s - "$dir/usage" || fail "$verb --bogus did not show its usage: $(cat "$dir/err")"
done
echo "verbs export, import and ports, and every verb's help and usage error: ok"
