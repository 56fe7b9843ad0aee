#!/usr/bin/env bash
# Serial ports on other machines end to end: ser2net serves zep71r-radiosim's pseudo-terminal on
# 127.0.0.1, with Telnet and the COM port option (rfc2217://) and as a raw TCP port (tcp://),
# each on an ephemeral port read back from the kernel. The built program in tmux reads the radio
# and writes an edit back through rfc2217:// (with a --trace file that shows the negotiation
# apart from the data) and reads it through tcp://; a refused port, a server that cannot open its
# device and a server stopped in the middle of a read each end in the connection dialog with the
# reason on the line under it.
# Usage errors of the new options come first. Skipped (exit 77) only when ser2net is missing.
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
E2E_NAME=netserial
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim

# --- usage errors: exit code 2 and a clear message ---
usage_error() {
  local expected="$1" status=0
  shift
  "$PROGRAM" "$@" >/dev/null 2>"$E2E_DIR/usage.err" || status=$?
  [ $status -eq 2 ] || fail "zep71r $* ended with $status, not 2"
  grep -qF -- "$expected" "$E2E_DIR/usage.err" || fail "zep71r $*: no \"$expected\" in: $(cat "$E2E_DIR/usage.err")"
}
usage_error "cannot open the trace file /nonexistent-dir/serial.trace: No such file or directory" \
  --trace /nonexistent-dir/serial.trace
usage_error "--com1 rfc2217://bench-pc: the port number is missing" --com1 rfc2217://bench-pc
usage_error "--com2 tcp://bench-pc:0: the port must be a number from 1 to 65535" --com2 tcp://bench-pc:0
echo "usage errors: ok"

need_ser2net


start_sim --memory "$E2E_DIR/radio.bin"
start_ser2net telnet "telnet(rfc2217),tcp"
TELNET_PID=$S2N_PID
TELNET_URL="rfc2217://127.0.0.1:$S2N_PORT"
start_ser2net raw tcp
RAW_PID=$S2N_PID
RAW_PORT=$S2N_PORT

# --- read, edit, write through RFC 2217, with a trace ---
TRACE="$E2E_DIR/serial.trace"
start_program --com1 "$TELNET_URL" --trace "$TRACE"
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "RV-4470"
e2e_wait "151.62500 151.62500   88.5   88.5"
e2e_keys 1 5 0 . 5 Enter  # channel 1: a new receive frequency
e2e_wait "150.50000"
program_menu w
e2e_wait "Write data to the radio."
e2e_keys Enter
e2e_wait "Done writing the PC data."
e2e_keys Space
e2e_wait "Arrows:Move  Alt:Menu  Enter:Input"
quit_program

for line in "open     $TELNET_URL 9600 baud, 8 data bits, no parity, 2 stop bits" \
  "telnet   > WILL COM-PORT-OPTION" "telnet   < DO COM-PORT-OPTION" \
  "telnet   > SB COM-PORT-OPTION SET-BAUDRATE 9600" "telnet   < SB COM-PORT-OPTION SET-BAUDRATE 9600" \
  "telnet   < SB COM-PORT-OPTION SET-STOPSIZE 2" "opened   $TELNET_URL" "lines    DTR on, RTS off" \
  "telnet   > SB COM-PORT-OPTION SET-CONTROL DTR-ON" "close    $TELNET_URL" "trace    ended"; do
  grep -qF -- "$line" "$TRACE" || fail "the trace has no line \"$line\""
done
grep -qE '^[0-9:.]{12} >        02 ' "$TRACE" || fail "the trace shows no identification request"
grep -qE '^[0-9:.]{12} >        52 00 00 08 ' "$TRACE" || fail "the trace shows no request of block 0x000"
grep -qE '^[0-9:.]{12} <        57 ' "$TRACE" || fail "the trace shows no block read reply"
echo "read and write through rfc2217://: ok"

# --- a read through the raw TCP port ---
start_program --com1 "tcp://127.0.0.1:$RAW_PORT"
read_radio
e2e_wait "Done reading the radio data."
e2e_keys Space
e2e_wait "150.50000 151.62500"  # the edit written through RFC 2217 came back
quit_program
echo "read through tcp://: ok"

# The edit reached the radio: 150.50000 MHz as packed BCD of 10 Hz units, least significant first.
stop_ser2net "$TELNET_PID"
stop_ser2net "$RAW_PID"
stop_sim
[ "$(file_hex "$E2E_DIR/radio.bin" | cut -c33-40)" = 00000515 ] || fail "the radio does not hold the written channel"

# --- a port that refuses the connection (the raw server's, now closed) ---
start_program --com1 "rfc2217://127.0.0.1:$RAW_PORT"
read_radio
e2e_wait "Check connection. Retry or Cancel ?"
e2e_wait "rfc2217://127.0.0.1:$RAW_PORT: Connection refused"
e2e_keys c
e2e_wait "Enter:Select"
quit_program
echo "refused port: ok"

# --- ser2net cannot open its device (the cable is not plugged in on the bench PC) ---
start_ser2net nocable "telnet(rfc2217),tcp" /dev/zep71r-no-such-cable
start_program --com1 "rfc2217://127.0.0.1:$S2N_PORT"
read_radio
e2e_wait "Check connection. Retry or Cancel ?"
e2e_wait "the server hung up: Device open failure"  # ser2net's words, the end of a long reason
e2e_keys c
e2e_wait "Enter:Select"
quit_program
stop_ser2net "$S2N_PID"
echo "server without its device: ok"

# --- ser2net stops in the middle of a read ---
start_sim
start_ser2net telnet "telnet(rfc2217),tcp"
start_program --com1 "rfc2217://127.0.0.1:$S2N_PORT"
read_radio
e2e_wait "Now Data Reading."
stop_ser2net "$S2N_PID"
e2e_wait "Check connection. Retry or Cancel ?"
e2e_wait "rfc2217://127.0.0.1:$S2N_PORT: the server closed the connection"
e2e_keys c
e2e_wait "Enter:Select"
quit_program
stop_sim
echo "server stopped mid-read: ok"
