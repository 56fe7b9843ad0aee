// The directory picker: the data directory's ".DAT" files listed, scrolled and chosen.
#include "files/directory_picker.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

DirectoryList directoryList = {};

static const int16_t LIST_ROWS = 10;          // names the picker shows at once
static const int16_t LIST_TOP_ROW = 9;        // screen row of the picker's first name
static const int16_t LIST_COLUMN = 59;        // column of the names
static const int16_t LIST_NAME_CELLS = 12;    // cells of a name and its bar
static const int16_t LIST_RIGHT_COLUMN = 71;  // last column of the scrolled area
static const int16_t MARK_COLUMN = 73;        // column of the scroll marks

static const char* const LIST_HINTS = "\x18\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
static const char* const LIST_SHIFT_HINTS = "Space,F2:Move";
static const char* const SINGLE_NAME_HINTS = "Enter:Select  Alt:Abort  Esc:Main";

// The result of pickDataFile's Enter step while the picker stays open.
static const int16_t PICKER_STAYS = 1;

bool scanDataDirectory() {
  directoryList.count = 0;
  criticalError = 0;
  std::vector<std::string> names;
  const int found = dosFindFiles(dataDirectory, DATA_FILE_EXTENSION, &names, MAX_DIRECTORY_ENTRIES);
  if (criticalError != 0 || found == -2) {
    reportDiskError(criticalError != 0 ? criticalError : 2);
    return false;
  }
  for (const std::string& name : names) {
    if (directoryList.count >= MAX_DIRECTORY_ENTRIES) break;
    std::snprintf(directoryList.found[directoryList.count], FILE_NAME_SIZE, "%s", name.c_str());
    ++directoryList.count;
  }
  if (directoryList.count == 0) {
    errorFileNotFound();
    waitAnyKey();
    return false;
  }

  // Each name goes to the slot of its rank: the number of names that compare smaller byte by byte.
  std::memset(directoryList.sorted, 0, sizeof directoryList.sorted);
  const int16_t count = directoryList.count;
  for (int16_t j = 0; j < count; ++j) {
    int16_t rank = 0;
    for (int16_t k = 0; k < count; ++k) {
      if (std::strcmp(directoryList.found[k], directoryList.found[j]) < 0) ++rank;
    }
    std::memcpy(directoryList.sorted[rank], directoryList.found[j], FILE_NAME_SIZE);
  }
  return true;
}

static const char* listedName(int16_t index) {
  return index >= 0 && index < directoryList.count ? directoryList.sorted[index] : "";
}

// The picker's frame over the picture behind it, with an empty list.
static void drawDirectoryBox() {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = DIRECTORY_PICKER_DRAW_BUFFER;
  saveScreen(b);
  copyScreen(b, DIRECTORY_PICKER_BACK_BUFFER);
  putFrameLineAttr(b, 57, 6, a, 18, FRAME_TOP);
  putFrameLineAttr(b, 57, 7, a, 18, FRAME_SIDE);
  putCentredInBox(b, 57, 18, 7, a, "Directory");
  putFrameLineAttr(b, 57, 8, a, 18, FRAME_DIVIDER);
  putText(b, 72, 8, "\xC2");  // ┬
  for (int16_t r = LIST_TOP_ROW; r < LIST_TOP_ROW + LIST_ROWS; ++r) {
    putFrameLineAttr(b, 57, r, a, 18, FRAME_SIDE);
    putText(b, 72, r, "\xB3");  // │
  }
  putFrameLineAttr(b, 57, 19, a, 18, FRAME_BOTTOM);
  putText(b, 72, 19, "\xCF");  // ╧
  drawShadow(b, 57, 6, 18, 14);
  restoreScreen(b);
}

