// The help viewer: the help file loaded once, the index windows, the topic pages and the long
// documents with their keys.
#include "print_help/help_viewer.h"

#include <cstdio>

#include "core/file_names.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "print_help/help_file.h"
#include "print_help/printout.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/hot_keys.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

// Runs the help as a loop that draws the current window, reads a key into lastKey and lets the
// index or topic handler act on it until one of them asks to leave. helpViewer carries the place
// and the scroll positions between handlers and drawing, and moves between windows also set
// screenMode and helpTopic, which are put back at the end. The long documents have a loop of their
// own that answers with the key that ended it. Each drawing step copies the screen into a numbered
// buffer, draws there and shows the result, so a frame must be drawn before its contents.
HelpViewer helpViewer = {{MODE_GENERAL_INDEX, HELP_INDEX, 0}, 0, 0, 0};

// Every text follows the up and down arrows (code page 437 0x18, 0x19).
static const char* const TOPIC_HINTS = "\x18\x19,Space,F2:Move  F1:Help Index  Alt:Abort  Esc:Main";
// No F1 is offered here because nothing lies above the General Index.
static const char* const ROOT_INDEX_HINTS = "\x18\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
static const char* const INDEX_HINTS =
    "\x18\x19,Space,F2:Move  Enter:Select  F1:Help Index  Alt:Abort  Esc:Main";
static const char* const MOVE_SHIFT_HINTS = "Space,F2:Move";
static const char* const LONG_ONE_SCREEN_HINTS = "\x18\x19:Move  F5:Print  Alt:Abort  Esc:Main";
static const char* const LONG_ONE_SCREEN_SHIFT_HINTS = "Space,F2:Select";
static const char* const LONG_FIRST_HINTS = "\x18\x19:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
static const char* const LONG_LAST_HINTS = "\x18\x19:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main";
static const char* const LONG_MIDDLE_HINTS =
    "\x18\x19:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";

static const char* const UP_MARK = "\x1E";    // the up-triangle of code page 437
static const char* const DOWN_MARK = "\x1F";  // the down-triangle
static const char* const NO_MARK = " ";

static bool isHelpKey(int16_t key) {
  return key == KEY_HANDLED || key == KEY_F1;  // F1 inside the help (the hot-key step has run)
}

// ---------------------------------------------------------------------------------------------
// Loading

int16_t loadHelpFile() {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(helpDirectory, helpFileName, path);
  const int16_t result = readHelpFile(path);
  if (result == HELP_FILE_DISK_ERROR) {
    errorDiskAccess(criticalError);
    // Cleared only after the message has used the code, so that the handled error is not found
    // again later.
    criticalError = 0;
    waitAnyKey();
  } else if (result == HELP_FILE_NOT_FOUND || result == HELP_FILE_EMPTY) {
    errorHelpFileNotFound();
    waitAnyKey();
  }
  return result;
}

