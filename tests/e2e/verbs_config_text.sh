#!/usr/bin/env bash
# The configuration text end to end, as the README keeps a customer's fleet in git: a radio read,
# dumped and committed, a channel edited, the text built into the same data file it came from and
# written with --verify to three radios, git diff showing the one line; a partial text over a base;
# info and diff of texts; and every refusal (a value the radio cannot store, a partial text where a
# whole one is needed, bad input of each kind) with exit code 5 and nothing written.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=config
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
command -v git >/dev/null || fail "git is not installed"
cd "$E2E_DIR"
export GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=bench \
  GIT_COMMITTER_EMAIL=bench@example.com GIT_CONFIG_GLOBAL=/dev/null

# --- the fleet in git: read, dump, commit, edit, build, write --verify, git diff ---
start_sim --memory delivered.bin
run_verb 0 read --port "$PTY" -o CUSTOMER.DAT
stop_sim
mkdir fleet && cd fleet && git init -q
run_verb 0 dump ../CUSTOMER.DAT -o customer.yaml
run_verb 0 build customer.yaml -o AGAIN.DAT
cmp -s ../CUSTOMER.DAT AGAIN.DAT || fail "dump then build did not give back the same 1,074 bytes"
git add customer.yaml && git commit -qm "The customer's radios as delivered"
grep -q '^  1: {rx: 151.62500, tx: 151.62500, dec: 88.5, enc: 88.5, bsy: "Yes", shft: "No"}$' customer.yaml ||
  fail "channel 1 is not as the table shows it: $(grep '^  1:' customer.yaml)"
sed -i 's/^  1: {rx: 151.62500, tx: 151.62500,/  1: {rx: 151.65000, tx: 151.65000,/' customer.yaml
run_verb 0 build customer.yaml -o CUSTOMER.DAT
[ "$(git diff --numstat | cut -f1,2)" = "1	1" ] || fail "git diff is not one line changed: $(git diff)"
git diff | grep -q '^+  1: {rx: 151.65000, tx: 151.65000,' || fail "git diff does not show the channel: $(git diff)"
sims=() ports=()
for n in 1 2 3; do
  start_sim --memory "radio$n.bin"
  sims+=("$SIM_PID")
  ports+=(--port "$PTY")
done
run_verb 0 write customer.yaml "${ports[@]}" --verify
[ "$(grep -c '	done	' "$E2E_DIR/out")" = 3 ] || fail "not every radio was written: $(cat "$E2E_DIR/out")"
for pid in "${sims[@]}"; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
for n in 1 2 3; do
  [ "$(written_hex "radio$n.bin")" = "$(written_hex CUSTOMER.DAT)" ] || fail "radio $n does not hold the text"
done
echo "the fleet in git: ok"

# --- a text as a data file: info, diff; a partial one over a base ---
run_verb 0 info customer.yaml
expect_out "     1   151.65000 151.65000   88.5   88.5  Yes  No"
run_verb 0 diff CUSTOMER.DAT customer.yaml
printf 'format: zep71r-config 1\noptions: {squelch-level: 3}\nchannels:\n  2: {rx: 152.0}\n' >part.yaml
run_verb 0 build part.yaml --base CUSTOMER.DAT -o PART.DAT
run_verb 1 diff CUSTOMER.DAT PART.DAT
expect_out "Squelch Level     A: 9"
expect_out "                  B: 152.00000 154.57000"
[ "$(grep -c '^Channel\|^Squelch\|^Time\|^Moni\|^Model\|^Beep\|^Battery\|^Wide\|^Test' "$E2E_DIR/out")" = 2 ] ||
  fail "the partial text changed more than it names: $(cat "$E2E_DIR/out")"
run_verb 1 diff CUSTOMER.DAT part.yaml --base CUSTOMER.DAT
expect_out "                  B: 152.00000 154.57000"
echo "info, diff, a partial text over a base: ok"

# --- refusals: exit 5, the place and the field named, nothing written ---
refused() {
  local text="$1" said="$2"
  printf '%s' "$text" >bad.yaml
  run_verb 5 build bad.yaml --base CUSTOMER.DAT -o BAD.DAT
  expect_err "$said"
  [ ! -e BAD.DAT ] || fail "a refused text wrote BAD.DAT"
}
refused $'format: zep71r-config 1\nchannels:\n  3: {rx: 999.0}\n' \
  "zep71r build: bad.yaml:3:11: channels[3].rx: 999.0 is outside 100.0–550.0 MHz"
expect_err "zep71r build: bad.yaml: not taken (1 problem); nothing written"
refused $'format: zep71r-config 1\nchannels: [1, 2\n' "zep71r build: bad.yaml:3:1: not YAML: "
refused $'format: zep71r-config 1\nmodel: {}\nmodel: {}\n' "bad.yaml:3:1: the key model is given twice"
refused $'format: zep71r-config 2\n' "bad.yaml:1:9: format: zep71r-config 2 is newer than this program reads"
refused $'format: zep71r-config 1\nx-a: "\x01' "not YAML"
printf 'format: zep71r-config 1\nx-a: "b\0c"\n' >bad.yaml
run_verb 5 build bad.yaml --base CUSTOMER.DAT -o BAD.DAT
expect_err "bad.yaml:2:8: a NUL byte: a configuration is text"
{ echo 'format: zep71r-config 1'; head -c $((10 << 20)) /dev/zero | tr '\0' '#'; } >big.yaml
run_verb 5 build big.yaml --base CUSTOMER.DAT -o BAD.DAT
expect_err "big.yaml: too large: more than 262144 bytes; nothing written"
run_verb 5 write part.yaml --port /dev/null
expect_err "zep71r write: part.yaml: a partial configuration (it names no model"
run_verb 5 build part.yaml -o BAD.DAT
expect_err "a whole one is needed here (or --base BASE.DAT to apply it to); nothing written"
run_verb 5 build CUSTOMER.DAT -o BAD.DAT
expect_err "CUSTOMER.DAT: not a configuration text"
[ ! -e BAD.DAT ] || fail "a refused build wrote BAD.DAT"
run_verb 2 build customer.yaml
expect_err "zep71r build: build needs -o FILE.DAT"
run_verb 2 build customer.yaml -o BAD.DAT --model RV-4470
expect_err "zep71r build: build takes no option --model"
echo "refusals: ok"
