// Fuzz target for the DOS path mapping: the input is a DOS path, resolved on a tree of drives
// without symbolic links (A: and C: with directories and files in several cases, B: whose
// directory is missing, and a sibling directory whose name begins with A:'s). Whatever the path
// ("..", "//", "\\", odd cases, NUL bytes), a path that resolves lies inside its drive's directory:
// the drive root itself or below it, with no empty, "." or ".." component, and what it reports
// as found or new is so on the disk.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/drive_map.h"

static void check(bool condition, const char* what, const std::string& path) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_dos_path: %s: %s\n", what, path.c_str());
  std::abort();
}

static void makeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fclose(f);
}

static void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  char pattern[] = "/tmp/zep71r-fuzz-path-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  static std::string root;
  root = pattern;
  namespace fs = std::filesystem;
  fs::create_directories(root + "/a/ZEP71R/DATA");
  fs::create_directories(root + "/a/zep71r/data");
  fs::create_directories(root + "/a/Mixed/Deep");
  fs::create_directories(root + "/a-sibling/ZEP71R");
  fs::create_directories(root + "/c/dir");
  makeFile(root + "/a/ZEP71R/DATA/RADIO1.DAT");
  makeFile(root + "/a/ZEP71R/DATA/radio1.dat");
  makeFile(root + "/a/Mixed/Deep/file.txt");
  makeFile(root + "/a/..hidden");
  makeFile(root + "/c/dir/X.DAT");
  setDriveDirectory('A', root + "/a");
  setDriveDirectory('B', root + "/b-missing");
  setDriveDirectory('C', root + "/c/");
  std::atexit([] { std::filesystem::remove_all(root); });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startOnce();
  const std::string_view dosPath(reinterpret_cast<const char*>(data), size);
  std::string host;
  const int16_t state = dosResolvePath(dosPath, &host);
  const std::string shown(dosPath.substr(0, dosPath.find('\0')));
  check(state >= DOS_PATH_DRIVE_NOT_READY && state <= DOS_PATH_NO_DIRECTORY, "a result it has not", shown);
  if (state < 0) return 0;

  const std::string root = driveHostDirectory(dosPath[0]);
  check(!root.empty(), "a path resolved on an unmapped drive", shown);
  check(host == root || host.compare(0, root.size() + 1, root + "/") == 0, "outside the drive's directory",
        shown + " -> " + host);
  for (size_t at = root.size(); at < host.size();) {
    const size_t from = at + 1;
    size_t to = host.find('/', from);
    if (to == std::string::npos) to = host.size();
    const std::string_view component = std::string_view(host).substr(from, to - from);
    check(!component.empty() && component != "." && component != "..", "a component that leaves the path",
          shown + " -> " + host);
    at = to;
  }
  struct stat st;
  if (state == DOS_PATH_FOUND) check(lstat(host.c_str(), &st) == 0, "found but not there", host);
  if (state == DOS_PATH_NEW) {
    check(lstat(host.c_str(), &st) != 0, "new but there", host);
    const std::string parent = host.substr(0, host.rfind('/'));
    check(stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode), "new in no directory", host);
  }
  return 0;
}
