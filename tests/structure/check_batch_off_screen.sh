#!/usr/bin/env bash
# Holds the command-line verbs off the screen: their files, and every header those reach, include
# nothing of the layers that draw or read keys (screen, menu, editors, setup, print_help) nor the
# File commands' dialogs (files/load_save, files/file_commands).
#
#   check_batch_off_screen.sh ROOT
#
# The verbs' files are every app/verb* (the dispatcher, its options and files, each verb's entry)
# and the modules listed below, among them the radio stack the verbs talk to a radio through (the
# link, the protocol, the model check's judgement, the block loops); a fault is printed as
# "FILE: reaches HEADER (through ...)".
set -u
root=${1:?usage: check_batch_off_screen.sh ROOT}
src="$root/src"
[ -d "$src" ] || { echo "no $src"; exit 1; }

VERB_FILES="$(cd "$src" 2>/dev/null && ls app/verb*.h app/verb*.cpp 2>/dev/null | sed 's/\.[a-z]*$//' | sort -u)
  app/exit_codes app/radio_session app/fleet app/station app/station_port app/station_display app/timer_tick
  app/progress_display app/image_text app/audit_log
  radio/radio_link radio/serial_link radio/protocol radio/model_check radio/block_transfer files/data_file files/channel_csv files/config_text
  files/config_fields files/config_yaml platform/batch_console
  platform/port_scan core/sha256"
FORBIDDEN='^(screen|menu|editors|setup|print_help)/|^files/(load_save|file_commands)\.h$'

faults=0
# Follow the includes of a file through the headers of src/; print "HEADER CHAIN" for each reached.
reach() {
  local file=$1 chain=$2 header
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src/$file"); do
    case " $seen " in *" $header "*) continue ;; esac
    seen="$seen $header"
    echo "$header $chain"
    [ -f "$src/$header" ] && reach "$header" "$chain>$header"
  done
}
files=0
for base in $VERB_FILES; do
  for file in "$base.h" "$base.cpp"; do
    [ -f "$src/$file" ] || continue
    files=$((files + 1))
    seen=""
    while read -r header chain; do
      if echo "$header" | grep -qE "$FORBIDDEN"; then
        echo "src/$file: reaches $header (through $chain)"
        faults=$((faults + 1))
      fi
    done < <(reach "$file" "$file")
  done
done
if [ "$files" -eq 0 ]; then
  echo "none of the verbs' files is there"
  exit 1
fi
if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) put the verbs on the screen"
  exit 1
fi
echo "the verbs stay off the screen: $files files"
