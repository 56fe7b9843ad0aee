// The settings file ZEP71R.BK in the current directory, as a format: the 80-byte record, built
// from the settings values and parsed into a candidate, and the file read and written whole. No
// dialogs and no program state here; app/settings_load_save takes the values in and out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/settings.h"

constexpr int16_t SETTINGS_SIZE = 80;
constexpr int16_t SETTINGS_SCHEME_SIZE = 10;  // bytes of the colour scheme, one per colour role
constexpr int16_t SETTINGS_TEXT_LENGTH = 28;  // bytes of a directory kept in the file
extern const char* const SETTINGS_FILE_NAME;  // "ZEP71R.BK"

// The 80-byte record: the whole content of the file.
struct SettingsRecord {
  uint8_t bytes[SETTINGS_SIZE];  // 0-9 scheme, 10 display mode, 11 port, 12-39 data dir, 40-67 help dir
};

// The values a record carries, as they stand in it: no machine limits applied.
struct SettingsValues {
  uint8_t colorScheme[SETTINGS_SCHEME_SIZE];    // the stored colour scheme
  uint8_t displayMode;                          // 1 "Black & White", any other value "Color"
  uint8_t comPort;                              // 0 COM1, 1 COM2 (other values as stored)
  char dataDirectory[SETTINGS_DIRECTORY_SIZE];  // its 28 bytes as stored, the last two bytes NUL
  char helpDirectory[SETTINGS_DIRECTORY_SIZE];  // the same
};

// Results of readSettingsFile.
constexpr int16_t SETTINGS_READ_DONE = 0;        // a whole record was read into the candidate
constexpr int16_t SETTINGS_READ_NOTHING = 1;     // no file, or fewer than 80 bytes: nothing to take
constexpr int16_t SETTINGS_READ_DISK_ERROR = 2;  // a disk error (the critical-error routine has its code)

void buildSettingsRecord(const SettingsValues& values, SettingsRecord* record);     // the record of values
void parseSettingsRecord(const SettingsRecord& record, SettingsValues* candidate);  // the values of a record
// Read the file at hostPath into a candidate (left alone unless the result is SETTINGS_READ_DONE).
int16_t readSettingsFile(const char* hostPath, SettingsValues* candidate);
// Write the record of values to hostPath, replacing the old file only when complete, or in place when
// the directory takes no temporary file but the file may be written: a REPLACE_* result.
int16_t writeSettingsFile(const char* hostPath, const SettingsValues& values);
