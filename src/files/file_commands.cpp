#include "files/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/load_save.h"
#include "menu/menus.h"
#include "platform/dos_files.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/path_box.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

char chosenFileName[FILE_NAME_SIZE] = {};
DirectoryList directoryList = {};

static const int16_t NAME_LENGTH = 8;         // characters of a typed file name
static const int16_t LIST_ROWS = 10;          // names the picker shows at once
static const int16_t LIST_TOP_ROW = 9;        // screen row of the picker's first name
static const int16_t LIST_COLUMN = 59;        // column of the names
static const int16_t LIST_NAME_CELLS = 12;    // cells of a name and its bar
static const int16_t LIST_RIGHT_COLUMN = 71;  // last column of the scrolled area
static const int16_t MARK_COLUMN = 73;        // column of the scroll marks

static const char* const NAME_HINTS = "Enter:Input  F9:Directory  Alt:Abort  Esc:Main";
static const char* const LIST_HINTS = "\x18\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
static const char* const LIST_SHIFT_HINTS = "Space,F2:Move";
static const char* const SINGLE_NAME_HINTS = "Enter:Select  Alt:Abort  Esc:Main";

// ---------------------------------------------------------------------------------------------
// File names

// chosenFileName := the part of dataFileName before its dot.
static void nameFromDataFileName() {
  std::memset(chosenFileName, 0, sizeof chosenFileName);
  for (int16_t i = 0; i < FILE_NAME_SIZE - 1 && dataFileName[i] != '\0' && dataFileName[i] != '.'; ++i)
    chosenFileName[i] = dataFileName[i];
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers

// Opens buffer `draw` as a copy of the picture kept in `back`, so a box is drawn on a clean screen.
static void beginDrawOver(int16_t draw, int16_t back) {
  saveScreen(draw);
  copyScreen(draw, back);
}

// A text centred between the sides of a box of `width` columns at `left`.
static void putCentredInBox(int16_t buffer, int16_t left, int16_t width, int16_t row, uint8_t attribute,
                            const char* text) {
  char line[80];
  centerText(text, line, static_cast<int16_t>(width - 2));
  putTextAttr(buffer, static_cast<int16_t>(left + 1), row, attribute, line);
}

// ---------------------------------------------------------------------------------------------
// The free-space check

static void waitAndClear() {
  waitAnyKey();
  criticalError = 0;
}

int16_t checkFreeSpace(char driveLetter, int16_t bytesNeeded) {
  // The free space is that of the host directory the drive letter stands for.
  criticalError = 0;
  uint32_t freeBytes = 0;
  if (dosFreeSpace(driveLetter, &freeBytes) != 0) {
    // A drive that cannot be measured counts as one without a disk.
    errorDiskAccess(criticalError != 0 ? criticalError : 2);
    waitAndClear();
    return -2;
  }
  const uint32_t needed = bytesNeeded > 0 ? static_cast<uint32_t>(bytesNeeded) : 0;
  if (freeBytes >= needed) return 0;
  errorDiskFull();
  waitAnyKey();
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The directory

bool scanDataDirectory() {
  directoryList.count = 0;
  criticalError = 0;
  std::vector<std::string> names;
  const int found = dosFindFiles(dataDirectory, DATA_FILE_EXTENSION, &names, MAX_DIRECTORY_ENTRIES);
  if (criticalError != 0 || found == -2) {
    errorDiskAccess(criticalError != 0 ? criticalError : 2);
    waitAndClear();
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
  beginDrawOver(b, DIRECTORY_PICKER_BACK_BUFFER);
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
  if (mode == 1) {
    scrollDownPut(b, LIST_COLUMN, LIST_TOP_ROW, LIST_RIGHT_COLUMN, bottomRow, listedName(top));
  } else if (mode == 2) {
    scrollUpPut(b, LIST_COLUMN, LIST_TOP_ROW, LIST_RIGHT_COLUMN, bottomRow,
                listedName(static_cast<int16_t>(top + LIST_ROWS - 1)));
  } else if (mode == 3) {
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

int16_t pickDataFile(FileCommand command) {
  if (!scanDataDirectory()) return -10;
  saveScreen(DIRECTORY_PICKER_BACK_BUFFER);
  drawDirectoryBox();
  int16_t top = 0;
  int16_t cursor = 0;
  int16_t mode = 3;
  for (;;) {
    drawDirectoryList(top, static_cast<int16_t>(cursor - top), mode);
    getKey();
    mode = 0;
    const int16_t count = directoryList.count;
    switch (lastKey) {
      case KEY_UP:
      case KEY_SHIFT_F2:
        if (cursor > 0) {
          --cursor;
          if (cursor < top) {
            top = cursor;
            mode = 1;
          }
        }
        break;
      case KEY_DOWN:
      case KEY_F2:
        if (cursor < count - 1) {
          ++cursor;
          if (cursor > top + LIST_ROWS - 1) {
            top = static_cast<int16_t>(cursor - (LIST_ROWS - 1));
            mode = 2;
          }
        }
        break;
      case KEY_PGUP:
        if (cursor >= LIST_ROWS && top >= LIST_ROWS) {
          top = static_cast<int16_t>(top - LIST_ROWS);
          cursor = static_cast<int16_t>(cursor - LIST_ROWS);
        } else {
          top = cursor = 0;
        }
        mode = 3;
        break;
      case KEY_PGDN:
        if (count <= LIST_ROWS) {
          cursor = static_cast<int16_t>(count - 1);
        } else if (count - 1 < top + LIST_ROWS || count - 1 < cursor + LIST_ROWS ||
                   count - 1 < cursor + top + LIST_ROWS) {
          top = static_cast<int16_t>(count - LIST_ROWS);
          cursor = static_cast<int16_t>(count - 1);
        } else if (count >= 2 * LIST_ROWS) {
          top = static_cast<int16_t>(top + LIST_ROWS);
          cursor = static_cast<int16_t>(cursor + LIST_ROWS);
        } else {
          top = cursor = static_cast<int16_t>(count - LIST_ROWS);
        }
        mode = 3;
        break;
      case KEY_HOME:
        top = cursor = 0;
        mode = 3;
        break;
      case KEY_END:
        cursor = static_cast<int16_t>(count - 1);
        top = count >= LIST_ROWS ? static_cast<int16_t>(count - LIST_ROWS) : 0;
        mode = 3;
        break;
      case KEY_ENTER:
        std::memcpy(chosenFileName, directoryList.sorted[cursor], FILE_NAME_SIZE);
        chosenFileName[FILE_NAME_SIZE - 1] = '\0';
        if (command == FileCommand::SAVE_AS) {
          restoreScreen(DIRECTORY_PICKER_BACK_BUFFER);
          return 0;
        }
        if (confirmFileCommand(command) != 0) {
          // Cancelled or failed: the list again, without what the question or an error left on it.
          drawDirectoryBox();
          mode = 3;
          break;
        }
        if (lastKey == KEY_ESC || command == FileCommand::LOAD) {
          discardScreen(DIRECTORY_PICKER_BACK_BUFFER);
          return 0;
        }
        // A file was deleted: the remaining files, from the top, until the last one is gone.
        if (count > 1 && scanDataDirectory()) {
          top = cursor = 0;
          drawDirectoryBox();
          mode = 3;
          break;
        }
        lastKey = KEY_ESC;
        discardScreen(DIRECTORY_PICKER_BACK_BUFFER);
        return 0;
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

// ---------------------------------------------------------------------------------------------
// The boxes of the commands

// The drive-and-path box of Load, Save As and Delete.
static const PathBox DATA_PATH_BOX = {13, 3, 53, PATH_BACK_BUFFER, PATH_DRAW_BUFFER};

void runFileCommand(FileCommand command) {
  saveScreen(PATH_BACK_BUFFER);
  for (;;) {
    char path[PATH_TEXT_SIZE];
    const int16_t entered = enterPath(DATA_PATH_BOX, dataDirectory, "", path);
    if (entered == PATH_LEFT_ESC) {
      discardScreen(PATH_BACK_BUFFER);
      return;
    }
    if (entered == PATH_LEFT_ALT) {
      restoreScreen(PATH_BACK_BUFFER);
      return;
    }

    std::memset(dataDirectory, 0, sizeof dataDirectory);
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", path);
    drawPathBox(DATA_PATH_BOX, dataDirectory);
    if (command == FileCommand::SAVE_AS)
      enterSaveAsName();
    else
      pickDataFile(command);
    if (lastKey == KEY_ESC) {
      discardScreen(PATH_BACK_BUFFER);
      return;
    }
  }
}

// The Save As name box over the screen behind it, showing chosenFileName.
static void drawNameBox() {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = SAVE_AS_NAME_DRAW_BUFFER;
  beginDrawOver(b, SAVE_AS_NAME_BACK_BUFFER);
  drawBox(b, 27, 6, 34, 10, a);
  putText(b, 31, 8, "Save file name :");
  putText(b, 48, 8, chosenFileName);
  drawShadow(b, 27, 6, 34, 5);
  showKeyHints(b, NAME_HINTS, "");
  restoreScreen(b);
}

void enterSaveAsName() {
  nameFromDataFileName();
  saveScreen(SAVE_AS_NAME_BACK_BUFFER);
  for (;;) {
    drawNameBox();
    const int16_t length = editField(48, 8, roleAttr[WINDOWS], NAME_LENGTH, FIELD_FILE_NAME, chosenFileName);
    switch (lastKey) {
      case KEY_ESC:
        discardScreen(SAVE_AS_NAME_BACK_BUFFER);
        return;
      case KEY_ALT:
        restoreScreen(SAVE_AS_NAME_BACK_BUFFER);
        return;
      case KEY_F9:
        pickDataFile(FileCommand::SAVE_AS);
        if (lastKey == KEY_ESC) {
          discardScreen(SAVE_AS_NAME_BACK_BUFFER);
          return;
        }
        stripExtension(chosenFileName);
        break;
      case KEY_ENTER:
        // An emptied field is refused; so is an empty name left unchanged, which would name ".DAT".
        if (length == 0 || chosenFileName[0] == '\0') {
          showError("Bad file name. Press any key.", 0);
          waitAnyKey();
          nameFromDataFileName();
          break;
        }
        appendExtension(chosenFileName);
        if (confirmFileCommand(FileCommand::SAVE_AS) == 0) {
          discardScreen(SAVE_AS_NAME_BACK_BUFFER);
          return;
        }
        nameFromDataFileName();
        break;
      default:
        break;
    }
  }
}

int16_t confirmFileCommand(FileCommand command) {
  char line1[41] = {};
  char line2[41] = {};
  uint8_t attribute = roleAttr[WINDOWS];
  int16_t defaultChoice = 1;
  const int16_t buffer = command == FileCommand::SAVE ? SAVE_QUESTION_BUFFER : FILE_QUESTION_BUFFER;

  if (command == FileCommand::LOAD) {
    std::snprintf(line1, sizeof line1, "Load file name : %s", chosenFileName);
  } else if (command == FileCommand::DELETE) {
    std::snprintf(line1, sizeof line1, "Delete file name : %s", chosenFileName);
    defaultChoice = 0;
  } else {
    if (command == FileCommand::SAVE) {
      std::memset(chosenFileName, 0, sizeof chosenFileName);
      std::memcpy(chosenFileName, dataFileName, strnlen(dataFileName, FILE_NAME_SIZE - 1));
      stripExtension(chosenFileName);
      appendExtension(chosenFileName);
    }
    char* nameLine = line1;
    const int16_t found = checkPath(dataDirectory, chosenFileName);
    if (found < 0) return 1;
    if (found == 0) {
      beep(2);
      std::snprintf(line1, sizeof line1, "%s", "Warning over write !!");
      attribute = roleAttr[GENERAL_MESSAGE];
      nameLine = line2;
      defaultChoice = 0;
    } else if (checkFreeSpace(dataDirectory[0], MIN_FREE_BYTES) != 0) {
      return 1;
    }
    std::snprintf(nameLine, sizeof line1, "Save file name : %s", chosenFileName);
  }

  const int16_t answer = askChoice(buffer, attribute, line1, line2, defaultChoice);
  // The dialog leaves the Esc code after Alt too; Alt only cancels, it does not close the chain.
  const bool altPressed = answer != 1 && dialogEndKey == KEY_ALT;
  if (lastKey == KEY_ESC && !altPressed) return 0;
  if (answer != 1) {
    stripExtension(chosenFileName);
    if (altPressed) lastKey = KEY_ALT;
    return 1;
  }

  switch (command) {
    case FileCommand::LOAD:
      showNotice("Please wait for loading", "the data from disk.");
      return loadDataFile(chosenFileName);
    case FileCommand::DELETE:
      showNotice("Please wait for deleting", "the data from disk.");
      return deleteDataFile(chosenFileName);
    default:
      showNotice("Please wait for saving", "the data to disk.");
      return saveDataFile(chosenFileName);
  }
}

// ---------------------------------------------------------------------------------------------
// New and the menu entries

void newData() {
  beep(2);
  if (askChoice(FILE_QUESTION_BUFFER, roleAttr[GENERAL_MESSAGE], "Warning !!",
                "All data will be initialized.", 0) != 1)
    return;
  // The model and band stay chosen.
  uint8_t modelBlock[MODEL_BLOCK_SIZE];
  std::memcpy(modelBlock, editImage.bytes + MODEL_BLOCK_OFFSET, MODEL_BLOCK_SIZE);
  clearImage();
  std::memcpy(editImage.bytes + MODEL_BLOCK_OFFSET, modelBlock, MODEL_BLOCK_SIZE);
  initNewData(1);
  std::memset(dataFileName, 0, sizeof dataFileName);
  std::snprintf(dataFileName, sizeof dataFileName, "%s", DEFAULT_DATA_FILE_NAME);
  tableResetRequested = 1;
  lastKey = KEY_ESC;
}

void saveFileCommand() {
  // F4 may run while the Save As name box is editing chosenFileName: that name survives the save.
  char kept[FILE_NAME_SIZE];
  std::memcpy(kept, chosenFileName, sizeof kept);
  confirmFileCommand(FileCommand::SAVE);
  std::memcpy(chosenFileName, kept, sizeof kept);
}

static void loadCommand() {
  runFileCommand(FileCommand::LOAD);
}
static void saveAsCommand() {
  runFileCommand(FileCommand::SAVE_AS);
}
static void deleteCommand() {
  runFileCommand(FileCommand::DELETE);
}

void registerFileCommands() {
  menuCommands[CMD_FILE_NEW] = newData;
  menuCommands[CMD_FILE_LOAD] = loadCommand;
  menuCommands[CMD_FILE_SAVE] = saveFileCommand;
  menuCommands[CMD_FILE_SAVE_AS] = saveAsCommand;
  menuCommands[CMD_FILE_DELETE] = deleteCommand;
  hotKeyActions.saveData = saveFileCommand;
}
