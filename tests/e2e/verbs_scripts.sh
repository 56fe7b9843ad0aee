#!/usr/bin/env bash
# The verbs as a script sees them, against radio simulators: a misspelled verb (exit 2, naming the
# verb it means) beside the service keyword and any other word, which start the program; info,
# diff, ports, models, identify and a fleet's summary written to a full disk (/dev/full) and to a
# pipe whose reader is gone (exit 5 with the reason; the radios of a fleet finish and the log is
# whole); --json of every verb that takes it, read back with jq; the summary lines in the order
# the radios end and the totals on stderr; ports named with a tab and with a byte that is not
# UTF-8; a --port glob that matches nothing; "--" before a file named like an option; and a fleet
# with more ports than open files.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=verbscripts
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
command -v jq >/dev/null || fail "jq is not installed"
cd "$E2E_DIR"
export HOME="$E2E_DIR" XDG_DATA_HOME="$E2E_DIR/data"

# --- a misspelled verb; the service keyword and other words still start the program ---
run_verb 2 exprot demo.DAT
[ "$(head -n 1 err)" = "zep71r: unknown verb 'exprot' (did you mean 'export'?)" ] || fail "exprot: $(cat err)"
run_verb 2 reda r01.DAT
expect_err "zep71r: unknown verb 'reda' (did you mean 'read'?)"
run_verb 8 tolvik
run_verb 8 RADIO1.DAT
[ ! -e r01.DAT ] && [ ! -e data ] || fail "a refused command line left something behind"
echo "a misspelled verb: ok"

start_sim --verbose
run_verb 0 read --port "$PTY" -o R.DAT
cp R.DAT B.DAT
patch_image B.DAT 0x010 '\x00\x00\x05\x15'

# --- standard output that cannot be written: a full disk, a pipe whose reader is gone ---
# Runs the program with standard output on a pipe that nobody reads any more: exit code on stdout.
closed_pipe() {
  local status=0
  rm -f pipe
  mkfifo pipe
  exec 7<>pipe  # a reader, so that the writer's open does not wait
  exec 8>pipe
  exec 7<&-     # and gone again: every write now fails
  "$PROGRAM" "$@" >&8 2>err </dev/null || status=$?
  exec 8>&-
  echo "$status"
}
for words in "info R.DAT" "diff R.DAT B.DAT" "ports" "models" "identify --port $PTY" "info R.DAT --json"; do
  verb=${words%% *}
  status=0
  "$PROGRAM" $words >/dev/full 2>err </dev/null || status=$?
  [ $status = 5 ] || fail "zep71r $words >/dev/full ended with $status, not 5: $(cat err)"
  expect_err "zep71r $verb: (standard output): No space left on device"
  [ "$(closed_pipe $words)" = 5 ] || fail "zep71r $words into a closed pipe did not end with 5: $(cat err)"
  expect_err "zep71r $verb: (standard output): Broken pipe"
done
echo "info, diff, ports, models and identify on a full disk and a closed pipe: ok"

# --- a fleet whose summary cannot be written: the radios finish, the log is whole, then exit 5 ---
SIMS=$SIM_PID
FIRST=$PTY
start_sim
SIMS="$SIMS $SIM_PID"
SECOND=$PTY
[ "$(closed_pipe write B.DAT --port "$FIRST" --port "$SECOND" --verify --log lost.log)" = 5 ] ||
  fail "a fleet into a closed pipe did not end with 5: $(cat err)"
expect_err "(standard output): Broken pipe; the radios' summary lines were lost"
expect_err "zep71r write: 2 radios: 2 done, 0 differ, 0 failed, 0 interrupted"
[ "$(jq -s 'map(select(.result == "done")) | length' lost.log)" = 2 ] || fail "the log is not whole: $(cat lost.log)"
run_verb 0 verify B.DAT --port "$FIRST" --port "$SECOND"
echo "a fleet into a closed pipe: ok"

