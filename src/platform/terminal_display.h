// The terminal display: shows the PC's video page on a terminal. The terminal session takes the
// terminal over (raw mode, the alternate screen, the kitty keyboard flags), gives it back on exit,
// on fatal signals, on SIGTSTP and for the shell, watches the window size, and writes what the
// renderer (platform/terminal_render) makes of the page.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/terminal_render.h"

extern DisplayState terminalShown;      // what the session's terminal shows
extern DisplayOptions terminalOptions;  // the session's colour mode (chooseTerminalColours)

// Take the terminal over; 0, or -1 when it is not a terminal. The keyboard query is sent first and
// not waited for: the page can be drawn at once, and terminalTakeKeyboardAnswer acts on the answer.
int terminalDisplayStart(int inFd, int outFd);
// Once the answer to the keyboard query came or the wait for it ended (the input pump decides):
// the kitty flags pushed on a terminal that has them; true the one time this happens.
bool terminalTakeKeyboardAnswer();
void terminalDisplayStop();     // give the terminal back for good; idempotent, signal-safe
void terminalSuspend();         // give the terminal back for the shell, as on exit
void terminalResume();          // take it again as on start; the next render redraws all
int terminalSignalFd();         // read end of the self-pipe that signals write to; -1 none
bool terminalSignalsPending();  // a SIGCONT or SIGWINCH waits for terminalServiceSignals
bool terminalServiceSignals();  // act on SIGCONT and SIGWINCH; true when the page must be repainted
bool terminalDisplayReady();    // taken over, not suspended and at least 80x25: the page may be drawn
bool terminalSessionActive();   // taken over and not suspended (too small or not)
int terminalWriteAll(const char* data,
                     size_t length);  // write to the terminal, all of it; 0, or -1 on failure
int terminalWriteGivenBack(const char* data, size_t length);  // the same while given back for the shell
extern uint64_t terminalOutputBytes;                          // every byte written to the terminal so far
