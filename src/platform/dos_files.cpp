// DOS files on the host: DOS paths resolved case-insensitively inside their drive's directory, the
// file operations the program asks of DOS on them, and the replacing write of a file by DOS path.
#include "platform/dos_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/critical_error.h"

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
    if (lstat(hostJoinPath(dir, component).c_str(), &st) != 0) return false;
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
      *hostPath = hostJoinPath(*hostPath, name);
      if (!last && !isHostDirectory(*hostPath)) state = DOS_PATH_NO_DIRECTORY;
    } else {
      // A name that is not there yet is kept in upper case, as DOS would create it.
      *hostPath = hostJoinPath(*hostPath, upperCase(components[i]));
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

int16_t dosWriteFileReplacing(const char* dosPath, const uint8_t* data, size_t size) {
  std::string hostPath;
  int drive;
  int16_t state = resolveForOperation(dosPath, true, &hostPath, &drive);
  if (state == DOS_PATH_DRIVE_NOT_READY) return REPLACE_IO_ERROR;
  if (state != DOS_PATH_FOUND && state != DOS_PATH_NEW) return REPLACE_CANNOT_CREATE;
  return writeFileReplacingOnDrive(hostPath, data, size, drive);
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
  std::string programDir = hostJoinPath(root, "ZEP71R");
  if (root.empty() || !makeDirectories(hostJoinPath(programDir, "DATA"))) return 1;

  std::string target = hostJoinPath(programDir, "ZEP71R.HLP");
  struct stat st;
  if (helpSource.empty() || stat(target.c_str(), &st) == 0) return 0;
  std::string source = isHostDirectory(helpSource) ? hostJoinPath(helpSource, "ZEP71R.HLP") : helpSource;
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
