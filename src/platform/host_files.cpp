// Files the program writes whole and reads whole by host path: the replacing write (a temporary
// file beside the target renamed over it, or the old file overwritten in place where its directory
// takes no new file), the leftovers of killed saves removed, and the read of a whole file.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/critical_error.h"

static int openWithMode(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

HostFileOps hostFileOps = {openWithMode, ::write, ::fsync};

static unsigned temporaryCounter = 0;  // makes the temporary names of one process unique

std::string hostJoinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

static int16_t replaceResult(int hostErrno, int drive) {
  switch (reportHostError(hostErrno, drive, true)) {
    case HOST_ERROR_DISK_FULL:
      return REPLACE_DISK_FULL;
    case HOST_ERROR_ORDINARY:
      return REPLACE_CANNOT_CREATE;
    default:
      return REPLACE_IO_ERROR;
  }
}

// The file a path names when its last component is a symbolic link (a chain followed to its end,
// a relative link read from the link's directory): a save replaces that file, not the link. 0, or
// the errno that stopped it (ELOOP for a loop).
static int followLinks(const std::string& path, std::string* target) {
  *target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char to[4096];
    ssize_t n = readlink(target->c_str(), to, sizeof to - 1);
    if (n < 0) return errno;
    to[n] = '\0';
    size_t slash = target->rfind('/');
    if (to[0] == '/' || slash == std::string::npos)
      *target = to;
    else
      *target = target->substr(0, slash + 1) + to;
  }
  return ELOOP;
}

// This host's name as it goes into a temporary file's name.
static const std::string& temporaryHostName() {
  static std::string name;
  if (!name.empty()) return name;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "localhost");
  for (char* c = host; *c != '\0'; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '.' || *c == '-';
    if (!plain) *c = '_';
  }
  name = host;
  return name;
}

// ".zep71r-HOST-PID-N.tmp": the host and the process that made it, so a leftover can be told.
static std::string temporaryName(unsigned counter) {
  return ".zep71r-" + temporaryHostName() + "-" + std::to_string(getpid()) + "-" + std::to_string(counter) +
         ".tmp";
}

// The process of a temporary file of this host ("PID-N.tmp" after the host's prefix), or 0.
static pid_t temporaryFileProcess(std::string_view name) {
  const std::string prefix = ".zep71r-" + temporaryHostName() + "-";
  if (name.substr(0, prefix.size()) != prefix) return 0;
  name.remove_prefix(prefix.size());
  size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() < dash + 6) return 0;
  if (name.substr(name.size() - 4) != ".tmp") return 0;
  std::string_view pid = name.substr(0, dash);
  std::string_view counter = name.substr(dash + 1, name.size() - 4 - dash - 1);
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || !digits(counter)) return 0;
  long value = std::stol(std::string(pid));
  return value > 0 && value <= INT32_MAX ? static_cast<pid_t>(value) : 0;
}

// The temporary files that a process of this host left in dir when it was killed during a save:
// its process no longer runs. Another host's (on a shared drive) cannot be judged and stay.
static void removeStaleTemporaryFiles(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    pid_t owner = temporaryFileProcess(entry->d_name);
    if (owner == 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // it runs (or belongs to another user)
    unlinkat(dirfd(listing), entry->d_name, 0);
  }
  closedir(listing);
}

// Hands all of data to the file, as often as the file system takes a part: 0, or the errno that
// stopped it (ENOSPC when a write makes no progress: the device takes no more).
static int writeWhole(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t written = hostFileOps.writeFile(fd, data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    done += static_cast<size_t>(written);
  }
  return 0;
}

