// The system calls a piece of code makes on one descriptor, as the kernel sees them: the code runs
// in a child process that this process traces (ptrace), and each read, write and poll it enters
// on that descriptor is counted, with the reads that found nothing, the bytes the writes took and
// the polls that had no time-out. The measure of "how many calls", not of time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SyscallTally {
  int reads;             // read() calls on the descriptor
  int emptyReads;        // of those, the ones that found nothing (EAGAIN)
  int writes;            // write() calls on the descriptor
  int64_t bytesWritten;  // bytes those writes took
  int polls;             // poll() and ppoll() calls that watch the descriptor
  int zeroPolls;         // of those, the ones with a zero time-out
  int exitCode;          // what work returned (the child's exit status); -1 when it did not end so
};

// Runs setup() and then work() in a child process and counts the calls work makes on the
// descriptor that setup returned. False when the child could not be traced.
bool tallySyscalls(int (*setup)(), int (*work)(), SyscallTally* tally);

// The system calls of a whole program: argv run (its output to /dev/null) under the trace of this
// process with every process it forks, and the calls each process made, in the order the processes
// began (the program first). False when it could not be traced; exitCode as above.
struct ProcessCalls {
  int pid;
  int64_t calls;
};
bool tallyProgramCalls(const std::vector<std::string>& argv, std::vector<ProcessCalls>* processes,
                       int* exitCode);