// The help text in memory: loaded at the first use of a run; a failed load tries again next time.
static bool helpReady() {
  if (helpText.loaded) return true;
  // The screen is saved before the notice, so one restore removes both the notice and an error box
  // that loadHelpFile put over it.
  saveScreen(HELP_NOTICE_BACK_BUFFER);
  showNotice("Please wait for loading", "the Help file from disk.");
  const int16_t result = loadHelpFile();
  restoreScreen(HELP_NOTICE_BACK_BUFFER);  // the notice (and an error box) go again
  if (result != HELP_FILE_READ) return false;
  helpText.loaded = 1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The index and topic windows

static const HelpGroup& shownGroup() {
  // The group may be a screen mode without a row in the table. nearestHelpGroup then falls back to
  // a listed one, so the pointer is not null.
  const HelpGroup* g = findHelpGroup(nearestHelpGroup(helpViewer.place.group));
  return *g;
}

// The double-line window over a copy of the screen under the help, with a bar at barColumn.
static void drawHelpWindow(int16_t left, int16_t top, int16_t width, int16_t bottom, int16_t barColumn) {
  const int16_t b = HELP_BOX_BUFFER;
  const uint8_t a = roleAttr[HELP_WINDOW];
  saveScreen(b);
  // Starting from the screen under the help, not from the current one, removes the previous help
  // window, which may have been larger. HELP_BACK_BUFFER must be filled before this runs.
  copyScreen(b, HELP_BACK_BUFFER);
  drawBox(b, left, top, width, bottom, a);
  putTextAttr(b, barColumn, top, a, "\xCB");
  for (int16_t r = static_cast<int16_t>(top + 1); r < bottom; ++r) putTextAttr(b, barColumn, r, a, "\xBA");
  putTextAttr(b, barColumn, bottom, a, "\xCA");
  // drawBox takes the bottom row but drawShadow a height: rows 8 to 17 give 17 - 8 + 1 = 10.
  drawShadow(b, left, top, width, static_cast<int16_t>(bottom - top + 1));
}

void drawIndexBox() {
  // The window spans columns 22 to 59. The bar at 57 leaves 24 to 56 for the 33-column names and
  // 58 for the scroll marks, so these numbers must change together with those in drawIndexList.
  drawHelpWindow(22, 8, 38, 17, 57);
  putText(HELP_BOX_BUFFER, 24, 8, shownGroup().title);
  restoreScreen(HELP_BOX_BUFFER);
}

void drawIndexList(int16_t top, int16_t cursorRow) {
  const HelpGroup& g = shownGroup();
  const int16_t b = HELP_LIST_BUFFER;
  const uint8_t a = roleAttr[HELP_WINDOW];
  saveScreen(b);
  for (int16_t k = 0; k < HELP_INDEX_ROWS; ++k) {
    const int16_t entry = static_cast<int16_t>(top + k);
    const int16_t row = static_cast<int16_t>(9 + k);
    putTextWidth(b, 24, row, 33, entry >= 0 && entry < g.count ? g.entries[entry].name : "");
    setAttrRun(b, 24, row, k == cursorRow ? roleAttr[FEATURE_HIGHLIGHT] : a, 33);
  }
  putTextAttr(b, 58, 9, a, top > 0 ? UP_MARK : NO_MARK);
  // With twelve entries and eight rows the mark shows at top 0 (8 < 12) and disappears at top 4
  // (12 is not below 12).
  putTextAttr(b, 58, 16, a, top + HELP_INDEX_ROWS < g.count ? DOWN_MARK : NO_MARK);
  showKeyHints(b, g.number == MODE_GENERAL_INDEX ? ROOT_INDEX_HINTS : INDEX_HINTS, MOVE_SHIFT_HINTS);
  restoreScreen(b);
}

void drawTopicBox(const char* title) {
  drawHelpWindow(3, 8, 74, 15, 74);
  // The 40 title characters, four for the brackets and spaces and the NUL need 45 bytes; the array
  // has 48.
  char line[HELP_TITLE_LENGTH + 8];
  std::snprintf(line, sizeof line, "< %s >", title);
  putText(HELP_BOX_BUFFER, 5, 8, line);
  restoreScreen(HELP_BOX_BUFFER);
}

void drawTopicText(int16_t page, int32_t top) {
  const int16_t b = HELP_LIST_BUFFER;
  const uint8_t a = roleAttr[HELP_WINDOW];
  const int32_t lines = helpPageLines(page);
  saveScreen(b);
  for (int16_t k = 0; k < HELP_TOPIC_ROWS; ++k)
    putTextWidth(b, 4, static_cast<int16_t>(9 + k), 69, top + k < lines ? helpPageLine(page, top + k) : "");
  putTextAttr(b, 75, 9, a, top > 0 ? UP_MARK : NO_MARK);
  putTextAttr(b, 75, 14, a, top + HELP_TOPIC_ROWS < lines ? DOWN_MARK : NO_MARK);
  showKeyHints(b, TOPIC_HINTS, MOVE_SHIFT_HINTS);
  restoreScreen(b);
}

// The window of the viewer's place, drawn fresh; the index list starts at its top unless the
// selected entry lies beyond the eighth row.
static void showPlace(const HelpPlace& place) {
  helpViewer.place = place;
  screenMode = place.group;
  helpTopic = place.topic;
  helpViewer.top = 0;
  helpViewer.topicTop = 0;
  if (place.topic == HELP_INDEX) {
    const HelpGroup& g = shownGroup();
    // The last entries are brought into view: entry 9 of twelve with eight rows gives top 4 and
    // puts the cursor on row 5 of the list. An entry this high implies a longer list, so top stays
    // above 0.
    if (place.entry >= HELP_INDEX_ROWS) helpViewer.top = static_cast<int16_t>(g.count - HELP_INDEX_ROWS);
    drawIndexBox();
  } else {
    drawTopicBox(helpPageTitle(place.topic));
  }
}

// Works on a copy of the place and goes through showPlace only for F1 and Enter, returning the
// entry selected afterwards. Other keys, and F1 on the General Index, give the entry back with
// nothing redrawn.
int16_t navigateHelp(int16_t entry) {
  HelpPlace place = helpViewer.place;
  place.entry = entry;
  if (isHelpKey(lastKey)) {
    if (place.topic == HELP_INDEX && place.group == MODE_GENERAL_INDEX) return entry;
    place = climbHelp(place);
  } else if (lastKey == KEY_ENTER) {
    place = descendHelp(place);
  } else {
    return entry;
  }
  showPlace(place);
  return helpViewer.place.entry;
}

// One key in an index. False when the key leaves the help.
static bool indexKey() {
  const HelpGroup& g = shownGroup();
  // References into helpViewer: changes made here are what the next drawIndexList shows. The cases
  // keep entry within the window, from top to top + HELP_INDEX_ROWS - 1.
  int16_t& entry = helpViewer.place.entry;
  int16_t& top = helpViewer.top;
  switch (lastKey) {
    case KEY_UP:
    case KEY_SHIFT_F2:
      if (entry > 0) --entry;
      if (entry < top) top = entry;
      break;
    case KEY_DOWN:
    case KEY_F2:
      if (entry < g.count - 1) ++entry;
      // Scrolls just far enough to show the entry on the last row: with eight rows, entry 8 gives
      // top 1.
      if (entry > top + HELP_INDEX_ROWS - 1) top = static_cast<int16_t>(entry - (HELP_INDEX_ROWS - 1));
      break;
    case KEY_HOME:
      top = entry = 0;
      break;
    case KEY_END:
      entry = static_cast<int16_t>(g.count - 1);
      top = g.count < HELP_INDEX_ROWS ? 0 : static_cast<int16_t>(g.count - HELP_INDEX_ROWS);
      break;
    case KEY_ENTER:
      // These two pages open in the long viewer instead of the topic window. In this group their
      // entry index is also their page number, so entry is passed on as the page.
      if (g.number == MODE_HELP_MENU && (entry == HELP_GENERAL || entry == HELP_KEYBOARD)) {
        helpTopic = entry;
        const int16_t end = viewLongPage(entry);
        helpTopic = HELP_INDEX;
        // A key other than F1 ended the document, so the whole help closes and openHelp restores
        // the screen.
        if (end != KEY_F1) return false;
        break;  // F1 there comes back to this index
      }
      navigateHelp(entry);
      break;
    case KEY_ESC:
    case KEY_ALT:
      return false;
    default:
      if (isHelpKey(lastKey)) navigateHelp(entry);
      break;
  }
  return true;
}

// One key in a topic page. False when the key leaves the help.
static bool topicKey() {
  const int32_t lines = helpPageLines(helpViewer.place.topic);
  int32_t& top = helpViewer.topicTop;
  switch (lastKey) {
    case KEY_UP:
    case KEY_SHIFT_F2:
      if (top > 0) --top;
      break;
    case KEY_DOWN:
    case KEY_F2:
      // For a page shorter than the window the limit is negative, so it does not scroll.
      if (top < lines - HELP_TOPIC_ROWS) ++top;
      break;
    case KEY_HOME:
      top = 0;
      break;
    case KEY_END:
      top = lines < HELP_TOPIC_ROWS ? 0 : lines - HELP_TOPIC_ROWS;
      break;
    case KEY_ESC:
    case KEY_ALT:
      return false;
    default:
      if (isHelpKey(lastKey)) navigateHelp(helpViewer.place.entry);
      break;
  }
  return true;
}

// Must leave screenMode and helpTopic as it found them, though the viewer changes both while it
// runs. When the text cannot be loaded it returns before touching either.
void openHelp() {
  const int16_t savedMode = screenMode;
  const int16_t savedTopic = helpTopic;
  if (!helpReady()) return;
  HelpPlace place = openHelpPlace(screenMode, helpTopic);
  if (isLongHelpPage(HelpPlace{screenMode, helpTopic, 0})) {
    if (viewLongPage(helpTopic) != KEY_F1) return;
    // F1 in the document leads to the Help Index. The saved topic doubles as the entry, so the
    // document just read is selected.
    place = HelpPlace{MODE_HELP_MENU, HELP_INDEX, savedTopic};
  }
  // Has to come before showPlace, whose windows are built on this copy.
  saveScreen(HELP_BACK_BUFFER);
  showPlace(place);
  for (;;) {
    const HelpViewer& v = helpViewer;
    if (v.place.topic == HELP_INDEX)
      drawIndexList(v.top, static_cast<int16_t>(v.place.entry - v.top));
    else
      drawTopicText(v.place.topic, v.topicTop);
    getKey();
    // The handler is chosen by the window the key was typed in; the key may then change the place,
    // which the next turn draws.
    const bool stay = v.place.topic == HELP_INDEX ? indexKey() : topicKey();
    if (!stay) break;
  }
  screenMode = savedMode;
  helpTopic = savedTopic;
  restoreScreen(HELP_BACK_BUFFER);
}

// ---------------------------------------------------------------------------------------------
// The long viewer

int32_t longPageLastStart(int16_t page) {
  // Rounds down to a whole screen: 50 rows give 50 / 21 * 21 = 42. countLines adds a separator
  // only together with the text line after it (20 lines count 20, 21 count 22), so the last screen
  // of a page with text is not empty.
  return helpPageLines(page) / LONG_PAGE_SCREEN * LONG_PAGE_SCREEN;
}

// Maps a screen row to its text. Only separator rows are written into out; other rows point into
// the help buffer or to an empty string. The separator test comes first, so the last screen also
// ends with its number, even past the text.
const char* longPageRow(int16_t page, int32_t row, char* out) {
  if (row % LONG_PAGE_SCREEN == LONG_PAGE_SCREEN - 1) {
    std::snprintf(out, LONG_PAGE_ROW_SIZE,
                  "----------------------------------< %d >--------------------------------------",
                  static_cast<int>(row / LONG_PAGE_SCREEN + 1));
    return out;
  }
  if (row < helpPageLines(page)) return helpPageLine(page, row - row / LONG_PAGE_SCREEN);
  return "";
}

static void longPageHints(int16_t b, int32_t position, int32_t lastStart) {
  // Tested first because a one-screen document is also at position 0.
  if (lastStart == 0)
    showKeyHints(b, LONG_ONE_SCREEN_HINTS, LONG_ONE_SCREEN_SHIFT_HINTS);
  else if (position == 0)
    showKeyHints(b, LONG_FIRST_HINTS, "");
  else if (position >= lastStart)
    showKeyHints(b, LONG_LAST_HINTS, "");
  else
    showKeyHints(b, LONG_MIDDLE_HINTS, "");
}

void drawLongPageLines(int16_t page, int32_t firstRow) {
  const int16_t b = HELP_LONG_DRAW_BUFFER;
  // One array serves all rows, as each row is put on the screen before the next can overwrite it.
  char separator[LONG_PAGE_ROW_SIZE];
  saveScreen(b);
  for (int16_t k = 0; k < LONG_PAGE_SCREEN; ++k)
    putTextWidth(b, 2, static_cast<int16_t>(2 + k), 76, longPageRow(page, firstRow + k, separator));
  longPageHints(b, firstRow, longPageLastStart(page));
  restoreScreen(b);
}

static void drawLongFrame(int16_t page) {
  const int16_t b = HELP_LONG_DRAW_BUFFER;
  const uint8_t a = roleAttr[HELP_WINDOW];
  saveScreen(b);
  drawBox(b, 0, 1, SCREEN_COLUMNS, 23, a);
  char title[HELP_TITLE_LENGTH + 8];
  std::snprintf(title, sizeof title, "< %s >", helpPageTitle(page));
  putText(b, 4, 1, title);
  restoreScreen(b);
}

// Returns KEY_F1 to go back to the index, and KEY_ALT or KEY_ESC to leave the help. F1 and Alt put
// the saved screen back; Esc only discards it.
int16_t viewLongPage(int16_t page) {
  saveScreen(HELP_LONG_BACK_BUFFER);
  if (!helpReady()) {
    discardScreen(HELP_LONG_BACK_BUFFER);
    // A failed load counts as leaving, so the callers do not go on to an index.
    return KEY_ALT;
  }
  const int32_t lastStart = longPageLastStart(page);
  int32_t& position = helpViewer.position;
  position = 0;
  drawLongFrame(page);
  for (;;) {
    drawLongPageLines(page, position);
    getKey();
    switch (lastKey) {
      case KEY_UP:
        if (position > 0) --position;
        break;
      case KEY_DOWN:
        if (position < lastStart) ++position;
        break;
      case KEY_PGUP:
        if (position > 0) {
          // From the start of a screen this steps into the one before: 42 becomes 41 and rounds
          // down to 21. From the middle, 30 goes to its own start, 21.
          if (position % LONG_PAGE_SCREEN == 0) --position;
          position = position / LONG_PAGE_SCREEN * LONG_PAGE_SCREEN;
        }
        break;
      case KEY_PGDN:
        // Goes to the next screen start: 30 becomes 42. lastStart is itself a multiple of 21, so
        // the result cannot pass it.
        if (position < lastStart) position = (position / LONG_PAGE_SCREEN + 1) * LONG_PAGE_SCREEN;
        break;
      case KEY_HOME:
        position = 0;
        break;
      case KEY_END:
        position = lastStart;
        break;
      case KEY_F5:
        printDocument(HELP_PRINT_BUFFER, PRINT_KIND_HELP_PAGE, page);
        if (lastKey == KEY_ESC) {  // Esc in the print dialogs leaves the viewer
          discardScreen(HELP_LONG_BACK_BUFFER);
          return KEY_ESC;
        }
        break;
      case KEY_ALT:
        restoreScreen(HELP_LONG_BACK_BUFFER);
        return KEY_ALT;
      case KEY_ESC:
        discardScreen(HELP_LONG_BACK_BUFFER);
        return KEY_ESC;
      default:
        if (isHelpKey(lastKey)) {
          // Puts back the screen from before the document, so the calling index finds its window
          // in place.
          restoreScreen(HELP_LONG_BACK_BUFFER);
          return KEY_F1;
        }
        break;
    }
  }
}
