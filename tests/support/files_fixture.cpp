/*
 * Works on real host files. dataDir asks the drive map at each call, so its answer follows a later
 * change of drives.
 */
#include "files_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/drive_map.h"

std::string dataDir() {
  return driveHostDirectory('A') + "/ZEP71R/DATA";
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::string> directoryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}