void drawDirectoryList(int16_t top, int16_t cursorRow, int16_t mode) {
  const int16_t b = DIRECTORY_PICKER_DRAW_BUFFER;
  const int16_t bottomRow = LIST_TOP_ROW + LIST_ROWS - 1;
  const int16_t count = directoryList.count;
  saveScreen(b);
  if (mode == LIST_SCROLL_DOWN) {
    scrollDownPut(b, LIST_COLUMN, LIST_TOP_ROW, LIST_RIGHT_COLUMN, bottomRow, listedName(top));
  } else if (mode == LIST_SCROLL_UP) {
    scrollUpPut(b, LIST_COLUMN, LIST_TOP_ROW, LIST_RIGHT_COLUMN, bottomRow,
                listedName(static_cast<int16_t>(top + LIST_ROWS - 1)));
  } else if (mode == LIST_ALL_ROWS) {
    for (int16_t j = 0; j < LIST_ROWS; ++j)
      putTextWidth(b, LIST_COLUMN, static_cast<int16_t>(LIST_TOP_ROW + j), LIST_NAME_CELLS,
                   listedName(static_cast<int16_t>(top + j)));
  }
  for (int16_t j = 0; j < LIST_ROWS; ++j)
    setAttrRun(b, LIST_COLUMN, static_cast<int16_t>(LIST_TOP_ROW + j), roleAttr[WINDOWS], LIST_NAME_CELLS);
  if (cursorRow >= 0 && cursorRow < LIST_ROWS)
    setAttrRun(b, LIST_COLUMN, static_cast<int16_t>(LIST_TOP_ROW + cursorRow), roleAttr[FEATURE_HIGHLIGHT],
               LIST_NAME_CELLS);
  putText(b, MARK_COLUMN, LIST_TOP_ROW, top > 0 ? "\x1E" : " ");
  putText(b, MARK_COLUMN, bottomRow, top + LIST_ROWS < count ? "\x1F" : " ");
  if (count == 1)
    showKeyHints(b, SINGLE_NAME_HINTS, "");
  else
    showKeyHints(b, LIST_HINTS, LIST_SHIFT_HINTS);
  restoreScreen(b);
}

// Where the list stands: the name on the window's first row, the name under the bar, and how the
// next draw brings the window up to date (LIST_*).
struct PickerPlace {
  int16_t top;
  int16_t cursor;
  int16_t mode;
};

// Up, Shift+Space, Shift+F2: the name above, scrolling the list down at the top of the window.
static void moveUp(PickerPlace* p) {
  if (p->cursor <= 0) return;
  --p->cursor;
  if (p->cursor < p->top) {
    p->top = p->cursor;
    p->mode = LIST_SCROLL_DOWN;
  }
}

// Down, Space, F2: the name below, scrolling the list up at the bottom of the window.
static void moveDown(PickerPlace* p, int16_t count) {
  if (p->cursor >= count - 1) return;
  ++p->cursor;
  if (p->cursor > p->top + LIST_ROWS - 1) {
    p->top = static_cast<int16_t>(p->cursor - (LIST_ROWS - 1));
    p->mode = LIST_SCROLL_UP;
  }
}

static void pageUp(PickerPlace* p) {
  if (p->cursor >= LIST_ROWS && p->top >= LIST_ROWS) {
    p->top = static_cast<int16_t>(p->top - LIST_ROWS);
    p->cursor = static_cast<int16_t>(p->cursor - LIST_ROWS);
  } else {
    p->top = p->cursor = 0;
  }
  p->mode = LIST_ALL_ROWS;
}

static void pageDown(PickerPlace* p, int16_t count) {
  if (count <= LIST_ROWS) {
    p->cursor = static_cast<int16_t>(count - 1);
  } else if (count - 1 < p->top + LIST_ROWS || count - 1 < p->cursor + LIST_ROWS ||
             count - 1 < p->cursor + p->top + LIST_ROWS) {
    p->top = static_cast<int16_t>(count - LIST_ROWS);
    p->cursor = static_cast<int16_t>(count - 1);
  } else if (count >= 2 * LIST_ROWS) {
    p->top = static_cast<int16_t>(p->top + LIST_ROWS);
    p->cursor = static_cast<int16_t>(p->cursor + LIST_ROWS);
  } else {
    p->top = p->cursor = static_cast<int16_t>(count - LIST_ROWS);
  }
  p->mode = LIST_ALL_ROWS;
}

