// Host file operations with injected failures, for the writes that must leave the old file as it
// was: a refused open, writes that fail after some have gone through, short writes, a failing fsync.
#pragma once
#include <cstddef>

struct InjectedFileFaults {
  int openErrno = 0;            // errno of a refused open, 0 to open normally
  int writeErrno = 0;           // errno of the failing write; -1 for a write that takes nothing; 0 for none
  int writesBeforeFailure = 0;  // writes that go through before the failing one
  int syncErrno = 0;            // errno of a failing fsync, 0 for none
  size_t writeLimit = 0;        // most bytes one write takes (the rest is written again), 0 for no limit
};

extern InjectedFileFaults injectedFileFaults;  // the faults the injected operations give now

// Sets the faults and puts the injected operations in hostFileOps; the caller restores hostFileOps.
void injectFileFaults(const InjectedFileFaults& faults);
