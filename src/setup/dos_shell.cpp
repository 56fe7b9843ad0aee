// File -> Go to dos with its banner, and the exit question of File -> eXit and F3.
#include "setup/dos_shell.h"

#include "core/program_state.h"
#include "platform/shell.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/help_topics.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// A double-line box of characters only, with the given inner lines centred.
static void drawCharBox(int16_t buffer, int16_t left, int16_t right, int16_t top, const char* const* lines,
                        int16_t count) {
  const int16_t width = static_cast<int16_t>(right - left + 1);
  putFrameLine(buffer, left, top, width, FRAME_TOP);
  for (int16_t i = 0; i < count; ++i) {
    putFrameLine(buffer, left, static_cast<int16_t>(top + 1 + i), width, FRAME_SIDE);
    char line[80];
    // The inner width must stay below 80, as centerText writes one byte more than it. The side
    // line is drawn before the text because it blanks the inside.
    centerText(lines[i], line, static_cast<int16_t>(width - 2));
    putText(buffer, static_cast<int16_t>(left + 1), static_cast<int16_t>(top + 1 + i), line);
  }
  putFrameLine(buffer, left, static_cast<int16_t>(top + 1 + count), width, FRAME_BOTTOM);
}

void drawShellBanner(int16_t buffer) {
  static const char* const lines[3] = {"", "Type EXIT to return to QMX", ""};
  drawCharBox(buffer, 20, 57, 0, lines, 3);
}

void shellToDos() {
  saveScreen(SHELL_BUFFER);
  fillChars(SHELL_BUFFER, 0);
  fillAttrs(SHELL_BUFFER, 0x07);
  drawShellBanner(SHELL_BUFFER);
  restoreScreen(SHELL_BUFFER);
  setCursorPos(0, 5);
  restoreCursorShape();
  int result = runCommandInterpreter();
  if (result != 0) {
    beep(2);
    static const char* const lines[9] = {"Error!!",
                                         "",
                                         "Can not go to DOS.",
                                         "",
                                         "Not enough memory.",
                                         "or",
                                         "Can not found 'command.com'.",
                                         "",
                                         "Press any key."};
    saveScreen(SHELL_BUFFER);
    drawCharBox(SHELL_BUFFER, 10, 63, 0, lines, 9);
    restoreScreen(SHELL_BUFFER);
    readKeyDirect();  // one key straight from the keyboard: no decoding, no hot keys
  }
  hideCursor();
}

int16_t confirmExit() {
  exitRequested = 0;
  screenMode = MODE_GENERAL;
  helpTopic = HELP_EXIT;
  int16_t answer = askChoice(EXIT_QUESTION_BUFFER, roleAttr[WINDOWS], "Return to Dos !", "", 1);
  // A close of the console while the question is shown ended the program meanwhile, as Ok does.
  exitRequested = (answer == 1 || exitRequested) ? 1 : 0;
  // Alt leaves the dialog with the Esc code too; the key that really ended it decides here.
  lastKey = (answer == 1 || dialogEndKey == KEY_ESC) ? KEY_ESC : KEY_HANDLED;
  return answer;
}

void confirmExitCommand() {
  // A second call while a hot key's work is under way returns at once, so the question cannot be
  // opened inside itself.
  if (hotKeyBusy) return;
  hotKeyBusy = 1;
  activeHotKey = HOT_KEY_EXIT;
  confirmExit();
  activeHotKey = HOT_KEY_NONE;
  hotKeyBusy = 0;
}
