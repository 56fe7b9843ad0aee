// Load, save and delete of a data file as the File commands run them, with their messages and the
// data set and file name they update.
#include "files/load_save.h"

#include <cstdio>
#include <cstring>

#include "core/file_names.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/data_file.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"

static const char* const OTHER_DATA_FILE = "This file is other data file.";

// The file name shown on the main screen, as the user named the file.
static void takeDataFileName(const char* name) {
  std::memset(dataFileName, 0, sizeof dataFileName);
  std::snprintf(dataFileName, sizeof dataFileName, "%s", name);
}

int16_t loadDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  RadioImage candidate;
  const int16_t read = readDataFile(path, &candidate);
  if (read == DATA_FILE_DISK_ERROR) {
    reportDiskError(criticalError);
    return 1;
  }
  if (read == DATA_FILE_NOT_FOUND) return 2;
  if (read == DATA_FILE_UNREADABLE) {
    // The host refused the file, as it refuses one that may not be written: said as a save says it.
    reportDiskError(1);
    return 2;
  }
  if (read != DATA_FILE_READ) {
    // Not one of ours, cut short, or a model that must not be loaded.
    showError(OTHER_DATA_FILE, 1);
    waitAnyKey();
    return 2;
  }
  transferImage = candidate;
  loadEditImage();
  takeDataFileName(name);
  tableResetRequested = 1;
  lastKey = KEY_ESC;
  return 0;
}

int16_t saveDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  storeEditImage();
  criticalError = 0;
  const int16_t written = writeDataFile(path, transferImage);
  if (written == REPLACE_DONE) {
    criticalError = 0;
    takeDataFileName(name);
    lastKey = KEY_ESC;
    return 0;
  }
  if (written == REPLACE_DISK_FULL) {
    errorDiskFull();
    waitAnyKey();
    criticalError = 0;
    return 1;
  }
  if (written == REPLACE_CANNOT_CREATE && criticalError == 0) {
    // The host refused the file (no right to write it or its directory): no data reached the
    // disk, and the user must not take the silence for a save.
    reportDiskError(1);
    return 2;
  }
  // A hard error always shows the disk-error box, even if the handler was not there to record it.
  reportDiskError(criticalError != 0 ? criticalError : 3);
  return 1;
}

int16_t deleteDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  criticalError = 0;
  if (dosDeleteFile(path) == 0) return 0;
  if (criticalError != 0) reportDiskError(criticalError);
  criticalError = 0;
  return 1;
}
