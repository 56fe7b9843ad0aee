// DOS files on the host: drive letters mapped to host directories, DOS paths such as
// A:\ZEP71R\DATA\X.DAT resolved case-insensitively inside their drive's directory, the file
// operations the program asks of DOS (open, exists, delete, find first/next, free space) and the
// critical-error interrupt 24h, raised where DOS would raise it.
//
// Critical errors: every operation below calls the installed handler with the DOS error code
//   0  write-protect      the host file system is read-only (EROFS)
//   2  drive not ready    the drive letter A: or B: is not mapped (a diskette drive without a disk),
//                         or a mapped drive's host directory is missing (a disk not inserted)
//   12 general failure    any other hard error of the host (EIO and the like)
// A missing file, a refused access, a full disk and an unmapped letter C: to Z: (an invalid drive)
// are ordinary failures, reported by the operation's result without a critical error.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_map.h"

// DOS critical-error codes (the low byte of DI that DOS hands to the interrupt 24h routine).
constexpr uint16_t CRITICAL_WRITE_PROTECT = 0;
constexpr uint16_t CRITICAL_DRIVE_NOT_READY = 2;
constexpr uint16_t CRITICAL_GENERAL_FAILURE = 12;

// Bits of the information byte (AH) handed to the handler; AL holds the drive number (0 = A:).
constexpr uint16_t CRITICAL_INFO_WRITE = 0x0100;    // the failed operation was a write
constexpr uint16_t CRITICAL_INFO_ACTIONS = 0x3800;  // fail, retry and ignore are allowed
constexpr uint8_t DOS_DRIVE_UNKNOWN = 0xFF;         // AL for a host file outside any drive

// How a host error looks to the program.
constexpr int16_t HOST_ERROR_NONE = 0;       // no error
constexpr int16_t HOST_ERROR_ORDINARY = 1;   // DOS return code only: not found, access denied, ...
constexpr int16_t HOST_ERROR_DISK_FULL = 2;  // no space left (ENOSPC, EDQUOT, EFBIG)
constexpr int16_t HOST_ERROR_CRITICAL = 3;   // DOS would raise interrupt 24h with `criticalCode`

struct HostErrorOutcome {
  int16_t kind;           // one of HOST_ERROR_*
  uint16_t criticalCode;  // CRITICAL_* when kind is HOST_ERROR_CRITICAL, else 0
};

// Results of dosResolvePath.
constexpr int16_t DOS_PATH_FOUND = 0;             // every component exists
constexpr int16_t DOS_PATH_NEW = 1;               // the directory exists, the last component does not
constexpr int16_t DOS_PATH_NO_DIRECTORY = 2;      // a directory on the way is missing or is a file
constexpr int16_t DOS_PATH_INVALID = -1;          // no drive letter, or a NUL in the path: refused
constexpr int16_t DOS_PATH_UNMAPPED = -2;         // the drive letter has no host directory
constexpr int16_t DOS_PATH_DRIVE_NOT_READY = -3;  // the drive's host directory is missing

// Results of writeFileReplacing and dosWriteFileReplacing.
constexpr int16_t REPLACE_DONE = 0;           // the new content is on disk under the target name
constexpr int16_t REPLACE_DISK_FULL = 1;      // no space left; the old file is unchanged
constexpr int16_t REPLACE_CANNOT_CREATE = 2;  // refused (access, missing directory, read-only file)
constexpr int16_t REPLACE_IO_ERROR = 3;       // a hard error; the critical-error handler was called

// The host calls used by the replacing write, replaceable so that tests can inject failures.
struct HostFileOps {
  int (*openFile)(const char* path, int flags, mode_t mode);    // open(2)
  ssize_t (*writeFile)(int fd, const void* data, size_t size);  // write(2)
  int (*syncFile)(int fd);                                      // fsync(2)
};

extern HostFileOps hostFileOps;  // the POSIX calls unless a test replaced them

// First run: create root/ZEP71R/DATA and copy the help file into root/ZEP71R when it is not there.
// helpSource is the help file itself or a directory holding ZEP71R.HLP; when missing it is skipped.
// Returns 0 ready, 1 the directories could not be created, 2 the help file could not be copied.
int16_t createDefaultDriveTree(const std::string& root, const std::string& helpSource);

// Paths. A DOS path starts with its drive letter; a path without one is refused. Every drive's
// current directory is its root, so A:X.DAT is A:\X.DAT; ".." stops at the root. Each component is
// matched case-insensitively (the exact spelling first, else the first variant in byte order); a
// component that is not there is kept in upper case, the name DOS would create.
int16_t dosResolvePath(std::string_view dosPath, std::string* hostPath);  // DOS_PATH_*; host path out

// Critical errors.
void dosSetCriticalErrorHandler(int (*handler)(uint16_t info, uint16_t code));  // null = none
void dosRaiseCriticalError(uint8_t drive, bool writing, uint16_t code);         // call the handler, if any
HostErrorOutcome hostErrorOutcome(int hostErrno);                               // how DOS would see errno

// Operations on DOS paths. A critical error is raised as listed at the top of this file.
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

// Safe replacing writes, for every file the program saves: a temporary file beside the target
// (".zep71r-HOST-PID-N.tmp", created exclusively, mode 0644 or the old file's mode), every write and
// the fsync checked, then renamed over the target; on failure the temporary file is removed and the
// old file stays. A target that is a symbolic link is followed and the file it names replaced. A
// target that could not be opened for writing (a directory, a read-only file) is refused; a
// writable one in a directory that takes no new file is overwritten in place (room made first, the
// whole at offset 0, synced; a failure writes the old bytes back). Temporary files of this host
// whose process no longer runs (a save that was killed) are removed from the directory written.
int16_t writeFileReplacing(const std::string& hostPath, const uint8_t* data, size_t size);  // REPLACE_*
int16_t dosWriteFileReplacing(const char* dosPath, const uint8_t* data, size_t size);       // REPLACE_*

// Files outside the drives (the settings file in the current directory), by host path.
constexpr int16_t HOST_READ_DONE = 0;  // opened; *got bytes were read (fewer at its end or on an error)
constexpr int16_t HOST_READ_NOT_OPENED = -1;  // missing or refused
constexpr int16_t HOST_READ_CRITICAL = -2;    // a hard error: the critical error was raised (drive unknown)
int16_t hostReadFile(const std::string& hostPath, uint8_t* data, size_t size, size_t* got);  // HOST_READ_*
