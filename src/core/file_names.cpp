// The data files' names: the ".DAT" extension cut and added, and a file's path in its directory.
#include "core/file_names.h"

#include <cstdio>
#include <cstring>

static const size_t NAME_CHARACTERS = 8;  // characters of a DOS name before its extension

void stripExtension(char* name) {
  int16_t cut = 9;
  for (int16_t i = 0; i < 9; ++i) {
    if (name[i] == '.') {
      cut = i;
      break;
    }
  }
  for (int16_t i = cut; i <= 11; ++i) name[i] = '\0';
}

void appendExtension(char* name) {
  // A DOS name has at most eight characters before its extension; so the result always fits the
  // 13 bytes of a file name.
  const size_t length = strnlen(name, NAME_CHARACTERS);
  std::memcpy(name + length, DATA_FILE_EXTENSION, sizeof DATA_FILE_EXTENSION);
}

void buildDataFilePath(const char* directory, const char* name, char* out) {
  // A drive root such as A:\ already ends with its separator.
  const char* separator = std::strlen(directory) > 3 ? "\\" : "";
  std::snprintf(out, DATA_FILE_PATH_SIZE, "%s%s%s", directory, separator, name);
}
