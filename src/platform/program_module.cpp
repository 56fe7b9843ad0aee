// Finds and loads the program's modules from the program's own directory.
#include "platform/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

std::vector<std::string> programModulePaths(const std::string& programPath, const char* name) {
  const size_t slash = programPath.rfind('/');
  // A path without a slash, such as the "" of runningProgramPath on failure, gives no places at
  // all, so the current directory is never searched.
  if (slash == std::string::npos) return {};
  const std::string directory = programPath.substr(0, slash);            // bin of an installation
  // For /usr/bin/zep71r the directory is /usr/bin and the prefix /usr.
  const std::string prefix = directory.substr(0, directory.rfind('/'));  // its parent
  const std::string file = std::string(name) + ".so";
  return {directory + "/" + file, prefix + "/" + PROGRAM_MODULE_DIRECTORY + "/" + file};
}

std::string runningProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  // readlink writes no terminating null, so the length it returned bounds the string.
  return std::string(path, static_cast<size_t>(length));
}

ProgramModuleResult loadProgramModule(const std::string& programPath, const char* name, const char* entry,
                                      void** function, std::string* why) {
  const std::vector<std::string> paths = programModulePaths(programPath, name);
  for (const std::string& path : paths) {
    // Only a missing file moves the search on: the first one that exists decides the result, even
    // when it fails to load.
    if (access(path.c_str(), F_OK) != 0) continue;
    // Every symbol bound now, so that a library the module needs and lacks shows here; its
    // symbols stay its own.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // dlerror clears its message when read, so it is called once and kept; it may also return
      // null.
      const char* reason = dlerror();
      *why = path + " cannot be loaded: " + (reason != nullptr ? reason : "no reason given");
      return MODULE_NOT_LOADABLE;
    }
    *function = dlsym(module, entry);
    // Here *function has become null; the other failures leave it untouched.
    if (*function == nullptr) {
      *why = path + " is no module of this program: it has no " + entry;
      return MODULE_NO_ENTRY;
    }
    return MODULE_LOADED;
  }
  *why = std::string(name) + ".so is not installed (looked for ";
  for (size_t i = 0; i < paths.size(); ++i) *why += (i == 0 ? "" : " and ") + paths[i];
  if (paths.empty()) *why += "nowhere: the program's own path is not known";
  *why += ")";
  return MODULE_NOT_INSTALLED;
}
