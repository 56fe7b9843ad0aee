// The settings file at start-up and shutdown: the values in memory taken from and given to the
// file's format (app/settings_file), with the machine's limits, and the disk-error messages.
#pragma once
#include <string>

#include "app/settings_file.h"

// The settings file: SETTINGS_FILE_NAME in the current directory, unless --settings named another.
extern std::string settingsFilePath;

void currentSettingsValues(
    SettingsValues* values);  // the stored colour scheme, display mode, port, directories
// Take the values into memory: no COM2 on the machine gives COM1; a monochrome adapter gives
// "Black & White"; the working colours follow the display mode.
void takeSettingsValues(const SettingsValues& values);
void loadSettings();         // read the file at start-up; the defaults stay when it is missing or short
void saveSettings();         // write the file at shutdown; a failure is reported and the old file kept
void saveSettingsQuietly();  // the same when a fatal signal ends the program: nothing shown or waited for
