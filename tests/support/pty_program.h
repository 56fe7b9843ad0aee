// The built program on a pseudo-terminal of its own (80x25), for the end-to-end programs and the
// benchmarks: started in a private home and data directory, its output read with a time limit.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct PtyProgram {
  pid_t pid = -1;    // the program's process
  int master = -1;   // our side of its terminal
  std::string dir;   // its home, data directory and working directory (removed by stopPtyProgram)
  std::string seen;  // its output since the last clearSeen
};

// Starts program (with --quiet and the arguments) on a new 80x25 pseudo-terminal; term and shell
// go into its environment. False when it could not be started.
bool startPtyProgram(PtyProgram* p, const char* program, const char* term, const char* shell,
                     const std::vector<std::string>& arguments = {});
bool waitForOutput(PtyProgram* p, const std::string& text,
                   int seconds);               // until text was seen, or the time is up
void drainOutput(PtyProgram* p, int seconds);  // keep reading for that long (the program never blocks)
void sendInput(PtyProgram* p, const std::string& bytes);  // type bytes at the program's terminal
void stopPtyProgram(PtyProgram* p);  // end it (SIGTERM) if still running, remove its directory
