// The settings values that the subsystems read: the program paths and the chosen serial port and
// display mode. Start-up sets the defaults and then takes what the settings file holds; shutdown
// writes them back (app/settings_load_save).
#pragma once
#include <cstdint>

constexpr int16_t SETTINGS_DIRECTORY_SIZE = 30;  // bytes of a directory buffer (28 characters are kept)
constexpr int16_t SETTINGS_FILE_NAME_SIZE = 15;  // bytes of a file name buffer

extern const char* const DEFAULT_DATA_FILE_NAME;  // "ZEP71R.DAT": the name of a new data set

extern char dataDirectory[SETTINGS_DIRECTORY_SIZE];  // directory of the data files
extern char dataFileName[SETTINGS_FILE_NAME_SIZE];   // name of the current data file (not stored)
extern char helpDirectory[SETTINGS_DIRECTORY_SIZE];  // directory of the help file
extern char helpFileName[SETTINGS_FILE_NAME_SIZE];   // "ZEP71R.HLP"
extern uint8_t comPort;                              // 0 COM1, 1 COM2
extern uint8_t blackWhiteMode;                       // 1 "Black & White", any other value "Color"

void setDefaultPaths();  // the default directories and file names
