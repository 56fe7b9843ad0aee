// DOS files on the host: drive letters mapped to host directories, DOS paths such as
// A:\ZEP71R\DATA\X.DAT resolved case-insensitively inside their drive's directory, and the file
// operations the program asks of DOS (open, exists, delete, find first/next, free space, the
// replacing write), which raise the critical-error interrupt 24h where DOS would raise it
// (platform/critical_error: the codes, and the failures that stay ordinary).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical_error.h"
#include "platform/drive_map.h"
#include "platform/host_files.h"

// Results of dosResolvePath.
constexpr int16_t DOS_PATH_FOUND = 0;             // every component exists
constexpr int16_t DOS_PATH_NEW = 1;               // the directory exists, the last component does not
constexpr int16_t DOS_PATH_NO_DIRECTORY = 2;      // a directory on the way is missing or is a file
constexpr int16_t DOS_PATH_INVALID = -1;          // no drive letter, or a NUL in the path: refused
constexpr int16_t DOS_PATH_UNMAPPED = -2;         // the drive letter has no host directory
constexpr int16_t DOS_PATH_DRIVE_NOT_READY = -3;  // the drive's host directory is missing

// First run: create root/ZEP71R/DATA and copy the help file into root/ZEP71R when it is not there.
// helpSource is the help file itself or a directory holding ZEP71R.HLP; when missing it is skipped.
// Returns 0 ready, 1 the directories could not be created, 2 the help file could not be copied.
int16_t createDefaultDriveTree(const std::string& root, const std::string& helpSource);

// Paths. A DOS path starts with its drive letter; a path without one is refused. Every drive's
// current directory is its root, so A:X.DAT is A:\X.DAT; ".." stops at the root. Each component is
// matched case-insensitively (the exact spelling first, else the first variant in byte order); a
// component that is not there is kept in upper case, the name DOS would create.
int16_t dosResolvePath(std::string_view dosPath, std::string* hostPath);  // DOS_PATH_*; host path out

// Operations on DOS paths. A critical error is raised as platform/critical_error lists.
FILE* dosOpenRead(const char* dosPath);        // binary read of an existing file; null if it cannot
FILE* dosOpenWrite(const char* dosPath);       // binary write, created or truncated; null if it cannot
bool dosFileExists(const char* dosPath);       // an ordinary file (not a directory) exists
bool dosDirectoryExists(const char* dosPath);  // a directory (or the drive's root) exists
int16_t dosDeleteFile(const char* dosPath);    // 0 deleted; -1 not (missing, read-only, directory)
// Ordinary files in a directory whose names are DOS 8.3 names with that extension ("DAT" or
// ".DAT", any case), in upper case, sorted, unique, at most maxNames. Returns the number of names,
// -1 when the directory does not exist, -2 when a critical error was raised.
int dosFindFiles(const char* dosDirectory, const char* extension, std::vector<std::string>* names,
                 int maxNames);
// Free bytes on a drive, at most 0xFFFFFFFF. 0 done; -1 no such drive; -2 critical error raised.
int16_t dosFreeSpace(char driveLetter, uint32_t* bytes);
uint32_t clampFreeBytes(uint64_t blocks, uint64_t blockSize);  // blocks x size, at most 0xFFFFFFFF

// The replacing write of writeFileReplacing (platform/host_files) for a file by DOS path.
int16_t dosWriteFileReplacing(const char* dosPath, const uint8_t* data, size_t size);  // REPLACE_*
