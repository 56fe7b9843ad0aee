// The drive letters of the PC and the host directories that stand for them.
#include "platform/drive_map.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

static std::string driveDirectories[26];  // host directory of A: .. Z:, "" when not mapped

int driveNumber(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// A relative directory is taken from the current directory once, so that the mapping stays
// the same whatever the program's current directory is later; trailing slashes are dropped.
static std::string absoluteDirectory(const std::string& dir) {
  std::string result = dir;
  if (result[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) result = std::string(cwd) + "/" + result;
  }
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

void setDriveDirectory(char letter, const std::string& hostDir) {
  int drive = driveNumber(letter);
  if (drive < 0) return;
  driveDirectories[drive] = hostDir.empty() ? std::string() : absoluteDirectory(hostDir);
}

std::string driveHostDirectory(char letter) {
  int drive = driveNumber(letter);
  return drive < 0 ? std::string() : driveDirectories[drive];
}

bool isDriveMapped(char letter) {
  return !driveHostDirectory(letter).empty();
}

std::string homeDirectory() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
  return std::string();
}

// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
std::string defaultUserDataDirectory() {
  const char* dataHome = getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + "/zep71r";
  std::string home = homeDirectory();
  if (home.empty()) return std::string();
  return (home == "/" ? std::string() : home) + "/.local/share/zep71r";
}
