#!/usr/bin/env bash
# The bench station end to end: the built program against radio simulators whose radio comes and
# goes (SIGUSR1 unplugs it, SIGUSR2 plugs a new one). A file that cannot be used, or of a model the
# program does not know, refused before a radio hears a byte; three radios in a row on one port,
# each written once and logged with its number, a radio that stays never written twice; two ports
# writing at once beside a third whose radio is of another model and is waited out; a radio pulled
# in the middle of its write, logged with its blocks while the port goes on; Ctrl+C during a write,
# which is finished first; a port that goes away and comes back; and the lines on a terminal.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=station
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
command -v jq >/dev/null || fail "jq is not installed"
cd "$E2E_DIR"
export HOME="$E2E_DIR" XDG_DATA_HOME="$E2E_DIR/data"

# Waits until FILE holds TEXT at least COUNT times (default once).
has_count() { [ "$(grep -cF -- "$2" "$1" 2>/dev/null || true)" -ge "${3:-1}" ]; }
wait_for() {
  local waited=0
  until has_count "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt $((E2E_TIMEOUT * 10)) ] || fail "no \"$2\" (${3:-1}) in $1: $(cat "$1" 2>/dev/null)"
  done
}
# The block writes a simulator started with --verbose has heard, and the identification requests.
writes_heard() { grep -c '^W ' "$1" || true; }
requests_heard() { grep -c '^0x02' "$1" || true; }
# Waits until a simulator's output shows at least COUNT of what FUNC counts: wait_heard FUNC FILE COUNT.
wait_heard() {
  local waited=0
  until [ "$("$1" "$2")" -ge "$3" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -lt $((E2E_TIMEOUT * 20)) ] || fail "the simulator heard $("$1" "$2") of $3 ($1): $(tail -n 3 "$2")"
  done
}
# Waits until a JSON lines file has a line for which the jq condition holds.
wait_json() {
  local file=$1 condition=$2 waited=0
  shift 2
  until [ -s "$file" ] && json_has "$file" "$condition" "$@" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt $((E2E_TIMEOUT * 10)) ] || fail "no line with $condition in $file: $(cat "$file")"
  done
}
sha_of() { tail -c 1024 "$1" | head -c 984 | sha256sum | cut -c1-64; }

# The data file of the bench: the simulator's radio with channel 1 on 150.50000 MHz.
start_sim --unpaced
run_verb 0 read --port "$PTY" -o FLEET.DAT
stop_sim
patch_image FLEET.DAT 0x010 '\x00\x00\x05\x15'
SHA=$(sha_of FLEET.DAT)

# --- refused before any radio is touched: a file that cannot be read, a model nobody takes ---
start_sim --unpaced --verbose
run_verb 5 station missing.DAT --port "$PTY"
expect_err "missing.DAT: No such file or directory"
cp FLEET.DAT ODD.DAT
patch_image ODD.DAT 0x3D3 '9999'  # the stored model code 9999P: the ID P9999
run_verb 5 station ODD.DAT --port "$PTY" --count 1
expect_err "zep71r station: ODD.DAT: its model (ID P9999, band byte F0) is none this program knows"
[ "$(wc -l <"$SIM_OUT")" = 1 ] || fail "a refused station spoke to the radio: $(cat "$SIM_OUT")"
run_verb 0 station ODD.DAT --port "$PTY" --force --count 1
expect_out "$PTY	RV-4470	done	$(sha_of ODD.DAT)	radio 1"
stop_sim
echo "a file refused before any radio is touched, and taken with --force: ok"

# --- three radios in a row on one port ---
start_sim --memory bench.bin --unpaced --verbose
"$PROGRAM" station FLEET.DAT --port "$PTY" --verify --log row.log --count 3 >row.out 2>row.err </dev/null &
STATION=$!
E2E_PIDS="$E2E_PIDS $STATION"
for n in 1 2 3; do
  wait_for row.out "$PTY	RV-4470	done	$SHA	radio $n"
  [ $n = 3 ] && break
  if [ $n = 1 ]; then
    # It stays on the cable for a few requests and is not written again.
    wait_heard requests_heard "$SIM_OUT" $(($(requests_heard "$SIM_OUT") + 4))
    [ "$(writes_heard "$SIM_OUT")" = 123 ] || fail "a radio that stayed was written again: $(cat row.err)"
  fi
  kill -USR1 "$SIM_PID"
  wait_for row.err "zep71r station: $PTY: radio $n went away"
  [ "$(written_hex bench.bin)" = "$(written_hex FLEET.DAT)" ] || fail "radio $n does not hold the file"
  kill -USR2 "$SIM_PID"  # the next radio, the memory of the first again
