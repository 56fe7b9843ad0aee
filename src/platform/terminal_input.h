// The terminal's input side: the bytes read from the terminal, decoded into the key timeline.
// The terminal display (which owns the terminal, its raw mode and the kitty flag stack) calls these.
#pragma once
#include <cstdint>

extern bool kittyKeyboardActive;  // the terminal answered the kitty query (flags are pushed by the display)

// Send "\x1b[?u\x1b[c" and read the answers until the device attributes come or the time is up;
// true when a kitty flags reply came. Key strokes typed meanwhile go into the timeline.
bool detectKittyKeyboard(int inFd, int outFd, int timeoutMillis);
bool isLinuxConsole(int fd);                           // the Linux virtual console (KDGKBTYPE answers)
void terminalInputStart(int inFd, bool linuxConsole);  // read key strokes from inFd from now on
// Read all waiting bytes without blocking and decode them into the timeline, decide a lone Esc
// whose time has come, and on the Linux console poll the shift state.
void terminalInputPump();
// While set, what arrives is read and thrown away (the terminal is too small to show the page, so
// nobody sees what a key would do); modifiers pressed meanwhile stay unseen until released.
void terminalInputSetDiscarding(bool discard);
uint64_t terminalInputDeadline();  // clock time (clockMillis) at which the pump must run again; 0 for none
// The Linux console's shift state as SHIFT_* bits, -1 when it cannot be read (TIOCLINUX; a test
// may put another reader here).
extern int (*consoleShiftReader)(int fd);