// Overwrites an existing file in place, for a file whose directory takes no temporary file. A data
// file keeps its size, so its blocks are there already; a shorter old file gets its room first. The
// whole content goes in at offset 0 (in one write, as the file system takes it) and is synced; on a
// failure the old bytes are written back. A longer old file is cut to the new length at the end.
static int16_t writeInPlace(const std::string& hostPath, const uint8_t* data, size_t size, int drive) {
  int fd = hostFileOps.openFile(hostPath.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return replaceResult(errno, drive);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return REPLACE_CANNOT_CREATE;
  }
  const size_t oldSize = static_cast<size_t>(st.st_size);
  std::vector<uint8_t> old(oldSize < size ? oldSize : size);
  const ssize_t got = pread(fd, old.data(), old.size(), 0);
  if (got != static_cast<ssize_t>(old.size())) {
    const int error = got < 0 ? errno : EIO;
    close(fd);
    return replaceResult(error, drive);  // nothing was written
  }
  int failure = 0;
  if (oldSize < size) {
    int allocated = posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (allocated != 0 && allocated != EOPNOTSUPP) failure = allocated;
  }
  if (failure == 0) failure = writeWhole(fd, data, size);
  if (failure == 0 && hostFileOps.syncFile(fd) != 0) failure = errno;
  if (failure != 0) {
    // Whatever part of the new content went in is taken out again.
    const bool restored = pwrite(fd, old.data(), old.size(), 0) == static_cast<ssize_t>(old.size());
    const int cut = restored && oldSize < size ? ftruncate(fd, static_cast<off_t>(oldSize)) : 0;
    (void)cut;  // nothing more can be done about a failure here; the failure above is reported
    fsync(fd);
    close(fd);
    return replaceResult(failure, drive);
  }
  if (oldSize > size && (ftruncate(fd, static_cast<off_t>(size)) != 0 || fsync(fd) != 0)) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  return failure == 0 ? REPLACE_DONE : replaceResult(failure, drive);
}

// Writes a temporary file beside the target and renames it over the target. A target that is a
// symbolic link is followed: the file it names is replaced, and the link stays. A target that the
// program could not open for writing (a directory, a read-only file) is refused as DOS refuses it;
// a writable one in a directory that takes no new file is overwritten in place.
int16_t writeFileReplacingOnDrive(const std::string& givenPath, const uint8_t* data, size_t size, int drive) {
  std::string hostPath;
  if (int error = followLinks(givenPath, &hostPath); error != 0) return replaceResult(error, drive);
  struct stat target;
  bool exists = stat(hostPath.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) return REPLACE_CANNOT_CREATE;
  if (exists && access(hostPath.c_str(), W_OK) != 0) return replaceResult(errno, drive);

  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  mode_t mode = exists ? (target.st_mode & 07777) : 0644;
  removeStaleTemporaryFiles(dir);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = hostJoinPath(dir, temporaryName(temporaryCounter++));
    fd = hostFileOps.openFile(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EACCES || errno == EPERM) && exists && S_ISREG(target.st_mode))
      return writeInPlace(hostPath, data, size, drive);
    if (fd < 0 && errno != EEXIST) return replaceResult(errno, drive);
  }
  if (fd < 0) return REPLACE_CANNOT_CREATE;
  if (exists) fchmod(fd, mode);  // the replacement keeps the old file's permissions, whatever the umask

  int failure = writeWhole(fd, data, size);
  if (failure == 0 && hostFileOps.syncFile(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.c_str(), hostPath.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.c_str());
    return replaceResult(failure, drive);
  }

  // The new directory entry reaches the disk as well; a failure here leaves a complete file.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return REPLACE_DONE;
}

int16_t writeFileReplacing(const std::string& hostPath, const uint8_t* data, size_t size) {
  if (hostPath.empty()) return REPLACE_CANNOT_CREATE;
  return writeFileReplacingOnDrive(hostPath, data, size, DOS_DRIVE_UNKNOWN);
}

int16_t hostReadFile(const std::string& hostPath, uint8_t* data, size_t size, size_t* got) {
  *got = 0;
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (reportHostError(errno, DOS_DRIVE_UNKNOWN, false) == HOST_ERROR_CRITICAL) return HOST_READ_CRITICAL;
    return HOST_READ_NOT_OPENED;
  }
  while (*got < size) {
    ssize_t n = read(fd, data + *got, size - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or an error (a directory of that name reads nothing)
    *got += static_cast<size_t>(n);
  }
  close(fd);
  return HOST_READ_DONE;
}