done
status=0
wait "$STATION" || status=$?
[ $status = 0 ] || fail "the station of three radios ended with $status: $(cat row.err)"
[ "$(grep -c "answered" row.err)" = 3 ] || fail "not three radios answered: $(cat row.err)"
grep -qF "zep71r station: $PTY: waiting for a radio" row.err || fail "no waiting: $(cat row.err)"
grep -qF "zep71r station: $PTY: radio 2: verify (123 blocks)" row.err || fail "no read-back: $(cat row.err)"
grep -qF "zep71r station: 3 radios: 3 done, 0 differ, 0 failed, 0 interrupted" row.err || fail "$(cat row.err)"
[ "$(wc -l <row.log)" = 3 ] || fail "the audit log has not three lines: $(cat row.log)"
[ "$(jq -r '[.verb, .sequence, .result, .file, .sha256] | @tsv' row.log)" = "$(printf 'station\t%d\tdone\tFLEET.DAT\t%s\n' 1 "$SHA" 2 "$SHA" 3 "$SHA")" ] ||
  fail "the audit log does not name the three radios: $(cat row.log)"
[ "$(jq -r .run_id row.log | sort -u | wc -l)" = 1 ] || fail "the radios of one station have not one run id"
stop_sim
echo "three radios in a row, one that stays written once: ok"

# --- two ports writing at once, a third of another model; a radio pulled mid-write; Ctrl+C ---
start_sim --memory a.bin --write-delay 10 --verbose
A=$PTY A_PID=$SIM_PID A_OUT=$SIM_OUT
start_sim --memory b.bin --write-delay 10 --verbose
B=$PTY B_PID=$SIM_PID B_OUT=$SIM_OUT
start_sim --model-preset RV-8870 --unpaced --verbose
C=$PTY C_PID=$SIM_PID C_OUT=$SIM_OUT
setsid "$PROGRAM" station FLEET.DAT --port "$A" --port "$B" --port "$C" --json --log bench.log \
  >bench.out 2>bench.err </dev/null &
STATION=$!
E2E_PIDS="$E2E_PIDS $STATION"
wait_json bench.out '.record == "radio" and .port == $a' --arg a "$A"
wait_json bench.out '.record == "radio" and .port == $b' --arg b "$B"
# Both were found before either ended: they were written at once.
jq -e -s '[.[] | select(.record == "radio found" or (.record == "radio" and .port != $c)) | .record][0:2] == ["radio found", "radio found"]' \
  --arg c "$C" bench.out >/dev/null || fail "the two ports were not written at once: $(cat bench.out)"
json_has bench.out '.record == "radio" and .port == $c and .result == "wrong model" and .exit == 4 and .sequence == 1' \
  --arg c "$C" || fail "no wrong model on $C: $(cat bench.out)"
wait_heard requests_heard "$C_OUT" $(($(requests_heard "$C_OUT") + 3))
[ "$(writes_heard "$C_OUT")" = 0 ] || fail "the radio of another model got blocks"
json_has bench.out '.record == "radio" and (.port == $a or .port == $b) and .result == "done" and .sha256 == $sha' \
  --arg a "$A" --arg b "$B" --arg sha "$SHA" || fail "$(cat bench.out)"
echo "two ports at once and a radio of another model: ok"

# A's next radio is pulled after 30 blocks of its write.
kill -USR1 "$A_PID"
wait_json bench.out '.record == "radio gone" and .port == $a and .sequence == 1' --arg a "$A"
kill -USR2 "$A_PID"
wait_heard writes_heard "$A_OUT" $((123 + 30))
kill -USR1 "$A_PID"
wait_json bench.out '.record == "radio" and .port == $a and .sequence == 2' --arg a "$A"
json_has bench.out '.record == "radio" and .port == $a and .sequence == 2 and .result == "link failure" and .exit == 3
  and .blocks >= 20 and .blocks < 123 and (.reason | startswith("the write stopped at block"))' --arg a "$A" ||
  fail "the radio pulled mid-write is not a link failure with its blocks: $(grep '"sequence":2' bench.out)"
