#include "core/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/program_state.h"
#include "platform/dos_files.h"
#include "screen/dialogs.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"
#include "setup/setup_screens.h"

const char* const SETTINGS_FILE_NAME = "ZEP71R.BK";

char dataDirectory[30];
char dataFileName[15];
char helpDirectory[30];
char helpFileName[15];
uint8_t comPort = 0;
uint8_t blackWhiteMode = 1;

static void setText(char* field, size_t size, const char* value) {
  std::memset(field, 0, size);
  std::strncpy(field, value, size - 1);
}

void setDefaultPaths() {
  setText(dataDirectory, sizeof dataDirectory, "A:\\ZEP71R\\DATA");
  setText(dataFileName, sizeof dataFileName, "ZEP71R.DAT");
  setText(helpDirectory, sizeof helpDirectory, "A:\\ZEP71R");
  setText(helpFileName, sizeof helpFileName, "ZEP71R.HLP");
}

void buildSettingsRecord(SettingsRecord* record) {
  std::memset(record->bytes, 0, SETTINGS_SIZE);
  std::memcpy(record->bytes, colorScheme, COLOR_ROLE_COUNT);
  record->bytes[10] = blackWhiteMode;
  record->bytes[11] = comPort;
  std::memcpy(record->bytes + 12, dataDirectory, SETTINGS_TEXT_LENGTH);
  std::memcpy(record->bytes + 40, helpDirectory, SETTINGS_TEXT_LENGTH);
}

void takeSettingsRecord(const SettingsRecord& record) {
  std::memcpy(colorScheme, record.bytes, COLOR_ROLE_COUNT);
  blackWhiteMode = record.bytes[10];
  comPort = record.bytes[11];
  if (!hasSecondSerialPort()) comPort = 0;
  // Each directory takes at most its 28 bytes; the buffer's last two bytes stay NUL.
  std::memset(dataDirectory, 0, sizeof dataDirectory);
  std::memcpy(dataDirectory, record.bytes + 12, SETTINGS_TEXT_LENGTH);
  std::memset(helpDirectory, 0, sizeof helpDirectory);
  std::memcpy(helpDirectory, record.bytes + 40, SETTINGS_TEXT_LENGTH);
  if (monochrome) {
    blackWhiteMode = 1;
    applyMonochromeScheme();
  } else if (blackWhiteMode != 1) {
    applyStoredScheme();
  } else {
    applyMonochromeScheme();
  }
}

// Reads exactly one record; fewer bytes (a short file, a directory of that name) read nothing.
static bool readRecord(int fd, SettingsRecord* record) {
  size_t have = 0;
  while (have < sizeof record->bytes) {
    ssize_t n = read(fd, record->bytes + have, sizeof record->bytes - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    have += static_cast<size_t>(n);
  }
  return true;
}

void loadSettings() {
  criticalError = 0;
  int fd = open(SETTINGS_FILE_NAME, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    HostErrorOutcome outcome = hostErrorOutcome(errno);
    if (outcome.kind == HOST_ERROR_CRITICAL)
      dosRaiseCriticalError(DOS_DRIVE_UNKNOWN, false, outcome.criticalCode);
  }
  if (criticalError) {
    errorDiskAccess(criticalError);
    criticalError = 0;
    if (fd >= 0) close(fd);
    return;
  }
  if (fd < 0) return;
  SettingsRecord record;
  bool complete = readRecord(fd, &record);
  close(fd);
  if (complete) takeSettingsRecord(record);
}

// The file is writable but its directory is not, so no temporary file can stand beside it: the
// record is written over the old one, which is all that can be done there.
static int16_t writeInPlace(const SettingsRecord& record) {
  int fd = open(SETTINGS_FILE_NAME, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return REPLACE_CANNOT_CREATE;
  size_t done = 0;
  while (done < sizeof record.bytes) {
    ssize_t n = write(fd, record.bytes + done, sizeof record.bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int16_t result = done == sizeof record.bytes ? REPLACE_DONE : REPLACE_IO_ERROR;
  if (result == REPLACE_IO_ERROR && (errno == ENOSPC || errno == EDQUOT)) result = REPLACE_DISK_FULL;
  if (close(fd) != 0 && result == REPLACE_DONE) result = REPLACE_IO_ERROR;
  return result;
}

void saveSettings() {
  SettingsRecord record;
  buildSettingsRecord(&record);
  criticalError = 0;
  // A settings file that may not be written (REPLACE_CANNOT_CREATE) is left alone without a word.
  int16_t result = writeFileReplacing(SETTINGS_FILE_NAME, record.bytes, SETTINGS_SIZE);
  if (result == REPLACE_CANNOT_CREATE && access(SETTINGS_FILE_NAME, W_OK) == 0) result = writeInPlace(record);
  if (result == REPLACE_DISK_FULL) {
    errorDiskFull();
    waitAnyKey();
  } else if (result == REPLACE_IO_ERROR || criticalError) {
    errorDiskAccess(criticalError ? criticalError : 3);
    waitAnyKey();
  }
  criticalError = 0;
}
