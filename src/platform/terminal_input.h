// The terminal's input side: the bytes read from the terminal, decoded into the key timeline.
// The terminal display (which owns the terminal, its raw mode and the kitty flag stack) calls these.
#pragma once
#include <cstdint>

extern bool kittyKeyboardActive;  // the terminal answered the kitty query (flags are pushed by the display)

// Send "\x1b[?u\x1b[c" and return at once: the answers are read with the key strokes by
// terminalInputPump, which ends the wait when the device attributes come (every terminal answers
// them; a kitty terminal answers the flags query first) or timeoutMillis have passed, and sets
// kittyKeyboardActive then. Key strokes typed meanwhile go into the timeline as they come. False
// when the query could not be sent (nothing is waited for then).
bool startKittyKeyboardQuery(int outFd, int timeoutMillis);
bool kittyKeyboardQueryPending();                      // the wait for the answer has not ended yet
bool isLinuxConsole(int fd);                           // the Linux virtual console (KDGKBTYPE answers)
void terminalInputStart(int inFd, bool linuxConsole);  // read key strokes from inFd from now on
// Read all waiting bytes without blocking and decode them into the timeline, decide a lone Esc
// whose time has come, and on the Linux console poll the shift state.
void terminalInputPump();
// While set, what arrives is read and thrown away (the terminal is too small to show the page, so
// nobody sees what a key would do); modifiers pressed meanwhile stay unseen until released.
void terminalInputSetDiscarding(bool discard);
// Clock time (clockMillis) at which the pump must run again (a lone Esc, the end of the wait for
// the keyboard query's answer, the Linux console's shift state); 0 for none.
uint64_t terminalInputDeadline();
// The Linux console's shift state as SHIFT_* bits, -1 when it cannot be read (TIOCLINUX; a test
// may put another reader here).
extern int (*consoleShiftReader)(int fd);
