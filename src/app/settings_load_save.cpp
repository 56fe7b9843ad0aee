// The settings file at start-up and shutdown: the values taken in within the machine's limits and
// given back, with the disk-error messages.
#include "app/settings_load_save.h"

#include <cstring>

#include "core/program_state.h"
#include "core/settings.h"
#include "platform/host_files.h"
#include "screen/dialogs.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"
#include "setup/setup_screens.h"

std::string settingsFilePath = SETTINGS_FILE_NAME;

static_assert(SETTINGS_SCHEME_SIZE == COLOR_ROLE_COUNT, "the file stores one byte per colour role");

void currentSettingsValues(SettingsValues* values) {
  std::memcpy(values->colorScheme, colorScheme, COLOR_ROLE_COUNT);
  values->displayMode = blackWhiteMode;
  values->comPort = comPort;
  std::memcpy(values->dataDirectory, dataDirectory, sizeof values->dataDirectory);
  std::memcpy(values->helpDirectory, helpDirectory, sizeof values->helpDirectory);
}

void takeSettingsValues(const SettingsValues& values) {
  std::memcpy(colorScheme, values.colorScheme, COLOR_ROLE_COUNT);
  blackWhiteMode = values.displayMode;
  comPort = values.comPort;
  // Comes after the copy, so a record that stores 1 still ends as 0 here.
  if (!hasSecondSerialPort()) comPort = 0;
  std::memcpy(dataDirectory, values.dataDirectory, sizeof dataDirectory);
  std::memcpy(helpDirectory, values.helpDirectory, sizeof helpDirectory);
  // The adapter outranks the file: a stored 0 becomes 1 on a monochrome one. Elsewhere exactly 1
  // selects the monochrome scheme, and 0 or 7 the stored one.
  if (monochrome) {
    blackWhiteMode = 1;
    applyMonochromeScheme();
  } else if (blackWhiteMode != 1) {
    applyStoredScheme();
  } else {
    applyMonochromeScheme();
  }
}

void loadSettings() {
  criticalError = 0;
  SettingsValues candidate;
  const int16_t result = readSettingsFile(settingsFilePath.c_str(), &candidate);
  if (criticalError) {
    errorDiskAccess(criticalError);
    criticalError = 0;
    return;
  }
  // The candidate is uninitialised until a whole record was parsed, so no other result may be
  // taken.
  if (result == SETTINGS_READ_DONE) takeSettingsValues(candidate);
}

// The current settings into the settings file: a REPLACE_* result, criticalError set by the DOS layer.
static int16_t writeCurrentSettings() {
  SettingsValues values;
  currentSettingsValues(&values);
  criticalError = 0;
  return writeSettingsFile(settingsFilePath.c_str(), values);
}

void saveSettingsQuietly() {
  writeCurrentSettings();
  criticalError = 0;
}

void saveSettings() {
  // A settings file that may not be written (REPLACE_CANNOT_CREATE) is left alone without a word.
  const int16_t result = writeCurrentSettings();
  if (result == REPLACE_DISK_FULL) {
    errorDiskFull();
    waitAnyKey();
  } else if (result == REPLACE_IO_ERROR || criticalError) {
    // An I/O failure that left no critical code is shown as error 3.
    errorDiskAccess(criticalError ? criticalError : 3);
    waitAnyKey();
  }
  criticalError = 0;
}