// The movement keys of the list; false for any other key.
static bool moveInList(int16_t key, PickerPlace* p) {
  const int16_t count = directoryList.count;
  switch (key) {
    case KEY_UP:
    case KEY_SHIFT_F2:
      moveUp(p);
      return true;
    case KEY_DOWN:
    case KEY_F2:
      moveDown(p, count);
      return true;
    case KEY_PGUP:
      pageUp(p);
      return true;
    case KEY_PGDN:
      pageDown(p, count);
      return true;
    case KEY_HOME:
      p->top = p->cursor = 0;
      p->mode = LIST_ALL_ROWS;
      return true;
    case KEY_END:
      p->cursor = static_cast<int16_t>(count - 1);
      p->top = count >= LIST_ROWS ? static_cast<int16_t>(count - LIST_ROWS) : 0;
      p->mode = LIST_ALL_ROWS;
      return true;
    default:
      return false;
  }
}

// Enter on the name under the bar: Save As takes it; Load and Delete confirm and run. The picker
// stays open (PICKER_STAYS) after a cancelled or failed command and after a delete that leaves
// files; otherwise its buffers are released and pickDataFile returns 0.
static int16_t chooseListedName(FileCommand command, PickerPlace* p) {
  const int16_t count = directoryList.count;
  std::memcpy(chosenFileName, directoryList.sorted[p->cursor], FILE_NAME_SIZE);
  chosenFileName[FILE_NAME_SIZE - 1] = '\0';
  if (command == FileCommand::SAVE_AS) {
    restoreScreen(DIRECTORY_PICKER_BACK_BUFFER);
    return 0;
  }
  if (confirmFileCommand(command) != 0) {
    // Cancelled or failed: the list again, without what the question or an error left on it.
    drawDirectoryBox();
    p->mode = LIST_ALL_ROWS;
    return PICKER_STAYS;
  }
  if (lastKey == KEY_ESC || command == FileCommand::LOAD) {
    discardScreen(DIRECTORY_PICKER_BACK_BUFFER);
    return 0;
  }
  // A file was deleted: the remaining files, from the top, until the last one is gone.
  if (count > 1 && scanDataDirectory()) {
    p->top = p->cursor = 0;
    drawDirectoryBox();
    p->mode = LIST_ALL_ROWS;
    return PICKER_STAYS;
  }
  lastKey = KEY_ESC;
  discardScreen(DIRECTORY_PICKER_BACK_BUFFER);
  return 0;
}

int16_t pickDataFile(FileCommand command) {
  if (!scanDataDirectory()) return -10;
  saveScreen(DIRECTORY_PICKER_BACK_BUFFER);
  drawDirectoryBox();
  PickerPlace place = {0, 0, LIST_ALL_ROWS};
  for (;;) {
    drawDirectoryList(place.top, static_cast<int16_t>(place.cursor - place.top), place.mode);
    getKey();
    place.mode = LIST_BAR_ONLY;
    if (moveInList(lastKey, &place)) continue;
    switch (lastKey) {
      case KEY_ENTER: {
        const int16_t chosen = chooseListedName(command, &place);
        if (chosen != PICKER_STAYS) return chosen;
        break;
      }
      case KEY_ESC:
        discardScreen(DIRECTORY_PICKER_BACK_BUFFER);
        lastKey = KEY_ESC;
        return -1;
      case KEY_ALT:
        restoreScreen(DIRECTORY_PICKER_BACK_BUFFER);
        return -2;
      default:
        break;
    }
  }
}
