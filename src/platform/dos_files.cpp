// DOS files on the host: path resolution inside a drive's directory, the DOS file operations,
// the critical-error interrupt and the replacing write.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

static int openWithMode(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

HostFileOps hostFileOps = {openWithMode, ::write, ::fsync};

static int (*criticalErrorHandler)(uint16_t info, uint16_t code) = nullptr;  // the interrupt 24h routine
static unsigned temporaryCounter = 0;  // makes the temporary names of one process unique

// ---------------------------------------------------------------------------------------------
// Critical errors

void dosSetCriticalErrorHandler(int (*handler)(uint16_t info, uint16_t code)) {
  criticalErrorHandler = handler;
}

// The handler's answer (ignore, retry, abort, fail) is not acted on: the operation that met the
// error fails and reports it through its result, as a DOS call does after "ignore" or "fail".
void dosRaiseCriticalError(uint8_t drive, bool writing, uint16_t code) {
  if (criticalErrorHandler == nullptr) return;
  uint16_t info = CRITICAL_INFO_ACTIONS | (writing ? CRITICAL_INFO_WRITE : 0) | drive;
  criticalErrorHandler(info, code);
}

HostErrorOutcome hostErrorOutcome(int hostErrno) {
  switch (hostErrno) {
    case 0:
      return {HOST_ERROR_NONE, 0};
    case EROFS:
      return {HOST_ERROR_CRITICAL, CRITICAL_WRITE_PROTECT};
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return {HOST_ERROR_CRITICAL, CRITICAL_DRIVE_NOT_READY};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {HOST_ERROR_DISK_FULL, 0};
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EBUSY:
    case ETXTBSY:
    case EMLINK:
    case ENOTEMPTY:
    case EAGAIN:
    case EBADF:
      return {HOST_ERROR_ORDINARY, 0};
    default:  // EIO and every other hard error of the host
      return {HOST_ERROR_CRITICAL, CRITICAL_GENERAL_FAILURE};
  }
}

// Classifies a host error of an operation on a drive and raises the critical error it stands for.
static int16_t reportHostError(int hostErrno, int drive, bool writing) {
  HostErrorOutcome outcome = hostErrorOutcome(hostErrno);
  if (outcome.kind == HOST_ERROR_CRITICAL) {
    dosRaiseCriticalError(static_cast<uint8_t>(drive), writing, outcome.criticalCode);
  }
  return outcome.kind;
}

// ---------------------------------------------------------------------------------------------
// Paths

static char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

static std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperAscii(c);
  return result;
}

static bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

static std::string joinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

static bool isHostDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of a host directory that a DOS component names: the exact spelling when it is there,
// else the first of its case variants in byte order. A directory that cannot be listed is
// asked for the name as typed.
static bool findEntry(const std::string& dir, const std::string& component, std::string* name) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) {
    struct stat st;
    if (lstat(joinHost(dir, component).c_str(), &st) != 0) return false;
    *name = component;
    return true;
  }
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == ".." || !sameIgnoringCase(entryName, component)) continue;
    if (entryName == component) {
      *name = component;
      found = true;
      break;
    }
    if (!found || entryName < *name) *name = std::string(entryName);
    found = true;
  }
  closedir(listing);
  return found;
}

// Resolves a DOS path and tells the drive number (or -1 when the path names none).
static int16_t resolvePath(std::string_view dosPath, std::string* hostPath, int* drive) {
  *drive = -1;
  hostPath->clear();
  if (dosPath.find('\0') != std::string_view::npos) return DOS_PATH_INVALID;
  if (dosPath.size() < 2 || dosPath[1] != ':' || driveNumber(dosPath[0]) < 0) return DOS_PATH_INVALID;
  *drive = driveNumber(dosPath[0]);
  std::string root = driveHostDirectory(dosPath[0]);
  if (root.empty()) return DOS_PATH_UNMAPPED;
  *hostPath = root;
  if (!isHostDirectory(root)) return DOS_PATH_DRIVE_NOT_READY;

  // Components as typed, split at backslashes and slashes. Every drive's current directory is its
  // root, so "A:X.DAT" is A:\X.DAT. "." is skipped and ".." goes up one level but never above the
  // root (as on DOS, C:\.. is C:\), so the result always lies inside the drive's directory.
  std::vector<std::string> components;
  size_t start = 2;
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    std::string_view component = dosPath.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.emplace_back(component);
    }
    start = end + 1;
  }

  int16_t state = DOS_PATH_FOUND;
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string name;
    if (state == DOS_PATH_FOUND && findEntry(*hostPath, components[i], &name)) {
      *hostPath = joinHost(*hostPath, name);
      if (!last && !isHostDirectory(*hostPath)) state = DOS_PATH_NO_DIRECTORY;
    } else {
      // A name that is not there yet is kept in upper case, as DOS would create it.
      *hostPath = joinHost(*hostPath, upperCase(components[i]));
      if (state == DOS_PATH_FOUND) state = last ? DOS_PATH_NEW : DOS_PATH_NO_DIRECTORY;
    }
  }
  return state;
}

