// Host file operations with injected failures, for the writes that must leave the old file as it
// was: a refused open, writes that fail after some have gone through, short writes, a failing fsync.
#pragma once
#include <cstddef>
#include <string>

struct InjectedFileFaults {
  int openErrno = 0;            // errno of a refused open, 0 to open normally
  int createErrno = 0;          // errno of a refused open that would create a file (O_CREAT), 0 none
  int writeErrno = 0;           // errno of the failing write; -1 for a write that takes nothing; 0 for none
  int writesBeforeFailure = 0;  // writes that go through before the failing one
  int syncErrno = 0;            // errno of a failing fsync, 0 for none
  size_t writeLimit = 0;        // most bytes one write takes (the rest is written again), 0 for no limit
};

extern InjectedFileFaults injectedFileFaults;  // the faults the injected operations give now
extern std::string injectedLastCreated;        // the path of the last open with O_CREAT, "" none

// Sets the faults and puts the injected operations in hostFileOps; the caller restores hostFileOps.
void injectFileFaults(const InjectedFileFaults& faults);
