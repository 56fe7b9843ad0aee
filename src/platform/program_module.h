// The program's modules: shared objects of its own that only some of its work needs (the window
// with SDL2, the reader of configuration texts with yaml-cpp). A module is loaded when that work
// begins, so that every other process (the terminal program, each verb) starts without it and
// without the libraries it brings.
//
// Module NAME is the file NAME.so beside the program (the build tree), else in lib/zep71r/modules
// under the program's prefix (an installation: /usr/bin/zep71r loads
// /usr/lib/zep71r/modules/NAME.so). Both
// places come from the program's own path (/proc/self/exe), never from the environment or the
// current directory, so no outside input chooses the code that is loaded.
#pragma once
#include <string>
#include <vector>

constexpr char PROGRAM_MODULE_DIRECTORY[] = "lib/zep71r/modules";  // under the prefix of an installation

// The files module `name` may be, in the order they are tried, for the program at programPath.
std::vector<std::string> programModulePaths(const std::string& programPath, const char* name);
// The running program's own path; "" when the system does not say.
std::string runningProgramPath();

// What loading a module came to.
enum ProgramModuleResult : int {
  MODULE_LOADED = 0,
  MODULE_NOT_INSTALLED = 1,  // in none of its places
  MODULE_NOT_LOADABLE = 2,   // the dynamic loader refused it (a library it needs is missing, not a module)
  MODULE_NO_ENTRY = 3,       // loaded, but it has no such function: not a module of this program
};

// Load module `name` of the program at programPath and set *function to its function `entry`;
// otherwise the reason in *why (the places looked at; the dynamic loader's reason). A module
// loaded stays loaded; loading it again gives the same entry.
ProgramModuleResult loadProgramModule(const std::string& programPath, const char* name, const char* entry,
                                      void** function, std::string* why);
