#!/usr/bin/env bash
# The program's modules, from outside: the binary needs neither SDL2 nor yaml-cpp; the terminal
# program and the verbs that read no configuration text load no module and neither library; dump
# and build load the YAML reader's module (and yaml-cpp) alone, --window the window's; a module
# that is missing, or whose SDL2 is broken, is said so, and --window then ends with exit code 8.
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
FIXTURE="$(cd "$(dirname "$0")/../fixtures" && pwd)/channels.csv"
E2E_NAME=modules
. "$(dirname "$0")/e2e_lib.sh"
need_radiosim
export HOME="$E2E_DIR" XDG_DATA_HOME="$E2E_DIR/data"
cd "$E2E_DIR"

needed=$(readelf -d "$PROGRAM" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
case "$needed" in
  *SDL* | *X11* | *yaml*) fail "the program itself needs a library of a module: $needed" ;;
esac
echo "the program needs $needed: ok"

# The window module holds no copy of the program's platform: no video page, console, key timeline,
# clock or fatal-signal state of its own (it reaches the program's through its table).
if [ -f "$BUILD_DIR/zep71r-window.so" ]; then
  own=$(nm -C "$BUILD_DIR/zep71r-window.so" | grep -E ' [TtDdBbRr] (videoPage|videoCursor|consoleOps|consoleDocumentName|pushInputEvent|decodeInputBytes|clockMillis|installFatalSignalHandlers|serviceFatalSignal|fatalSignalPending|commandInterpreterHook)\b' || true)
  [ -z "$own" ] || fail "the window module has a copy of the program's platform: $own"
  echo "the window module holds none of the program's platform: ok"
fi

# The shared objects that a command's processes loaded (the dynamic loader's own account), one a line.
loaded() {
  rm -f "$E2E_DIR"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$E2E_DIR/ld" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" || true
  cat "$E2E_DIR"/ld.* | sed -n 's/.*file=\([^ ]*\) \[[0-9]*\];  generating link map.*/\1/p' | sort -u
}
# The command loads none of the modules and none of their libraries.
loads_nothing_more() {
  local objects
  objects=$(loaded "$@")
  [ -n "$objects" ] || fail "no account of the libraries of $*"
  if echo "$objects" | grep -E 'SDL|X11|yaml|zep71r-window|zep71r-yaml'; then fail "$* loaded the above"; fi
}

"$PROGRAM" import "$FIXTURE" -o LIST.DAT --model RV-4470 2>/dev/null || fail "import"
"$PROGRAM" dump LIST.DAT -o list.yaml || fail "dump"
start_sim
for command in "--version" "--help" "info LIST.DAT" "export LIST.DAT" "diff LIST.DAT LIST.DAT" "ports" \
  "import $FIXTURE -o AGAIN.DAT --model RV-4470" "read --port $PTY -o READ.DAT" "verify LIST.DAT --port $PTY"; do
  # shellcheck disable=SC2086
  loads_nothing_more "$PROGRAM" $command
done
[ -f READ.DAT ] || fail "the read under the loader's account wrote no data file: $(cat "$E2E_DIR/err")"
stop_sim
echo "the verbs that read no configuration text load no module: ok"

for command in "dump LIST.DAT -o again.yaml" "build list.yaml -o BUILT.DAT" "info list.yaml"; do
  # shellcheck disable=SC2086
  objects=$(loaded "$PROGRAM" $command)
  echo "$objects" | grep -q '/zep71r-yaml\.so$' || fail "$command did not load the YAML module: $objects"
  echo "$objects" | grep -q 'libyaml-cpp' || fail "$command did not load yaml-cpp: $objects"
  if echo "$objects" | grep -E 'SDL|X11|zep71r-window'; then fail "$command loaded the above"; fi
done
cmp -s list.yaml again.yaml || fail "a second dump differs from the first"
cmp -s LIST.DAT BUILT.DAT || fail "build made other bytes than the data file dumped"
echo "dump, build and a verb given a text load the YAML module alone: ok"

# The terminal program, running: no module and none of their libraries in its memory.
e2e_start_main "'$PROGRAM' --quiet"
shell=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
pid=$(pgrep -P "$shell" -x zep71r || true)
[ -n "$pid" ] || fail "the program's process is not found"
if grep -E 'SDL|X11|yaml|zep71r-window|zep71r-yaml' "/proc/$pid/maps"; then fail "the terminal program has the above mapped"; fi
quit_program
echo "the terminal program maps no module: ok"

# --window loads the window module (where the build has one); here without a desktop, so it
# cannot open the window and says so.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" --window --quiet </dev/null >out 2>err || status=$?
[ "$status" = 8 ] || fail "--window without a desktop ended with $status, not 8: $(cat err)"
if [ -f "$BUILD_DIR/zep71r-window.so" ]; then
  grep -q 'no window can be opened (--window needs a desktop)' err || fail "--window without a desktop: $(cat err)"
  objects=$(loaded env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" --window --quiet)
  echo "$objects" | grep -q '/zep71r-window\.so$' || fail "--window did not load the window module: $objects"
  echo "$objects" | grep -q 'libSDL2' || fail "--window did not load SDL2: $objects"

  # SDL2 that cannot be loaded: the module cannot be either, and --window says why.
  mkdir -p broken
  : >broken/libSDL2-2.0.so.0
  status=0
  LD_LIBRARY_PATH="$E2E_DIR/broken" "$PROGRAM" --window --quiet </dev/null >out 2>err || status=$?
  [ "$status" = 8 ] || fail "--window with a broken SDL2 ended with $status, not 8: $(cat err)"
  grep -q "zep71r-window.so cannot be loaded: .*libSDL2-2.0.so.0" err && grep -q 'needs SDL2, libsdl2-2.0-0' err ||
    fail "--window with a broken SDL2: $(cat err)"
  echo "--window loads the window module, and says why it cannot: ok"
else
  grep -q 'built without SDL2' err || fail "a build without the window module: $(cat err)"
  echo "--window in a build without SDL2 says so: ok"
fi

# The program alone, without its modules: the verbs that need none work; --window and the YAML
# reader's verbs name the module that is not installed and where it was looked for.
mkdir -p alone/bin
cp "$PROGRAM" alone/bin/zep71r
alone="$E2E_DIR/alone/bin/zep71r"
"$alone" info LIST.DAT | grep -q RV-4470 || fail "info without the modules"
status=0
"$alone" --window --quiet </dev/null >out 2>err || status=$?
[ "$status" = 8 ] || fail "--window without its module ended with $status, not 8: $(cat err)"
if [ -f "$BUILD_DIR/zep71r-window.so" ]; then
  grep -qF "zep71r-window.so is not installed (looked for $E2E_DIR/alone/bin/zep71r-window.so and $E2E_DIR/alone/lib/zep71r/modules/zep71r-window.so); install the package zep71r-window" err ||
    fail "--window without its module: $(cat err)"
fi
for command in "dump LIST.DAT -o alone.yaml" "build list.yaml -o ALONE.DAT"; do
  status=0
  # shellcheck disable=SC2086
  "$alone" $command >out 2>err || status=$?
  [ "$status" = 5 ] || fail "$command without the YAML module ended with $status, not 5: $(cat err)"
  grep -q 'the YAML reader cannot be loaded: zep71r-yaml.so is not installed' err || fail "$command without the YAML module: $(cat err)"
done
[ ! -e alone.yaml ] && [ ! -e ALONE.DAT ] || fail "a verb without the YAML module wrote its output"
echo "the program without its modules says which is missing: ok"
