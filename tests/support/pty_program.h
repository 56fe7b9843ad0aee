// The built program on a pseudo-terminal of its own (80x25), for the end-to-end programs and the
// benchmarks: started in a private home and data directory, its output read with a time limit,
// the terminal's answers to its start-up query given as a terminal of a chosen kind would give them.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "screen_model.h"

struct PtyProgram {
  pid_t pid = -1;      // the program's process
  int master = -1;     // our side of its terminal
  std::string dir;     // its home, data directory and working directory (removed by stopPtyProgram); one
                       // given before the start is used as it is, else a new one is made
  std::string seen;    // its output so far (a caller may cut it)
  ScreenModel screen;  // what its terminal shows after all of it
  int userId = -1;     // >= 0: the program runs as this user (and the group of that number)
};

// How the terminal answers the program's start-up query (the kitty keyboard flags, then the device
// attributes).
enum TerminalAnswer {
  TERMINAL_SILENT = 0,  // answers nothing
  TERMINAL_XTERM = 1,   // the device attributes only
  TERMINAL_KITTY = 2,   // the keyboard flags, then the device attributes
};

// Starts program (with --quiet and the arguments) on a new 80x25 pseudo-terminal; term and shell
// go into its environment. False when it could not be started.
bool startPtyProgram(PtyProgram* p, const char* program, const char* term, const char* shell,
                     const std::vector<std::string>& arguments = {});
bool waitForOutput(PtyProgram* p, const std::string& text,
                   int seconds);  // until text was seen, or the time is up
bool waitForScreen(PtyProgram* p, const std::string& text, int seconds);  // until a row shows text
void drainOutput(PtyProgram* p, int seconds);  // keep reading for that long (the program never blocks)
void takeOutput(PtyProgram* p);                // read what the program has written so far, without waiting
void sendInput(PtyProgram* p, const std::string& bytes);  // type bytes at the program's terminal
// Waits for the start-up query and answers it as the terminal kind does; false when no query came.
bool answerTerminalQuery(PtyProgram* p, TerminalAnswer answer, int seconds);
void stopPtyProgram(PtyProgram* p);  // end it (SIGTERM) if still running, remove its directory
