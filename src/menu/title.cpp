// The title screen of start-up and the Help menu's About box.
#include "menu/title.h"

#include <cstring>
#include <string>

#include "core/version.h"
#include "menu/menus.h"
#include "platform/console.h"
#include "screen/buffer_numbers.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

// Where the keyboard cannot report Alt pressed and released on its own, F12 stands for it: the
// title screen says so on its free row 22.
const char LONE_ALT_SUBSTITUTE_NOTE[] = "F12 = Alt  (this terminal cannot report the Alt key alone)";

static constexpr int16_t NOTE_ROW = 22;
static bool noteDrawnFor = true;  // the consoleReportsLoneModifiers that row 22 was drawn for

// Row 22 inside the frame: the note where no lone Alt can be reported, else blank.
static void putLoneAltNote() {
  noteDrawnFor = consoleReportsLoneModifiers;
  putText(MAIN_SCREEN_BUFFER, 1, NOTE_ROW, std::string(SCREEN_COLUMNS - 2, ' ').c_str());
  if (consoleReportsLoneModifiers) return;
  int16_t column =
      static_cast<int16_t>((SCREEN_COLUMNS - static_cast<int>(std::strlen(LONE_ALT_SUBSTITUTE_NOTE))) / 2);
  putText(MAIN_SCREEN_BUFFER, column, NOTE_ROW, LONE_ALT_SUBSTITUTE_NOTE);
}

// A line of a template with a value copied over it from `at`, cut right after the value.
static void overlay(char* out, const char* templ, int at, const char* value, int maxValue) {
  std::strcpy(out, templ);
  int n = static_cast<int>(std::strlen(value));
  if (n > maxValue) n = maxValue;
  std::memcpy(out + at, value, static_cast<size_t>(n));
  out[at + n] = '\0';
}

void showTitleScreen() {
  char versionLine[40];
  char releaseLine[40];
  overlay(versionLine, "       VERSION              ", 18, versionText, 10);
  overlay(releaseLine, "       RELEASE                ", 18, releaseText, 11);
  saveScreen(MAIN_SCREEN_BUFFER);
  fillAttrs(MAIN_SCREEN_BUFFER, roleAttr[DISPLAY_BACK]);
  drawFullFrame(MAIN_SCREEN_BUFFER, 0, 24);
  putText(MAIN_SCREEN_BUFFER, 22, 5, "ZEP-71R RADIO PROGRAMMING SOFTWARE");
  putText(MAIN_SCREEN_BUFFER, 6, 7, "FOR RV-4410/4470/4410(A)/4460Z/8810/8870/8810(A)/8860Z SERIES RADIO");
  putText(MAIN_SCREEN_BUFFER, 22, 11, versionLine);
  putText(MAIN_SCREEN_BUFFER, 22, 12, releaseLine);
  putText(MAIN_SCREEN_BUFFER, 22, 15, MAKER_NOTICE[0]);
  putText(MAIN_SCREEN_BUFFER, 22, 16, MAKER_NOTICE[1]);
  putText(MAIN_SCREEN_BUFFER, 22, 20, "      Press any key to start.");
  putLoneAltNote();
  restoreScreen(MAIN_SCREEN_BUFFER);
}

// A change of what the console reports (the terminal's answer came, or the wait for it ended)
// redraws row 22 alone.
static void followLoneModifierReports() {
  if (consoleReportsLoneModifiers == noteDrawnFor) return;
  saveScreen(MAIN_SCREEN_BUFFER);
  putLoneAltNote();
  restoreScreen(MAIN_SCREEN_BUFFER);
}

void waitOnTitleScreen() {
  waitAnyKeyWith(followLoneModifierReports);
}

// One line of the maker's notice, centred between the About box's frame sides.
static void noticeLine(char* out, const char* text) {
  char inner[39];
  centerText(text, inner, 38);
  std::memset(out, ' ', 40);
  out[0] = '\xBA';
  out[39] = '\xBA';
  std::memcpy(out + 1, inner, std::strlen(inner));
  out[40] = '\0';
}

void showAboutBox() {
  const int16_t b = MESSAGE_BOX_BUFFER;
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(b);
  putFrameLineAttr(b, 20, 8, a, 40, FRAME_TOP);
  putFrameLineAttr(b, 20, 9, a, 40, FRAME_SIDE);
  char line[48];
  overlay(line, "\xBA        ZEP-71R  VERSION              \xBA", 26, versionText, 6);
  putTextAttr(b, 20, 9, a, line);
  noticeLine(line, MAKER_NOTICE[0]);
  putTextAttr(b, 20, 10, a, line);
  noticeLine(line, MAKER_NOTICE[1]);
  putTextAttr(b, 20, 11, a, line);
  putTextAttr(b, 20, 12, a, "\xBA            Press any key             \xBA");
  putFrameLineAttr(b, 20, 13, a, 40, FRAME_BOTTOM);
  drawShadow(b, 20, 8, 40, 6);
  showKeyHints(b, "", "");
  restoreScreen(b);
  waitAnyKey();
  lastKey = KEY_ESC;
}

void registerTitleCommands() {
  menuCommands[CMD_ABOUT] = showAboutBox;
}
