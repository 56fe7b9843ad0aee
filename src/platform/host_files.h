// Files the program writes whole and reads whole by host path: the replacing write that every save
// goes through, and the read of a file outside the drives (the settings file, the help file's
// copy). A host error that DOS would raise as a critical error raises it (platform/critical_error).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// Safe replacing writes, for every file the program saves: a temporary file beside the target
// (".zep71r-HOST-PID-N.tmp", created exclusively, mode 0644 or the old file's mode), every write and
// the fsync checked, then renamed over the target; on failure the temporary file is removed and the
// old file stays. A target that is a symbolic link is followed and the file it names replaced. A
// target that could not be opened for writing (a directory, a read-only file) is refused; a
// writable one in a directory that takes no new file is overwritten in place (room made first, the
// whole at offset 0, synced; a failure writes the old bytes back). Temporary files of this host
// whose process no longer runs (a save that was killed) are removed from the directory written.
int16_t writeFileReplacing(const std::string& hostPath, const uint8_t* data, size_t size);  // REPLACE_*
// The same for a file of a drive: a critical error names the drive (0 = A:).
int16_t writeFileReplacingOnDrive(const std::string& hostPath, const uint8_t* data, size_t size, int drive);

// Files outside the drives (the settings file in the current directory), by host path.
constexpr int16_t HOST_READ_DONE = 0;  // opened; *got bytes were read (fewer at its end or on an error)
constexpr int16_t HOST_READ_NOT_OPENED = -1;  // missing or refused
constexpr int16_t HOST_READ_CRITICAL = -2;    // a hard error: the critical error was raised (drive unknown)
int16_t hostReadFile(const std::string& hostPath, uint8_t* data, size_t size, size_t* got);  // HOST_READ_*

std::string hostJoinPath(const std::string& dir,
                         const std::string& name);  // dir/name ("/" + name at the root)
