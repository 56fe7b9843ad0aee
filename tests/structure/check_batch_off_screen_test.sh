#!/usr/bin/env bash
# The off-screen checker on small trees: verbs whose includes stay off the screen pass; a verb
# that includes a dialog, directly or through a header of another layer, fails with the chain,
# also a verb's file the checker does not name (every app/verb* is a verb's); so does a screen
# header in the radio stack the verbs run on (the link, the protocol), even where no verb's file
# includes the file that includes it.
#
#   check_batch_off_screen_test.sh CHECKER
set -u
checker=${1:?usage: check_batch_off_screen_test.sh CHECKER}
. "$(dirname "$0")/checker_test_lib.sh"

make_tree() {
  mkdir -p "$1/src/app" "$1/src/radio" "$1/src/screen" "$1/src/core"
  printf '#pragma once\n' >"$1/src/screen/dialogs.h"
  printf '#pragma once\n' >"$1/src/core/radio_image.h"
  printf '#pragma once\n#include "core/radio_image.h"\n' >"$1/src/radio/protocol.h"
  printf '#include "radio/protocol.h"\n#include "core/radio_image.h"\n' >"$1/src/radio/protocol.cpp"
  printf '#pragma once\n' >"$1/src/radio/serial_link.h"
  printf '#include "radio/serial_link.h"\n' >"$1/src/radio/serial_link.cpp"
  printf '#pragma once\n' >"$1/src/app/verbs.h"
  printf '#include "app/verbs.h"\n#include "radio/protocol.h"\n#include <cstdio>\n' >"$1/src/app/verbs.cpp"
}

# The checker on the tree $work/NAME: expect NAME STATUS TEXT.
expect() { expect_checker "$1" "$work/$1" "$2" "$3"; }

make_tree "$work/good"
expect good 0 "the verbs stay off the screen: 6 files"

make_tree "$work/direct"
printf '#include "screen/dialogs.h"\n' >>"$work/direct/src/app/verbs.cpp"
expect direct 1 "src/app/verbs.cpp: reaches screen/dialogs.h (through app/verbs.cpp)"

make_tree "$work/through"
printf '#include "screen/dialogs.h"\n' >>"$work/through/src/radio/protocol.h"
expect through 1 "src/app/verbs.cpp: reaches screen/dialogs.h (through app/verbs.cpp>radio/protocol.h)"

make_tree "$work/newverb"
printf '#pragma once\n#include "screen/dialogs.h"\n' >"$work/newverb/src/app/verb_export.h"
expect newverb 1 "src/app/verb_export.h: reaches screen/dialogs.h (through app/verb_export.h)"

make_tree "$work/protocol"
printf '#include "screen/dialogs.h"\n' >>"$work/protocol/src/radio/protocol.cpp"
expect protocol 1 "src/radio/protocol.cpp: reaches screen/dialogs.h (through radio/protocol.cpp)"

make_tree "$work/link"
printf '#pragma once\n' >"$work/link/src/screen/speaker_cursor.h"
printf '#include "screen/speaker_cursor.h"\n' >>"$work/link/src/radio/serial_link.cpp"
expect link 1 "src/radio/serial_link.cpp: reaches screen/speaker_cursor.h (through radio/serial_link.cpp)"

mkdir -p "$work/empty/src"
expect empty 1 "none of the verbs' files is there"

end_checker_test
