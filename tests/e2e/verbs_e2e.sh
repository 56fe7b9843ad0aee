#!/usr/bin/env bash
# The command-line verbs end to end: the built program against zep71r-radiosim on pseudo-terminals,
# without a terminal of its own. info and diff on data files; read, write with a backup and a
# read-back, verify; a radio that drops one block's write; every exit code of the table; a fleet of
# eight radios with one that goes silent; the ports of a glob and the same port twice; Ctrl+C in
# the middle of a fleet's write, after which every port has its settings back and the audit log
# says which radio was complete.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=verbs
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
cd "$E2E_DIR"

# The image bytes of a data file (after its 50-byte header).
image_hex() { tail -c 1024 "$1" | od -An -tx1 -v | tr -d ' \n'; }

# --- read: the radio's memory into a data file; info shows it ---
start_sim --memory radio1.bin
run_verb 0 read --port "$PTY" -o READ.DAT
expect_out "$PTY	RV-4470	done	"
expect_out "file READ.DAT"
stop_sim
[ "$(image_hex READ.DAT)" = "$(file_hex radio1.bin)" ] || fail "READ.DAT is not the radio's memory"
[ "$(head -c 6 READ.DAT)" = ZEP71R ] || fail "READ.DAT has no data file header"
run_verb 0 info READ.DAT
expect_out "    Model Type                   :    RV-4470"
expect_out "     1   151.62500 151.62500   88.5   88.5  Yes  No"
echo "read and info: ok"

# --- a data set of our own: channel 1 on 150.50000 MHz, block 0x1A8 filled ---
cp READ.DAT NEW.DAT
patch_image NEW.DAT 0x010 '\x00\x00\x05\x15'
patch_image NEW.DAT 0x1A8 '\x5A\x5A\x5A\x5A\x5A\x5A\x5A\x5A'
run_verb 1 diff READ.DAT NEW.DAT
expect_out "Channel 1         A: 151.62500 151.62500"
expect_out "                  B: 150.50000 151.62500"
expect_out "  1A0  A FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
run_verb 0 diff NEW.DAT NEW.DAT
echo "diff: ok"

# --- write with a backup and the read-back: the radio holds the file, the backup its old image ---
start_sim --memory radio2.bin
mkdir backups
cp radio2.bin radio2.before
run_verb 0 write NEW.DAT --port "$PTY" --backup backups --verify --log audit.log
expect_out "$PTY	RV-4470	done	$(tail -c 1024 NEW.DAT | head -c 984 | sha256sum | cut -c1-64)	backup backups/"
run_verb 0 verify NEW.DAT --port "$PTY"
stop_sim
[ "$(written_hex radio2.bin)" = "$(written_hex NEW.DAT)" ] || fail "the radio does not hold the file"
backup=$(ls backups)
[[ "$backup" =~ ^[0-9]{8}\.DAT$ ]] || fail "the backup's name is no 8.3 name of the time: $backup"
[ "$(image_hex "backups/$backup")" = "$(file_hex radio2.before)" ] ||
  fail "the backup does not hold the radio's old image"
json_has audit.log '.verb == "write" and .port == $port and .model == "RV-4470" and .result == "done" and .exit == 0
  and .bytes == 984 and .blocks == 123 and .file == "NEW.DAT" and .backup == $backup and .backup_sha256 == $old
  and .identification == "5031353038F00000" and .band_byte == "F0" and .duration_ms > 0' \
  --arg port "$PTY" --arg backup "backups/$backup" --arg old "$(tail -c 1024 "backups/$backup" | sha256sum | cut -c1-64)" ||
  fail "the audit log has no line of the write with its backup: $(cat audit.log)"
echo "write --backup --verify, verify: ok"

# --- a radio that acknowledges a block it does not keep: only the read-back sees it ---
start_sim --memory radio3.bin --drop-write 0x1A8
run_verb 0 write NEW.DAT --port "$PTY"
run_verb 1 write NEW.DAT --port "$PTY" --verify
# What the radio holds: the file but for the block it dropped, which kept its erased bytes.
cp NEW.DAT HELD.DAT
patch_image HELD.DAT 0x1A8 '\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF'
sha_of() { tail -c 1024 "$1" | head -c 984 | sha256sum | cut -c1-64; }
expect_out "$PTY	RV-4470	differs	$(sha_of HELD.DAT)	1 block differs: 0x1A8; file sha256 $(sha_of NEW.DAT)"
expect_err "$PTY: block 0x1A8 differs: radio FF FF FF FF FF FF FF FF, file 5A 5A 5A 5A 5A 5A 5A 5A"
run_verb 1 verify NEW.DAT --port "$PTY"
expect_out "1 block differs: 0x1A8"
stop_sim
echo "a dropped block: ok"