json_has bench.log '.port == $a and .sequence == 2 and .result == "link failure"' --arg a "$A" ||
  fail "the pulled radio is not in the audit log"
grep -qF "zep71r station: $A: the write stopped at block" bench.err || fail "the failure was not said: $(cat bench.err)"
wait_json bench.out '.record == "radio gone" and .port == $a and .sequence == 2' --arg a "$A"
kill -USR2 "$A_PID"
wait_json bench.out '.record == "radio" and .port == $a and .sequence == 3 and .result == "done"' --arg a "$A"
echo "a radio pulled mid-write, and the port goes on: ok"

# Ctrl+C while B's second radio is written: it is finished first, then the totals.
kill -USR1 "$B_PID"
wait_json bench.out '.record == "radio gone" and .port == $b' --arg b "$B"
kill -USR2 "$B_PID"
wait_heard writes_heard "$B_OUT" $((123 + 20))
kill -INT -- -"$STATION"
status=0
wait "$STATION" || status=$?
[ $status = 130 ] || fail "the station stopped by Ctrl+C ended with $status, not 130: $(cat bench.err)"
json_has bench.out '.record == "radio" and .port == $b and .sequence == 2 and .result == "done" and .blocks == 123' \
  --arg b "$B" || fail "the radio being written at Ctrl+C was not finished: $(grep "$B" bench.out)"
[ "$(writes_heard "$B_OUT")" = 246 ] || fail "B's second radio did not get every block"
json_has bench.out '.record == "totals" and .radios == 6 and .done == 4 and .failed == 2' ||
  fail "no totals record: $(tail -n 2 bench.out)"
grep -qF "zep71r station: 6 radios: 4 done, 0 differ, 2 failed, 0 interrupted" bench.err || fail "$(cat bench.err)"
jq -e . bench.out >/dev/null || fail "a line of --json is no JSON object"
[ "$(jq -r .format_version bench.out | sort -u)" = 1 ] || fail "a line without the format version"
[ "$(wc -l <bench.log)" = 6 ] || fail "the audit log has not six lines: $(cat bench.log)"
for pid in $A_PID $B_PID $C_PID; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
SIM_PID=""
echo "Ctrl+C finishes the radio being written: ok"

# --- a port that goes away (the adapter unplugged) and comes back ---
start_sim --link "$E2E_DIR/cable" --unpaced
"$PROGRAM" station FLEET.DAT --port "$E2E_DIR/cable" --count 2 >port.out 2>port.err </dev/null &
STATION=$!
E2E_PIDS="$E2E_PIDS $STATION"
wait_for port.out "	done	$SHA	radio 1"
stop_sim
wait_for port.err "zep71r station: $E2E_DIR/cable: no port: the port went away: "
wait_for port.err "zep71r station: $E2E_DIR/cable: no port: No such file or directory (tried again every 3 s)"
start_sim --link "$E2E_DIR/cable" --unpaced
wait_for port.err "zep71r station: $E2E_DIR/cable: waiting for a radio" 2
status=0
wait "$STATION" || status=$?
[ $status = 0 ] || fail "the station ended with $status: $(cat port.err)"
grep -qF "	done	$SHA	radio 2" port.out || fail "the radio on the port that came back was not written: $(cat port.out)"
stop_sim
echo "a port that goes away and comes back: ok"

# --- on a terminal: a line per port, DONE in green, the counts; Ctrl+C and the totals ---
start_sim --unpaced
# The shell ignores Ctrl+C, so that it reports how the station ended.
e2e_start "trap '' INT; '$PROGRAM' station FLEET.DAT --port $PTY --port $E2E_DIR/no-cable"
e2e_wait "DONE 1"
row=$(e2e_screen | grep -F "DONE 1")
[[ "$row" == "$PTY"*"DONE 1"*"done 1  failed 0  ${SHA:0:16}" ]] || fail "the port's line: $row"
e2e_wait "NO PORT         done 0  failed 0  -  No such file"
e2e_wait "2 ports: 1 done, 0 failed"
tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e | grep -q $'32mDONE 1' || fail "DONE is not green"
e2e_keys C-c
e2e_wait "zep71r station: 1 radio: 1 done, 0 differ, 0 failed, 0 interrupted"
e2e_wait "EXITED 130"
stop_sim
echo "the lines on a terminal: ok"
