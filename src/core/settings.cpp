// The settings values the subsystems read (paths, serial port, display mode) and their defaults.
#include "core/settings.h"

#include <cstring>

// Holds the shared settings buffers and loads their default paths through one bounded copy helper.
const char* const DEFAULT_DATA_FILE_NAME = "ZEP71R.DAT";

char dataDirectory[SETTINGS_DIRECTORY_SIZE];
char dataFileName[SETTINGS_FILE_NAME_SIZE];
char helpDirectory[SETTINGS_DIRECTORY_SIZE];
char helpFileName[SETTINGS_FILE_NAME_SIZE];
uint8_t comPort = 0;
uint8_t blackWhiteMode = 1;

static void setText(char* field, size_t size, const char* value) {
  // Zeroing first keeps the text terminated: strncpy writes at most size - 1 bytes, so a 15-byte
  // file name buffer holds 14 characters and a final 0.
  std::memset(field, 0, size);
  std::strncpy(field, value, size - 1);
}

void setDefaultPaths() {
  setText(dataDirectory, sizeof dataDirectory, "A:\\ZEP71R\\DATA");
  setText(dataFileName, sizeof dataFileName, DEFAULT_DATA_FILE_NAME);
  setText(helpDirectory, sizeof helpDirectory, "A:\\ZEP71R");
  setText(helpFileName, sizeof helpFileName, "ZEP71R.HLP");
}
