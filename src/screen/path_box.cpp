// The drive-and-path box and the path check: a typed directory refused with its reason, or taken.
#include "screen/path_box.h"

#include <cstdio>
#include <cstring>

#include "core/file_names.h"
#include "core/program_state.h"
#include "platform/dos_files.h"
#include "platform/equipment.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

// Shows a one-line entry box for a directory and keeps asking until a path passes the check or Esc
// or Alt leaves. enterPath redraws the box, edits a copy of the directory and, on Enter, hands the
// text to checkPath, which tidies it in place and probes the disk. Negative results were already
// reported by checkPath, while 1, the missing file, is left for enterPath to report.
static const int16_t LABEL_COLUMN = 18;  // "Drive & Path :"
static const int16_t FIELD_COLUMN = 33;  // the typed drive and path
static const int16_t PATH_LENGTH = 28;   // characters of a typed drive and path
static const int16_t BOX_HEIGHT = 5;
static const char* const PATH_HINTS = "Enter:Input  Alt:Abort  Esc:Main";

void drawPathBox(const PathBox& box, const char* directory) {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = box.drawBuffer;
  const int16_t row = static_cast<int16_t>(box.top + 2);
  // The page saved here is at once overwritten by backBuffer, so no earlier box shows through;
  // restoreScreen below frees the slot, which lets the next pass of enterPath save into it again.
  saveScreen(b);
  copyScreen(b, box.backBuffer);
  drawBox(b, box.left, box.top, box.width, static_cast<int16_t>(box.top + BOX_HEIGHT - 1), a);
  putText(b, LABEL_COLUMN, row, "Drive & Path :");
  putText(b, FIELD_COLUMN, row, directory);
  drawShadow(b, box.left, box.top, box.width, BOX_HEIGHT);
  showKeyHints(b, PATH_HINTS, "");
  restoreScreen(b);
}

int16_t enterPath(const PathBox& box, const char* directory, const char* fileName, char* path) {
  for (;;) {
    drawPathBox(box, directory);
    std::memset(path, 0, PATH_TEXT_SIZE);
    std::snprintf(path, PATH_TEXT_SIZE, "%s", directory);
    editField(FIELD_COLUMN, static_cast<int16_t>(box.top + 2), roleAttr[WINDOWS], PATH_LENGTH, FIELD_PATH,
              path);
    if (lastKey == KEY_ESC) return PATH_LEFT_ESC;
    if (lastKey == KEY_ALT) return PATH_LEFT_ALT;
    // Another ending key starts over from directory, so the typed text is lost.
    if (lastKey != KEY_ENTER) continue;
    const int16_t found = checkPath(path, fileName);
    if (found == 0) return PATH_TAKEN;
    if (found == 1) {
      errorFileNotFound();
      waitAnyKey();
    }
  }
}

int16_t checkPath(char* path, const char* fileName) {
  char* space = std::strchr(path, ' ');
  if (space != nullptr) *space = '\0';
  size_t length = std::strlen(path);
  if (length < 2 || path[1] != ':') {
    errorDriveOrPath(path);
    waitAnyKey();
    return -1;
  }
  // "C:\DATA\" (8 characters) becomes "C:\DATA", while the root "C:\" keeps its backslash.
  if (length > 3) {
    // A separator goes in before a file name; one typed at the end is dropped.
    if (path[length - 1] == '\\') path[--length] = '\0';
  } else {
    path[2] = '\\';  // "A:" is the root "A:\"
    path[3] = '\0';
  }
  const char drive = path[0];
  // Bits 6-7 of the equipment word hold the number of floppy drives less one, so 0 means a single
  // drive and B: is refused.
  if ((drive == 'B' || drive == 'b') && ((biosEquipmentWord() >> 6) & 3) == 0) {
    errorDriveOrPath(path);
    waitAnyKey();
    return -2;
  }

  char work[80];
  std::snprintf(work, sizeof work, "%s", path);
  // Cleared before the probe so that a nonzero value afterwards tells a disk fault from a
  // directory that does not exist.
  criticalError = 0;
  if (!dosDirectoryExists(work)) {
    if (criticalError != 0) {
      reportDiskError(criticalError);
    } else {
      errorDriveOrPath(path);
      waitAnyKey();
      criticalError = 0;
    }
    return -3;
  }
  if (fileName == nullptr || fileName[0] == '\0') return 0;

  buildDataFilePath(path, fileName, work);
  criticalError = 0;
  if (dosFileExists(work)) return 0;
  if (criticalError != 0) {
    reportDiskError(criticalError);
    return -4;
  }
  return 1;
}