int16_t dosResolvePath(std::string_view dosPath, std::string* hostPath) {
  std::string resolved;
  int drive;
  int16_t state = resolvePath(dosPath, &resolved, &drive);
  if (hostPath != nullptr) *hostPath = resolved;
  return state;
}

// Resolves the path of an operation. A diskette drive (A:, B:) without a directory, and a drive
// whose directory is missing, are drives without a disk: drive not ready. Any other unmapped
// letter is an invalid drive, which DOS reports without a critical error.
static int16_t resolveForOperation(const char* dosPath, bool writing, std::string* hostPath, int* drive) {
  if (dosPath == nullptr) return DOS_PATH_INVALID;
  int16_t state = resolvePath(dosPath, hostPath, drive);
  if (state == DOS_PATH_DRIVE_NOT_READY || (state == DOS_PATH_UNMAPPED && *drive <= 1)) {
    dosRaiseCriticalError(static_cast<uint8_t>(*drive), writing, CRITICAL_DRIVE_NOT_READY);
    return DOS_PATH_DRIVE_NOT_READY;
  }
  return state;
}

// ---------------------------------------------------------------------------------------------
// Operations

// Opens a resolved file with stdio; a directory is refused as DOS refuses it (access denied).
static FILE* openResolved(const std::string& hostPath, const char* mode, int drive, bool writing) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  FILE* file = fopen(hostPath.c_str(), mode);
  if (file == nullptr) reportHostError(errno, drive, writing);
  return file;
}

FILE* dosOpenRead(const char* dosPath) {
  std::string hostPath;
  int drive;
  if (resolveForOperation(dosPath, false, &hostPath, &drive) != DOS_PATH_FOUND) return nullptr;
  return openResolved(hostPath, "rbe", drive, false);
}

FILE* dosOpenWrite(const char* dosPath) {
  std::string hostPath;
  int drive;
  int16_t state = resolveForOperation(dosPath, true, &hostPath, &drive);
  if (state != DOS_PATH_FOUND && state != DOS_PATH_NEW) return nullptr;
  return openResolved(hostPath, "wbe", drive, true);
}

// The kind of an existing entry, or -1 (a hard error of the host raises its critical error).
static int entryType(const char* dosPath) {
  std::string hostPath;
  int drive;
  if (resolveForOperation(dosPath, false, &hostPath, &drive) != DOS_PATH_FOUND) return -1;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    reportHostError(errno, drive, false);
    return -1;
  }
  return static_cast<int>(st.st_mode & S_IFMT);
}

bool dosFileExists(const char* dosPath) {
  return entryType(dosPath) == S_IFREG;
}

bool dosDirectoryExists(const char* dosPath) {
  return entryType(dosPath) == S_IFDIR;
}

// A file the program could not open for writing (DOS: the read-only attribute) is not deleted.
int16_t dosDeleteFile(const char* dosPath) {
  std::string hostPath;
  int drive;
  if (resolveForOperation(dosPath, true, &hostPath, &drive) != DOS_PATH_FOUND) return -1;
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) {
    reportHostError(errno, drive, true);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) return -1;
  if (access(hostPath.c_str(), W_OK) != 0 || unlink(hostPath.c_str()) != 0) {
    reportHostError(errno, drive, true);
    return -1;
  }
  return 0;
}

static bool isDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// A DOS 8.3 name: one to eight name characters, a dot and the extension (any case).
static bool isDosNameWithExtension(std::string_view name, std::string_view extension) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
  for (size_t i = 0; i < dot; ++i) {
    if (!isDosNameCharacter(name[i])) return false;
  }
  return sameIgnoringCase(name.substr(dot + 1), extension);
}

