#!/usr/bin/env bash
# What the verbs write to: a character device node (made with mknod in the test's directory; a
# FIFO where mknod is refused), a FIFO and a directory given as read -o, export -o and import -o
# are refused with exit code 5 and left exactly as they were, also the radio's own device given
# as -o with a data file as --port; "-" is standard output for one radio's read (its summary
# line then on standard error), for export and for import, and a fleet refuses it; --log and
# --trace are appended to, so --log /dev/stdout works, and only a directory is refused there.
set -euo pipefail
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
E2E_NAME=verboutputs
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
cd "$E2E_DIR"

# The node's type, device number and inode, to see that nothing replaced it.
node_id() { stat -c '%F %t:%T %i' "$1"; }

start_sim --verbose
run_verb 0 read --port "$PTY" -o RADIO.DAT
run_verb 0 export RADIO.DAT -o radio.csv

if mknod node c 1 3 2>/dev/null; then
  NODE_KIND="a character device"
else
  echo "mknod is refused here: a FIFO stands for the device node"
  mkfifo node
  NODE_KIND="a FIFO"
fi
mkfifo fifo
mkdir directory
heard=$(wc -l <"$SIM_OUT")
for target in node fifo "$PTY"; do
  before=$(node_id "$target")
  run_verb 5 read --port "$PTY" -o "$target"
  expect_err "zep71r read: $target: not a regular file"
  run_verb 5 read --port RADIO.DAT -o "$target"  # --port and -o swapped
  run_verb 5 export RADIO.DAT -o "$target"
  expect_err "zep71r export: $target: not a regular file"
  run_verb 5 import radio.csv -o "$target" --model RV-4470
  expect_err "zep71r import: $target: not a regular file"
  [ "$(node_id "$target")" = "$before" ] || fail "$target was replaced: $(node_id "$target")"
done
[ "$(wc -l <"$SIM_OUT")" = "$heard" ] || fail "a refused read touched the radio"
run_verb 5 export RADIO.DAT -o directory
expect_err "zep71r export: directory: Is a directory"
run_verb 5 import radio.csv -o directory --model RV-4470
[ -z "$(ls directory)" ] || fail "something was written into the directory: $(ls directory)"
run_verb 0 read --port "$PTY" -o directory  # one radio's read into a directory: a new 8.3 name
[[ "$(ls directory)" =~ ^[0-9]{8}\.DAT$ ]] || fail "no new 8.3 file in the directory: $(ls directory)"
echo "$NODE_KIND, a FIFO, the radio's device and a directory as the output: ok"

# --- "-": standard output ---
run_verb 0 read --port "$PTY" -o -
[ "$(head -c 6 out)" = ZEP71R ] && [ "$(wc -c <out)" = 1074 ] || fail "read -o - wrote no data file to stdout"
cmp -s out RADIO.DAT || fail "read -o - is not the radio's data file"
expect_err "$PTY	RV-4470	done	"
run_verb 2 read --port "$PTY" --port node -o -
expect_err "with several ports, -o names a directory"
run_verb 0 export RADIO.DAT -o -
cmp -s out radio.csv || fail "export -o - is not the channel list"
run_verb 0 import radio.csv -o - --base RADIO.DAT
cmp -s out RADIO.DAT || fail "import -o - is not the data file"
[ ! -e ./- ] || fail "a file named - was made"
echo "- as standard output: ok"

# --- --log and --trace are appended to; only a directory is refused ---
"$PROGRAM" read --port "$PTY" -o LOGGED.DAT --log /dev/stdout </dev/null 2>err | cat >piped
grep '^{' piped >piped.json
json_has piped.json '.verb == "read" and .port == $port and .model == "RV-4470" and .result == "done" and
  .output == "LOGGED.DAT"' --arg port "$PTY" || fail "no log line on standard output: $(cat piped)"
grep -qF "$PTY	RV-4470	done	" piped || fail "no summary line: $(cat piped)"
run_verb 2 read --port "$PTY" -o LOGGED.DAT --log directory
expect_err "cannot open the audit log directory"
run_verb 2 read --port "$PTY" -o LOGGED.DAT --trace directory
expect_err "cannot open the trace file directory"
stop_sim
echo "--log and --trace: ok"
