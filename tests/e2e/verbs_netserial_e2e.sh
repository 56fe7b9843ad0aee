#!/usr/bin/env bash
# The verbs through ser2net on 127.0.0.1: a read, a write with its read-back and a verify over
# rfc2217:// and tcp://, a fleet mixing a local pseudo-terminal with both kinds of network port,
# and each failure of a network port (refused, a server without its device, a server stopped in
# the middle of a read) ending in exit code 3 with its reason on stderr. Skipped (exit 77) only
# when ser2net is missing.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=verbs-netserial
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
need_ser2net
cd "$E2E_DIR"

# Three radios: one on a local pseudo-terminal, one behind RFC 2217, one behind raw TCP.
start_sim --memory local.bin
LOCAL=$PTY
LOCAL_SIM=$SIM_PID
start_sim --memory telnet.bin
TELNET_SIM=$SIM_PID
start_ser2net telnet "telnet(rfc2217),tcp"
TELNET_PID=$S2N_PID
TELNET="rfc2217://127.0.0.1:$S2N_PORT"
start_sim --memory raw.bin
RAW_SIM=$SIM_PID
start_ser2net raw tcp
RAW_PID=$S2N_PID
RAW="tcp://127.0.0.1:$S2N_PORT"

# --- read, write --verify and verify through each kind of network port ---
run_verb 0 read --port "$TELNET" -o READ.DAT --trace read.trace
expect_out "$TELNET	RV-4470	done	"
grep -qF "telnet   > WILL COM-PORT-OPTION" read.trace || fail "the trace shows no Telnet negotiation"
cp READ.DAT NEW.DAT
patch_image NEW.DAT 0x010 '\x00\x00\x05\x15'                  # channel 1 on 150.50000 MHz
patch_image NEW.DAT 0x1F8 '\xFF\xFF\x00\xFF\x06\xFF\xFF\xFF'  # 0xFF and ACK bytes in data
for port in "$TELNET" "$RAW"; do
  run_verb 0 write NEW.DAT --port "$port" --verify
  expect_out "$port	RV-4470	done	"
  run_verb 0 verify NEW.DAT --port "$port"
done
run_verb 0 read --port "$RAW" -o RAW.DAT
cmp -s <(written_hex RAW.DAT) <(written_hex NEW.DAT) || fail "the radio behind tcp:// does not hold the file"
echo "read, write --verify and verify through rfc2217:// and tcp://: ok"

# --- a fleet of a local port and both network ports ---
run_verb 0 write READ.DAT --port "$LOCAL" --port "$TELNET" --port "$RAW" --verify --log fleet.log
[ "$(grep -c '	done	' out)" = 3 ] || fail "not three radios done: $(cat out)"
[ "$(wc -l <fleet.log)" = 3 ] || fail "the audit log has not three lines"
run_verb 0 verify READ.DAT --port "$LOCAL" --port "$TELNET" --port "$RAW"
echo "a fleet of local and network ports: ok"

stop_ser2net "$TELNET_PID"
stop_ser2net "$RAW_PID"
for pid in "$LOCAL_SIM" "$TELNET_SIM" "$RAW_SIM"; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
SIM_PID=""
for radio in local telnet raw; do
  [ "$(written_hex READ.DAT)" = "$(head -c 984 $radio.bin | od -An -tx1 -v | tr -d ' \n')" ] ||
    fail "the $radio radio does not hold the fleet's file"
done

# --- each failure of a network port: exit code 3, the reason on stderr ---
run_verb 3 read --port "$TELNET" -o X.DAT
expect_err "zep71r read: $TELNET: Connection refused; check the cable"
! grep -qF "$TELNET: $TELNET" "$E2E_DIR/err" || fail "the port is named twice: $(cat "$E2E_DIR/err")"
start_ser2net nocable "telnet(rfc2217),tcp" /dev/zep71r-no-such-cable
# (A missing local cable beside it: never the path of a stopped radio, which another test's
# pseudo-terminal may have taken by now.)
run_verb 3 write NEW.DAT --port "rfc2217://127.0.0.1:$S2N_PORT" --port "$E2E_DIR/no-such-cable"
expect_err "the server hung up: Device open failure"
expect_err "$E2E_DIR/no-such-cable: No such file or directory"
stop_ser2net "$S2N_PID"
start_sim
start_ser2net telnet "telnet(rfc2217),tcp"
"$PROGRAM" read --port "rfc2217://127.0.0.1:$S2N_PORT" -o X.DAT >stopped.out 2>stopped.err </dev/null &
READER=$!
waited=0
until grep -q ": read (128 blocks)" stopped.err 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
  [ $waited -lt 100 ] || fail "the read did not begin: $(cat stopped.err)"
done
stop_ser2net "$S2N_PID"
status=0
wait "$READER" || status=$?
[ $status -eq 3 ] || fail "a read whose server stopped ended with $status, not 3"
# The server's end comes as an orderly close or, with bytes still unread on its side, as a reset.
grep -qE "^zep71r read: rfc2217://127.0.0.1:$S2N_PORT: the read stopped at block 0x[0-9A-F]{3}: (the server closed the connection|Connection reset by peer)" stopped.err ||
  fail "no reason on stderr: $(cat stopped.err)"
[ ! -e X.DAT ] || fail "a failed read left a file"
stop_sim
echo "refused, no device, server stopped mid-read: ok"