int dosFindFiles(const char* dosDirectory, const char* extension, std::vector<std::string>* names,
                 int maxNames) {
  names->clear();
  std::string hostPath;
  int drive;
  int16_t state = resolveForOperation(dosDirectory, false, &hostPath, &drive);
  if (state == DOS_PATH_DRIVE_NOT_READY) return -2;
  if (state != DOS_PATH_FOUND) return -1;
  DIR* listing = opendir(hostPath.c_str());
  if (listing == nullptr) return reportHostError(errno, drive, false) == HOST_ERROR_CRITICAL ? -2 : -1;

  std::string_view wanted = extension != nullptr ? extension : "";
  if (!wanted.empty() && wanted[0] == '.') wanted.remove_prefix(1);
  if (wanted.empty() || wanted.size() > 3) {
    closedir(listing);
    return 0;
  }
  std::vector<std::string> found;
  int listingError = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      listingError = errno;
      break;
    }
    if (!isDosNameWithExtension(entry->d_name, wanted)) continue;
    struct stat st;
    if (fstatat(dirfd(listing), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back(upperCase(entry->d_name));
  }
  closedir(listing);
  if (listingError != 0 && reportHostError(listingError, drive, false) == HOST_ERROR_CRITICAL) return -2;

  // Host names that differ only in case are one DOS name: it is listed once.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (maxNames < 0) maxNames = 0;
  if (found.size() > static_cast<size_t>(maxNames)) found.resize(maxNames);
  *names = std::move(found);
  return static_cast<int>(names->size());
}

uint32_t clampFreeBytes(uint64_t blocks, uint64_t blockSize) {
  if (blockSize == 0) return 0;
  if (blocks > UINT32_MAX / blockSize) return UINT32_MAX;
  return static_cast<uint32_t>(blocks * blockSize);
}

int16_t dosFreeSpace(char driveLetter, uint32_t* bytes) {
  *bytes = 0;
  int drive = driveNumber(driveLetter);
  if (drive < 0) return -1;
  std::string root = driveHostDirectory(driveLetter);
  if (root.empty() && drive > 1) return -1;
  if (root.empty() || !isHostDirectory(root)) {
    dosRaiseCriticalError(static_cast<uint8_t>(drive), false, CRITICAL_DRIVE_NOT_READY);
    return -2;
  }
  struct statvfs fs;
  if (statvfs(root.c_str(), &fs) != 0) {
    return reportHostError(errno, drive, false) == HOST_ERROR_CRITICAL ? -2 : -1;
  }
  // A read-only file system has no room to offer; it is a write-protected disk.
  if (fs.f_flag & ST_RDONLY) {
    dosRaiseCriticalError(static_cast<uint8_t>(drive), true, CRITICAL_WRITE_PROTECT);
    return -2;
  }
  *bytes = clampFreeBytes(fs.f_bavail, fs.f_frsize);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Replacing writes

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
static int16_t writeReplacing(const std::string& givenPath, const uint8_t* data, size_t size, int drive) {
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
    temporary = joinHost(dir, temporaryName(temporaryCounter++));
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
  return writeReplacing(hostPath, data, size, DOS_DRIVE_UNKNOWN);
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

int16_t dosWriteFileReplacing(const char* dosPath, const uint8_t* data, size_t size) {
  std::string hostPath;
  int drive;
  int16_t state = resolveForOperation(dosPath, true, &hostPath, &drive);
  if (state == DOS_PATH_DRIVE_NOT_READY) return REPLACE_IO_ERROR;
  if (state != DOS_PATH_FOUND && state != DOS_PATH_NEW) return REPLACE_CANNOT_CREATE;
  return writeReplacing(hostPath, data, size, drive);
}

// ---------------------------------------------------------------------------------------------
// First run

// Creates a directory and the ones above it; true when it exists afterwards.
static bool makeDirectories(const std::string& path) {
  if (path.empty() || isHostDirectory(path)) return !path.empty();
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0755) == 0 || isHostDirectory(path);
}

int16_t createDefaultDriveTree(const std::string& root, const std::string& helpSource) {
  std::string programDir = joinHost(root, "ZEP71R");
  if (root.empty() || !makeDirectories(joinHost(programDir, "DATA"))) return 1;

  std::string target = joinHost(programDir, "ZEP71R.HLP");
  struct stat st;
  if (helpSource.empty() || stat(target.c_str(), &st) == 0) return 0;
  std::string source = isHostDirectory(helpSource) ? joinHost(helpSource, "ZEP71R.HLP") : helpSource;
  FILE* file = fopen(source.c_str(), "rbe");
  if (file == nullptr) return 0;
  std::vector<uint8_t> content;
  uint8_t chunk[8192];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) content.insert(content.end(), chunk, chunk + got);
  bool readFailed = ferror(file) != 0;
  fclose(file);
  if (readFailed) return 2;
  return writeFileReplacing(target, content.data(), content.size()) == REPLACE_DONE ? 0 : 2;
}
