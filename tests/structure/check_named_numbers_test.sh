#!/usr/bin/env bash
# The named-number checker on one-line sources: each bare screen mode, help topic or screen buffer
# number is found, and the named forms, other numbers, comments and strings pass.
#
#   check_named_numbers_test.sh CHECKER
set -u
checker=${1:?usage: check_named_numbers_test.sh CHECKER}
. "$(dirname "$0")/checker_test_lib.sh"

# The declarations the checker learns the buffer-taking functions from.
make_tree() {
  local t=$1
  mkdir -p "$t/src/screen" "$t/src/editors"
  cat >"$t/src/screen/api.h" <<'EOF'
#pragma once
void saveScreen(int16_t buffer);
void copyScreen(int16_t buffer, int16_t source);
void putText(int16_t buffer, int16_t column, int16_t row, const char* text);
int16_t askChoice(int16_t buffer, uint8_t attribute, const char* line1, const char* line2, int16_t choice);
struct HotKeyActions {
  void (*printData)(int16_t buffer, int16_t kind);
};
void drawModeBox(int16_t selection);
EOF
  printf 'constexpr int16_t TABLE_BUFFER = 10;\n' >"$t/src/screen/buffer_numbers.h"
  printf 'enum ScreenMode : int16_t { MODE_GENERAL = 10 };\n' >"$t/src/screen/screen_modes.h"
}

count=0
# Each case: a line of code, the expected exit code and the text the output must hold.
run_case() {
  local line=$1 expected=$2 text=$3
  local t="$work/case$((++count))"
  make_tree "$t"
  printf 'void f() {\n  %s\n}\n' "$line" >"$t/src/editors/screen.cpp"
  expect_checker "$line" "$t" "$expected" "$text"
}

bare_mode="a bare screen mode or help topic"
bare_buffer="a bare screen buffer number"
outside="a screen buffer numbered outside its list"
clean="no bare screen mode"

run_case 'screenMode = 132;' 1 "$bare_mode"
run_case 'if (screenMode == 13) return;' 1 "$bare_mode"
run_case 'if (x && helpTopic != 1000) return;' 1 "$bare_mode"
run_case 'helpTopic = static_cast<int16_t>(43 + role);' 1 "$bare_mode"
run_case 'screenMode = selection == 0 ? 1410 : MODE_GENERAL;' 1 "$bare_mode"
run_case 'saveScreen(7);' 1 "$bare_buffer"
run_case 'putText(0, 22, 5, "TITLE");' 1 "$bare_buffer"
run_case 'copyScreen(buffer, 0);' 1 "$bare_buffer"
run_case 'int16_t answer = askChoice(71, a, "Return to Dos !", "", 1);' 1 "$bare_buffer"
run_case 'hotKeyActions.printData(93, kind);' 1 "$bare_buffer"
run_case 'static const int16_t ENTRY_BUFFER = 30;' 1 "$outside"
run_case 'const int16_t b = 5;' 1 "$outside"

run_case 'screenMode = MODE_GENERAL;' 0 "$clean"
run_case 'screenMode = selection == 0 ? MODE_GENERAL : MODE_GENERAL;' 0 "$clean"
run_case 'if (screenMode == MODE_GENERAL || screenMode == MODE_GENERAL) return 0;' 0 "$clean"
run_case 'saveScreen(TABLE_BUFFER); putText(TABLE_BUFFER, 22, 5, "7");' 0 "$clean"
run_case 'drawModeBox(0);' 0 "$clean"
run_case 'for (int b = 0x01; b < 0x20; ++b) {}' 0 "$clean"
run_case '// saveScreen(7); screenMode = 132;' 0 "$clean"
run_case 'const char* text = "screenMode = 132; saveScreen(7)";' 0 "$clean"

end_checker_test