# --- every other exit code of the table ---
run_verb 2 write NEW.DAT
expect_err "write needs --port DEV"
run_verb 2 read --port /dev/null --port /dev/../dev/null -o X.DAT
expect_err "the same port is given twice: /dev/null and /dev/../dev/null"
run_verb 3 read --port "$E2E_DIR/no-such-cable" -o X.DAT
expect_err "$E2E_DIR/no-such-cable: No such file or directory"
run_verb 3 read --port NEW.DAT -o X.DAT
expect_err "NEW.DAT: not a serial device"
start_sim --silent
run_verb 3 read --port "$PTY" -o X.DAT
expect_out "$PTY	-	link failure	-	the radio did not answer the identification"
stop_sim
start_sim
flock --no-fork "$PTY" sleep 600 &
HOLDER=$!
E2E_PIDS="$E2E_PIDS $HOLDER"
run_verb 3 verify NEW.DAT --port "$PTY"
expect_err "Device or resource busy"
kill "$HOLDER"
wait "$HOLDER" 2>/dev/null || true
stop_sim
# The program's own terminal is no radio line, under any of its names.
e2e_start "'$PROGRAM' read --port \$(tty) -o X.DAT 2>&1; echo \"VERB ENDED \$?\"; '$PROGRAM' read --port /dev/tty -o X.DAT 2>&1; echo \"VERB ENDED \$?\""
both_ended() { [ "$(e2e_screen | grep -c 'VERB ENDED')" -ge 2 ]; }
e2e_until "the reads of the own terminal did not both end" both_ended
[ "$(e2e_screen | grep -c 'VERB ENDED 3')" -eq 2 ] || fail "both names of the own terminal must end with exit code 3"
[ "$(e2e_screen | grep -c "^zep71r read: .*: the program's own terminal")" -eq 2 ] || fail "the own terminal was not refused by name"
[ ! -e "$E2E_DIR/X.DAT" ] || fail "a refused read left X.DAT"
echo "the program's own terminal: ok"
start_sim --model-preset RV-8870
run_verb 4 write NEW.DAT --port "$PTY"
expect_err "Model type is wrong: the radio is RV-8870"
run_verb 4 verify NEW.DAT --port "$PTY"
run_verb 0 write NEW.DAT --port "$PTY" --force --verify
stop_sim
start_sim --identification 5039393939F00000
run_verb 4 read --port "$PTY" -o X.DAT
expect_err "the radio's model ID P9999 on VHF 1: 150 - 174 MHz (band byte F0) is none this program reads"
stop_sim
head -c 1000 NEW.DAT >SHORT.DAT
run_verb 5 info SHORT.DAT
expect_err "SHORT.DAT: truncated: 1000 of 1074 bytes"
run_verb 5 write radio1.bin --port /dev/null
expect_err "radio1.bin: not a data file"
run_verb 5 verify backups --port /dev/null
expect_err "backups: Is a directory"
run_verb 5 read --port /dev/null -o "$E2E_DIR/no-such-dir/X.DAT"
expect_err "no-such-dir/: No such file or directory"
echo "exit codes 1 to 5: ok"

# --- a fleet of eight radios on the ports of a glob; one goes silent in the middle ---
mkdir by-id
SIMS=""
for n in 1 2 3 4 5 6 7 8; do
  if [ $n = 5 ]; then start_sim --stop-after 60; else start_sim; fi
  SIMS="$SIMS $SIM_PID"
  ln -s "$PTY" "by-id/usb-radio-$n"
done
run_verb 6 write NEW.DAT --port "$E2E_DIR/by-id/usb-radio-*" --verify --log fleet.log --trace fleet.trace
[ "$(grep -c '	done	' out)" = 7 ] || fail "not seven radios done: $(cat out)"
[ "$(cut -f4 out | grep -v -- - | sort -u | wc -l)" = 1 ] || fail "the radios done do not share one SHA-256: $(cat out)"
expect_out "$E2E_DIR/by-id/usb-radio-5	RV-4470	link failure	-	the write stopped at block 0x1D8: the radio did not answer"
expect_err "$E2E_DIR/by-id/usb-radio-5: the write stopped at block 0x1D8"
[ "$(wc -l <fleet.log)" = 8 ] || fail "the audit log has not eight lines"
grep -q '"result":"link failure","exit":3,"bytes":472,"blocks":59' fleet.log || fail "the log does not say how far radio 5 came"
[ "$(jq -r .run_id fleet.log | sort -u | wc -l)" = 1 ] || fail "the radios of one fleet have not one run id: $(cat fleet.log)"
for n in 1 5 8; do
  trace=$(echo "fleet.trace.$E2E_DIR/by-id/usb-radio-$n" | sed 's#trace\./#trace.#; s#[^A-Za-z0-9._-]#_#g; s#__*#_#g')
  grep -qE '^[0-9:.]{12} >        57 00 00 08 ' "$trace" || fail "no trace of radio $n's write in $trace: $(ls fleet.trace.*)"
done
for pid in $SIMS; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
SIM_PID=""
echo "a fleet of eight with one silent: ok"

# --- Ctrl+C in the middle of a fleet's write: the ports given back, the log says who was done ---
start_sim --unpaced
FAST=$PTY
start_sim --write-delay 150
SLOW=$PTY
stty -F "$FAST" 2400 && stty -F "$SLOW" 4800
setsid "$PROGRAM" write NEW.DAT --port "$FAST" --port "$SLOW" --log stop.log >stop.out 2>stop.err </dev/null &
FLEET=$!
waited=0
until grep -q '"result":"done"' stop.log 2>/dev/null && grep -q "$SLOW: write" stop.err; do
  sleep 0.1
  waited=$((waited + 1))
  [ $waited -lt 300 ] || fail "the fleet did not get going: $(cat stop.err)"
done
kill -INT -- -"$FLEET"
status=0
wait "$FLEET" || status=$?
[ $status -eq 130 ] || fail "the fleet stopped by Ctrl+C ended with $status, not 130: $(cat stop.err)"
json_has stop.log '.port == $port and .model == "RV-4470" and .result == "done"' --arg port "$FAST" ||
  fail "no done line: $(cat stop.log)"
json_has stop.log '.port == $port and .model == "RV-4470" and .result == "interrupted"' --arg port "$SLOW" ||
  fail "no interrupted line: $(cat stop.log)"
grep -qF "$SLOW	RV-4470	interrupted	-	interrupted during the write after" stop.out || fail "$(cat stop.out)"
[ "$(stty -F "$FAST" speed)" = 2400 ] || fail "the fast radio's port did not get its settings back"
[ "$(stty -F "$SLOW" speed)" = 4800 ] || fail "the slow radio's port did not get its settings back"
stop_sim
echo "Ctrl+C during a fleet: ok"