# --- --json: one object per line, the format's version first, for every verb that takes it ---
run_verb 0 read --port "$FIRST" -o J.DAT --json
[ "$(wc -l <out)" = 1 ] || fail "read --json: not one line: $(cat out)"
json_has out '.format_version == 1 and .record == "radio" and .verb == "read" and .port == $p and
  .output == "J.DAT" and .model == "RV-4470" and .band == "VHF 1: 150 - 174 MHz" and .sha256 != ""' --arg p "$FIRST" ||
  fail "read --json: $(cat out)"
run_verb 0 write R.DAT --port "$FIRST" --verify --json
json_has out '.verb == "write" and .result == "done" and .sha256 == .file_sha256 and .file == "R.DAT"' ||
  fail "write --json: $(cat out)"
run_verb 1 verify B.DAT --port "$FIRST" --json
json_has out '.result == "differs" and .exit == 1 and .differing == ["0x010"] and .sha256 != .file_sha256' ||
  fail "verify --json: $(cat out)"
run_verb 0 identify --port "$FIRST" --json
json_has out '.verb == "identify" and .readable == true and .model == "RV-4470" and .band_byte == "F0" and
  .identification == "5031353038F00000" and .blocks == 0' || fail "identify --json: $(cat out)"
run_verb 0 info R.DAT --json
json_has out '.record == "data file" and .model == "RV-4470" and (.channels | length) > 0 and
  .channels[0].channel == 1 and (.sha256 | length) == 64' || fail "info --json: $(cat out)"
run_verb 1 diff R.DAT B.DAT --json
json_has out '.record == "difference" and .item == "Channel 1" and .a_file == "R.DAT"' || fail "diff --json: $(cat out)"
json_has out '.record == "bytes" and .offset == "0x010"' || fail "diff --json has no bytes: $(cat out)"
run_verb 0 ports --json
[ "$(tail -n 1 out | jq -r .record)" = services ] || fail "ports --json: $(cat out)"
run_verb 0 models --json
[ "$(wc -l <out)" = 8 ] || fail "models --json: not eight models: $(cat out)"
json_has out '.model == "RV-8870" and (.bands | length) == 7 and .bands[5].band_byte == "FF" and
  .bands[5].low_mhz == 440' || fail "models --json: $(cat out)"
echo "--json of read, write, verify, identify, info, diff, ports and models: ok"

# --- the summary lines as the radios end, the totals on stderr ---
for pid in $SIMS; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
SIM_PID=""
start_sim --write-delay 20
SLOW=$PTY
SIMS=$SIM_PID
start_sim --unpaced --verbose
FAST=$PTY
SIMS="$SIMS $SIM_PID"
run_verb 0 write R.DAT --port "$SLOW" --port "$FAST"
[ "$(cut -f1 out | tr '\n' ' ')" = "$FAST $SLOW " ] || fail "the summary lines are not in the order the radios ended: $(cat out)"
[ "$(tail -n 1 err)" = "zep71r write: 2 radios: 2 done, 0 differ, 0 failed, 0 interrupted" ] ||
  fail "no totals on stderr: $(cat err)"
echo "summary lines as the radios end, totals on stderr: ok"

