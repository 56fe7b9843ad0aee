// The settings file ZEP71R.BK in the current directory and the program paths it carries: the
// colour scheme, the display mode, the serial port and the data and help directories.
#pragma once
#include <cstdint>

constexpr int16_t SETTINGS_SIZE = 80;
constexpr int16_t SETTINGS_TEXT_LENGTH = 28;  // bytes of a directory kept in the file
extern const char* const SETTINGS_FILE_NAME;  // "ZEP71R.BK"

// The 80-byte record: the whole content of the file.
struct SettingsRecord {
  uint8_t bytes[SETTINGS_SIZE];  // 0-9 scheme, 10 display mode, 11 port, 12-39 data dir, 40-67 help dir
};

extern char dataDirectory[30];  // directory of the data files
extern char dataFileName[15];   // name of the current data file (not stored)
extern char helpDirectory[30];  // directory of the help file
extern char helpFileName[15];   // "ZEP71R.HLP"
extern uint8_t comPort;         // 0 COM1, 1 COM2
extern uint8_t blackWhiteMode;  // 1 "Black & White", any other value "Color"

void setDefaultPaths();                                 // the default directories and file names
void buildSettingsRecord(SettingsRecord* record);       // the record of the values in memory
void takeSettingsRecord(const SettingsRecord& record);  // the values of a record read from the file
void loadSettings();  // read the file at start-up; the defaults stay when it is missing or short
void saveSettings();  // write the file at shutdown, replacing the old one only when complete
