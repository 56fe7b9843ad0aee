/*
 * Brings the program to its started state inside the test process: console, drives and equipment
 * first, then start-up, help buffer and entry points, and the main screen on request. The drive
 * map and the current directory belong to the whole process, so a later makeTestDrives replaces
 * the earlier drives.
 */
#include "program_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/entry_points.h"
#include "app/program.h"
#include "platform/drive_map.h"
#include "platform/equipment.h"
#include "print_help/help_file.h"

TestDrives makeTestDrives() {
  char pattern[] = "/tmp/zep71r-test-XXXXXX";
  char* made = mkdtemp(pattern);
  TestDrives d;
  d.root = made ? made : "/tmp";
  d.a = d.root + "/a";
  d.c = d.root + "/c";
  std::filesystem::create_directories(d.a + "/ZEP71R/DATA");
  std::filesystem::create_directories(d.c);
  setDriveDirectory('A', d.a);
  setDriveDirectory('C', d.c);
  // Relative paths would otherwise land in some other directory, so a failed move ends the
  // process.
  if (chdir(d.root.c_str()) != 0) std::abort();
  // Every tree made in this process goes at its exit (a test may make several).
  static std::vector<std::string> toRemove;
  // Registered after the static list is constructed, so the handler runs before the list is
  // destroyed.
  if (toRemove.empty())
    std::atexit([] {
      std::error_code ignored;
      for (const std::string& root : toRemove) std::filesystem::remove_all(root, ignored);
    });
  // The fallback root is /tmp itself and must not be put on the removal list.
  if (made) toRemove.push_back(d.root);
  return d;
}

void startHeadlessProgram() {
  installHeadlessConsole();
  makeTestDrives();
  setEquipment(false, 1, 1);
  initialiseProgram();
  reserveHelpBuffer();
  wireEntryPoints();
}

void startHeadlessProgramWithScreen() {
  startHeadlessProgram();
  buildMainScreen();
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
