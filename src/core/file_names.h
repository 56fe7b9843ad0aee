// The names and paths of the data files: a DOS 8.3 name whose extension is always ".DAT", and
// the DOS path of a file in a directory. Plain text work, free of the disk and the screen.
#pragma once
#include <cstdint>

constexpr char DATA_FILE_EXTENSION[5] = ".DAT";
constexpr int16_t FILE_NAME_SIZE = 13;       // 8 name characters, the dot, 3 extension characters, NUL
constexpr int16_t DATA_FILE_PATH_SIZE = 60;  // bytes of a path built by buildDataFilePath

void stripExtension(char* name);   // cut the name at its dot (12-byte buffer at least)
void appendExtension(char* name);  // add ".DAT" after at most 8 characters (13-byte buffer)
// out := directory, a backslash unless the directory is a drive root such as A:\, then name.
void buildDataFilePath(const char* directory, const char* name, char* out);  // out: 60 bytes