# --- progress on a terminal fits it: each line cut to its width; more radios than rows, one line ---
e2e_start "'$PROGRAM' write R.DAT --port '$SLOW' --port '$FAST' >/dev/null; echo \"VERB ENDED \$?\""
e2e_resize 40 10
writing() { tmux -L "$E2E_SOCKET" capture-pane -p -J -t e2e | grep -q "^$SLOW *write"; }
e2e_until "no progress of the write shows" writing
long=$(tmux -L "$E2E_SOCKET" capture-pane -p -J -t e2e | awk 'length($0) >= 40')
[ -z "$long" ] || fail "progress lines wider than the terminal: $long"
e2e_wait "VERB ENDED 0"
missing=()
for n in 1 2 3 4 5 6 7 8 9; do missing+=("--port '$E2E_DIR/no-cable-$n'"); done
tmux -L "$E2E_SOCKET" kill-session -t e2e
e2e_start "'$PROGRAM' write R.DAT --port '$SLOW' --port '$FAST' ${missing[*]} >/dev/null; echo \"VERB ENDED \$?\""
e2e_resize 40 10
e2e_wait "VERB ENDED 6"
tmux -L "$E2E_SOCKET" capture-pane -p -J -S - -t e2e >progress.screen
grep -qx "11 radios: 2 done, 9 link failure" progress.screen || fail "no line of counts: $(cat progress.screen)"
! grep -qF "[#" progress.screen || fail "a bar per radio on a terminal of fewer rows than radios"
echo "progress that fits the terminal: ok"

# --- ports named with a tab and with a byte that is not UTF-8 ---
ln -s "$SLOW" "$(printf 'cable\tone')"
ln -s "$FAST" "$(printf 'cable\xff')"
mkdir images
run_verb 0 read --port "$(printf 'cable\tone')" --port "$(printf 'cable\xff')" -o images --log names.log
[ "$(awk -F '\t' 'NF != 5' out)" = "" ] || fail "a name forged a column: $(cat -A out)"
grep -qF 'cable\tone	RV-4470	done' out || fail "the tab is not escaped: $(cat -A out)"
grep -qF 'cable\xFF	RV-4470	done' out || fail "the byte is not escaped: $(cat -A out)"
[ "$(jq -r .port names.log | sort | tr '\n' '|')" = "$(printf 'cable\tone|cable\xef\xbf\xbd|')" ] ||
  fail "the log's lines are not valid JSON with the names: $(cat -A names.log)"
echo "names with a tab and a byte that is not UTF-8: ok"

# --- usage errors: a glob that matches nothing, a file named like an option ---
heard=$(wc -l <"$SIM_OUT")
run_verb 2 write R.DAT --port "$FAST" --port "$E2E_DIR/nothing-*"
[ "$(head -n 1 err)" = "zep71r write: --port '$E2E_DIR/nothing-*' matches no device" ] || fail "glob: $(cat err)"
run_verb 2 read --port "$E2E_DIR/nothing-*" -o X.DAT
[ ! -e X.DAT ] || fail "a usage error made an output"
[ "$(wc -l <"$SIM_OUT")" = "$heard" ] || fail "a radio heard frames after a usage error"
cp R.DAT ./-odd.DAT
run_verb 2 info -odd.DAT
expect_err "info takes no option -odd.DAT"
run_verb 0 info -- -odd.DAT
expect_out "Model Type                   :    RV-4470"
echo "a glob that matches nothing, and -- before a file: ok"

# --- more ports than open files: the soft limit is raised to the hard one, and a hard limit that is
# still too low is said for each port that got no process ---
ports=()
for n in 1 2 3 4 5 6 7 8; do ports+=(--port "$E2E_DIR/no-cable-$n"); done
status=0
(ulimit -S -n 9 && exec "$PROGRAM" read "${ports[@]}" -o images) >out 2>err </dev/null || status=$?
[ $status = 3 ] || fail "eight missing cables under a soft limit ended with $status: $(cat err)"
[ "$(grep -c 'No such file or directory' out)" = 8 ] || fail "not every port got its process: $(cat out)"
status=0
(ulimit -n 9 && exec "$PROGRAM" read "${ports[@]}" -o images) >out 2>err </dev/null || status=$?
[ $status = 3 ] || fail "eight cables under a hard limit ended with $status: $(cat err)"
grep -qF "no process could be started for this port: Too many open files (even raised to its hard limit, the limit of open files, 9, is too low" out ||
  fail "a port without a process does not say why: $(cat out)"
echo "the limit of open files: ok"
for pid in $SIMS; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
SIM_PID=""
