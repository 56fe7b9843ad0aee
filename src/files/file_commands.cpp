// The File commands New, Load, Save, Save As and Delete: the boxes, the questions and the disk steps.
#include "files/file_commands.h"

#include <cstdio>
#include <cstring>

#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/directory_picker.h"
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

static const int16_t NAME_LENGTH = 8;  // characters of a typed file name

static const char* const NAME_HINTS = "Enter:Input  F9:Directory  Alt:Abort  Esc:Main";

// ---------------------------------------------------------------------------------------------
// File names

// chosenFileName := the part of dataFileName before its dot.
static void nameFromDataFileName() {
  std::memset(chosenFileName, 0, sizeof chosenFileName);
  // Stopping one short of the size leaves the last zero byte of the memset as terminator, even
  // when there is no dot.
  for (int16_t i = 0; i < FILE_NAME_SIZE - 1 && dataFileName[i] != '\0' && dataFileName[i] != '.'; ++i)
    chosenFileName[i] = dataFileName[i];
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers

// Opens buffer `draw` as a copy of the picture kept in `back`, so a box is drawn on a clean screen.
static void beginDrawOver(int16_t draw, int16_t back) {
  // The caller draws into `draw` and ends with restoreScreen(draw), so the finished box appears in
  // one go.
  saveScreen(draw);
  copyScreen(draw, back);
}

// ---------------------------------------------------------------------------------------------
// The free-space check

int16_t checkFreeSpace(char driveLetter, int16_t bytesNeeded) {
  // The free space is that of the host directory the drive letter stands for.
  criticalError = 0;
  uint32_t freeBytes = 0;
  if (dosFreeSpace(driveLetter, &freeBytes) != 0) {
    // A drive that cannot be measured counts as one without a disk.
    reportDiskError(criticalError != 0 ? criticalError : 2);
    return -2;
  }
  const uint32_t needed = bytesNeeded > 0 ? static_cast<uint32_t>(bytesNeeded) : 0;
  if (freeBytes >= needed) return 0;
  errorDiskFull();
  waitAnyKey();
  return -1;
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
  // The box offers the name of the current data file, and goes back to it after a refused,
  // cancelled or failed save.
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
        // A picked name arrives with its extension, which the eight-character field cannot hold.
        // After Alt in the picker the name is as it was typed, and this leaves it alone.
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
        // confirmFileCommand looks the file up and saves it under the name as it stands, so the
        // extension must be on by now.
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
  // Asks the question and, on yes, runs the command. 0 means done, or closed with Esc; anything
  // else means cancelled, refused or failed, and the calling box stays open.
  char line1[41] = {};
  char line2[41] = {};
  uint8_t attribute = roleAttr[WINDOWS];
  int16_t defaultChoice = 1;
  // Save can be started by its hot key while another command's box is up, so its question has a
  // buffer of its own.
  const int16_t buffer = command == FileCommand::SAVE ? SAVE_QUESTION_BUFFER : FILE_QUESTION_BUFFER;

  if (command == FileCommand::LOAD) {
    std::snprintf(line1, sizeof line1, "Load file name : %s", chosenFileName);
  } else if (command == FileCommand::DELETE) {
    std::snprintf(line1, sizeof line1, "Delete file name : %s", chosenFileName);
    // Deleting and overwriting start on choice 0, so that a hasty Enter does not destroy a file.
    defaultChoice = 0;
  } else {
    if (command == FileCommand::SAVE) {
      // Stripping before appending gives one form whether or not the current name has an
      // extension: "RADIO" and "RADIO.DAT" both become "RADIO.DAT".
      std::memset(chosenFileName, 0, sizeof chosenFileName);
      std::memcpy(chosenFileName, dataFileName, strnlen(dataFileName, FILE_NAME_SIZE - 1));
      stripExtension(chosenFileName);
      appendExtension(chosenFileName);
    }
    // The file name goes on the first line, unless the overwrite warning takes that one and moves
    // it to the second. Both lines have the same size, which the later snprintf relies on.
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
    // Without this the Esc code left by the dialog would make the callers close every box.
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
  // Save builds its name from dataFileName, so the next save of the new data does not go to the
  // file loaded before.
  std::snprintf(dataFileName, sizeof dataFileName, "%s", DEFAULT_DATA_FILE_NAME);
  tableResetRequested = 1;
  lastKey = KEY_ESC;
}

void saveFileCommand() {
  // F4 may run while the Save As name box is editing chosenFileName: that name survives the save.
  char kept[FILE_NAME_SIZE];
  // For Save, confirmFileCommand overwrites chosenFileName with the current file's name.
  std::memcpy(kept, chosenFileName, sizeof kept);
  confirmFileCommand(FileCommand::SAVE);
  std::memcpy(chosenFileName, kept, sizeof kept);
}

// Menu entries are called without arguments, so these small functions supply the command.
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
  // The hot key and the menu entry share one function, so both keep a half-typed Save As name.
  hotKeyActions.saveData = saveFileCommand;
}
