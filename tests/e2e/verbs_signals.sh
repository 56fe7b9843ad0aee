#!/usr/bin/env bash
# The radio verbs and the signals that end a terminal session, against zep71r-radiosim --verbose
# (every frame it hears is a line of its output, so the blocks are counted): SIGHUP to the parent
# during a write lets the write finish before the parent ends by it (129), with no child left;
# a parent killed (SIGKILL) lets its child finish a write but stop a read at the next frame, each
# logged; SIGHUP to the whole group and SIGQUIT stop a read (129, 131); Ctrl+Z in a job-control
# shell waits until the write is done and the summary printed; and a terminal closed under a write leaves the radio
# written, the port as it was and the log line done. Every port keeps its settings.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=verbsignals
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
cd "$E2E_DIR"
ulimit -c 0  # SIGQUIT's default action writes no core file here

frames() { grep -c "^$1 " "$SIM_OUT" || true; }
at_least() { [ "$(frames "$1")" -ge "$2" ]; }
logged() { grep -qF "\"port\":\"$PTY\"" "$1" 2>/dev/null; }
state_of() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo gone; }
gone() { [ "$(state_of "$1")" = gone ] || [ "$(state_of "$1")" = Z ]; }

start_sim --erased --verbose
stty -F "$PTY" 4800
run_verb 0 read --port "$PTY" -o RADIO.DAT
stop_sim

# Starts the verb in a session of its own; sets VERB (the parent) once the sim has heard $2 $1 frames.
start_verb() {
  local frame=$1 count=$2
  shift 2
  setsid "$PROGRAM" "$@" >verb.out 2>verb.err </dev/null &
  VERB=$!
  E2E_PIDS="$E2E_PIDS $VERB"
  e2e_until "the verb did not get going: $(cat verb.err)" at_least "$frame" "$count"
  CHILD=$(pgrep -P "$VERB") || fail "the verb has no child for its port"
}
verb_status() {
  VERB_STATUS=0
  wait "$VERB" || VERB_STATUS=$?
}
settings_back() { [ "$(stty -F "$PTY" speed)" = 4800 ] || fail "the port did not get its settings back"; }

# --- SIGHUP to the parent alone during a write: the write is finished, then the parent ends ---
start_sim --write-delay 30 --verbose
stty -F "$PTY" 4800
start_verb W 5 write RADIO.DAT --port "$PTY" --log hup.log
kill -HUP "$VERB"
verb_status
[ "$VERB_STATUS" -eq 129 ] || fail "the verb ended with $VERB_STATUS, not 129: $(cat verb.err)"
gone "$CHILD" || fail "the parent ended before its child: $(cat /proc/"$CHILD"/cmdline | tr '\0' ' ')"
[ "$(frames W)" -eq 123 ] || fail "the radio heard $(frames W) of 123 blocks"
grep -qF '"result":"done","exit":0,"bytes":984,"blocks":123' hup.log || fail "no done line: $(cat hup.log)"
grep -qF "$PTY	RV-4470	done	" verb.out || fail "no summary line: $(cat verb.out)"
settings_back
stop_sim
echo "SIGHUP to the parent during a write: ok"

# --- the parent killed during a write: the child learns it and finishes the write ---
start_sim --write-delay 30 --verbose
stty -F "$PTY" 4800
start_verb W 5 write RADIO.DAT --port "$PTY" --log kill-write.log
kill -KILL "$VERB"
e2e_until "the child wrote no log line" logged kill-write.log
[ "$(frames W)" -eq 123 ] || fail "the radio heard $(frames W) of 123 blocks"
grep -qF '"result":"done","exit":0,"bytes":984,"blocks":123' kill-write.log || fail "$(cat kill-write.log)"
e2e_until "the child did not end" gone "$CHILD"
settings_back
stop_sim
echo "the parent killed during a write: ok"

# --- the parent killed during a read: the child stops at the next frame ---
start_sim --verbose
stty -F "$PTY" 4800
start_verb R 5 read --port "$PTY" -o KILLED.DAT --log kill-read.log
kill -KILL "$VERB"
e2e_until "the child wrote no log line" logged kill-read.log
[ "$(frames R)" -lt 128 ] || fail "the child read all 128 blocks after its parent was gone"
grep -qF '"result":"interrupted"' kill-read.log || fail "$(cat kill-read.log)"
grep -qF 'hung up (the terminal closed or the parent ended) during the read after' kill-read.log ||
  fail "$(cat kill-read.log)"
[ ! -e KILLED.DAT ] || fail "a stopped read left its file"
e2e_until "the child did not end" gone "$CHILD"
settings_back
stop_sim
echo "the parent killed during a read: ok"

# --- SIGHUP to the whole group, and SIGQUIT, during a read: stopped at the next frame ---
for sig in HUP QUIT; do
  start_sim --verbose
  stty -F "$PTY" 4800
  start_verb R 5 read --port "$PTY" -o "$sig.DAT" --log "$sig.log"
  if [ $sig = HUP ]; then kill -HUP -- -"$VERB"; else kill -QUIT "$VERB"; fi
  verb_status
  expected=$((128 + $(kill -l $sig)))
  [ "$VERB_STATUS" -eq $expected ] || fail "SIG$sig: the verb ended with $VERB_STATUS, not $expected"
  [ "$(frames R)" -lt 128 ] || fail "SIG$sig: the read was not stopped"
  grep -qF "$PTY	RV-4470	interrupted	-	" verb.out || fail "SIG$sig: $(cat verb.out)"
  grep -qF '"result":"interrupted"' "$sig.log" || fail "SIG$sig: $(cat "$sig.log")"
  settings_back
  stop_sim
done
echo "SIGHUP to the group and SIGQUIT during a read: ok"

# --- Ctrl+Z in a job-control shell during a write: the work goes on, the stop comes after the summary ---
start_sim --write-delay 30 --verbose
stty -F "$PTY" 4800
e2e_start "bash -c 'set -m; \"$PROGRAM\" write RADIO.DAT --port \"$PTY\" >verb.out 2>verb.err; echo \"STOPPED \$?\"; fg >/dev/null; echo \"VERB ENDED \$?\"'"
e2e_until "the write did not get going" at_least W 5
e2e_keys C-z
e2e_wait "STOPPED 148"
[ "$(frames W)" -eq 123 ] || fail "the verb stopped with $(frames W) of 123 blocks written"
grep -qF "$PTY	RV-4470	done	" verb.out || fail "the summary was not printed before the stop: $(cat verb.out)"
e2e_wait "VERB ENDED 0"
tmux -L "$E2E_SOCKET" kill-session -t e2e
settings_back
stop_sim
echo "Ctrl+Z during a write: ok"

# --- the terminal closed during a write: the write is finished, the port and the log as they should be ---
start_sim --write-delay 30 --verbose
stty -F "$PTY" 4800
e2e_start "'$PROGRAM' write RADIO.DAT --port '$PTY' --log closed.log"
e2e_until "the write did not get going" at_least W 5
tmux -L "$E2E_SOCKET" kill-server
e2e_until "the verb wrote no log line after its terminal closed" logged closed.log
[ "$(frames W)" -eq 123 ] || fail "the radio heard $(frames W) of 123 blocks"
grep -qF '"result":"done","exit":0,"bytes":984,"blocks":123' closed.log || fail "$(cat closed.log)"
e2e_until "a process of the verb is still there" eval '! pgrep -f "write RADIO.DAT --port $PTY" >/dev/null'
settings_back
stop_sim
echo "the terminal closed during a write: ok"
