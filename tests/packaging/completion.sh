#!/usr/bin/env bash
# The bash completion: it loads in a bash without the bash-completion package and without a
# complaint, registers itself for zep71r, and completes verbs, options, data files, channel
# lists and configuration texts, serial devices and the network forms of a port, and the model names; the options it
# offers are those the built program's --help and each verb's --help name.
set -euo pipefail
PROGRAM="$1"
SCRIPT="$(cd "$(dirname "$0")/../../packaging" && pwd)/zep71r.bash-completion"
dir=$(mktemp -d /tmp/zep71r-completion-XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$dir/work/sub" "$dir/dev/serial/by-id"
touch "$dir/work/RADIO1.DAT" "$dir/work/old.dat" "$dir/work/list.csv" "$dir/work/notes.txt" "$dir/work/fleet.yaml"
touch "$dir/dev/ttyUSB0" "$dir/dev/ttyS0" "$dir/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0"

errors=$(bash --norc --noprofile -c "source '$SCRIPT'" 2>&1) || fail "the script does not load: $errors"
[ -z "$errors" ] || fail "loading the script said: $errors"

# What completing the line gives, one candidate a line, sorted.
complete_line() {
  ZEP71R_COMPLETION_DEV="$dir/dev" bash --norc --noprofile -c '
    source "$1"
    complete -p zep71r >/dev/null || exit 3
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    _zep71r zep71r "" ""
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$SCRIPT" "$1"
}

check() {
  local line=$1 expected=$2 got
  got=$(cd "$dir/work" && complete_line "$line" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "\"$line\" completes to \"$got\", not \"$expected\""
}

check "zep71r ex" "export"
check "zep71r " "build diff dump export identify import info models ports read station verify write"
check "zep71r --com" "--com1 --com2"
check "zep71r --se" "--settings"
check "zep71r export " "RADIO1.DAT old.dat sub"
check "zep71r export R" "RADIO1.DAT"
check "zep71r import " "list.csv sub"
check "zep71r import list.csv -o " "RADIO1.DAT old.dat sub"
check "zep71r export RADIO1.DAT -o " "list.csv sub"
check "zep71r import list.csv --mo" "--model"
check "zep71r import list.csv --model RV-88" "RV-8810 RV-8810A RV-8860Z RV-8870"
check "zep71r write RADIO1.DAT --" "--backup --force --help --json --log --port --trace --verify"
check "zep71r write " "RADIO1.DAT fleet.yaml old.dat sub"
check "zep71r station " "RADIO1.DAT fleet.yaml old.dat sub"
check "zep71r station RADIO1.DAT --count " ""
check "zep71r station RADIO1.DAT --port $dir/dev/ttyS0 --port rf" "rfc2217://"
check "zep71r build " "fleet.yaml sub"
check "zep71r build fleet.yaml --base " "RADIO1.DAT fleet.yaml old.dat sub"
check "zep71r dump RADIO1.DAT -o " "fleet.yaml sub"
check "zep71r --com1 " "$dir/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0 $dir/dev/ttyS0 $dir/dev/ttyUSB0 rfc2217:// tcp://"
check "zep71r --com1 $dir/dev/ttyU" "$dir/dev/ttyUSB0"
check "zep71r write RADIO1.DAT --port rf" "rfc2217://"
check "zep71r --com2 tcp:" "//"
check "zep71r --com1=tc" "tcp://"
check "zep71r verify RADIO1.DAT --f" "--force"
check "zep71r read --port $dir/dev/ttyS0 -o " "RADIO1.DAT old.dat sub"
check "zep71r write RADIO1.DAT --backup " "sub"
check "zep71r write RADIO1.DAT --port $dir/dev/ttyS0 --port rf" "rfc2217://"
check "zep71r read --port=tc" "tcp://"

# The options of the program and of each verb, as the built program names them.
options_of() { grep -oE -- '(^| |\()--?[a-z]([a-z0-9-]*[a-z0-9])?' | tr -d ' (' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
check "zep71r -" "$("$PROGRAM" --help | sed '/^Verbs/,$d' | grep -E '^  --' | options_of)"
for verb in $("$PROGRAM" --help | sed -n 's/^  zep71r \([a-z]*\) .*/\1/p'); do
  check "zep71r $verb -" "$("$PROGRAM" "$verb" --help | options_of)"
done
echo "bash completion: ok"
