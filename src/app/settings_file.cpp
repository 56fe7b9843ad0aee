// The settings file ZEP71R.BK as a format: the 80-byte record built from the values and parsed
// into a candidate, and the file read and written whole.
#include "app/settings_file.h"

#include <cstring>

#include "platform/host_files.h"

const char* const SETTINGS_FILE_NAME = "ZEP71R.BK";

static constexpr int16_t DISPLAY_MODE_BYTE = 10;
static constexpr int16_t COM_PORT_BYTE = 11;
static constexpr int16_t DATA_DIRECTORY_BYTE = 12;
static constexpr int16_t HELP_DIRECTORY_BYTE = 40;

void buildSettingsRecord(const SettingsValues& values, SettingsRecord* record) {
  std::memset(record->bytes, 0, SETTINGS_SIZE);
  std::memcpy(record->bytes, values.colorScheme, SETTINGS_SCHEME_SIZE);
  record->bytes[DISPLAY_MODE_BYTE] = values.displayMode;
  record->bytes[COM_PORT_BYTE] = values.comPort;
  std::memcpy(record->bytes + DATA_DIRECTORY_BYTE, values.dataDirectory, SETTINGS_TEXT_LENGTH);
  std::memcpy(record->bytes + HELP_DIRECTORY_BYTE, values.helpDirectory, SETTINGS_TEXT_LENGTH);
}

void parseSettingsRecord(const SettingsRecord& record, SettingsValues* candidate) {
  std::memcpy(candidate->colorScheme, record.bytes, SETTINGS_SCHEME_SIZE);
  candidate->displayMode = record.bytes[DISPLAY_MODE_BYTE];
  candidate->comPort = record.bytes[COM_PORT_BYTE];
  // Each directory takes at most its 28 bytes; the buffer's last two bytes stay NUL.
  std::memset(candidate->dataDirectory, 0, sizeof candidate->dataDirectory);
  std::memcpy(candidate->dataDirectory, record.bytes + DATA_DIRECTORY_BYTE, SETTINGS_TEXT_LENGTH);
  std::memset(candidate->helpDirectory, 0, sizeof candidate->helpDirectory);
  std::memcpy(candidate->helpDirectory, record.bytes + HELP_DIRECTORY_BYTE, SETTINGS_TEXT_LENGTH);
}

int16_t readSettingsFile(const char* hostPath, SettingsValues* candidate) {
  SettingsRecord record;
  size_t got = 0;
  const int16_t opened = hostReadFile(hostPath, record.bytes, sizeof record.bytes, &got);
  if (opened == HOST_READ_CRITICAL) return SETTINGS_READ_DISK_ERROR;
  // A short file, or a directory of that name, holds no record.
  if (opened != HOST_READ_DONE || got != sizeof record.bytes) return SETTINGS_READ_NOTHING;
  parseSettingsRecord(record, candidate);
  return SETTINGS_READ_DONE;
}

int16_t writeSettingsFile(const char* hostPath, const SettingsValues& values) {
  SettingsRecord record;
  buildSettingsRecord(values, &record);
  // A writable file in a directory that takes no temporary file is written over in place there.
  return writeFileReplacing(hostPath, record.bytes, SETTINGS_SIZE);
}
