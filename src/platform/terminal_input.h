// The terminal's input side: the bytes read from the terminal, decoded into the key timeline.
// The terminal display (which owns the terminal, its raw mode and the kitty flag stack) calls these.
#pragma once
#include <cstdint>

extern bool kittyKeyboardActive;  // the terminal answered the kitty query (flags are pushed by the display)

bool detectKittyKeyboard(int inFd, int outFd, int timeoutMillis);  // send "\x1b[?u\x1b[c", read answers until DA1 or time-out; true when a kitty flags reply came
bool isLinuxConsole(int fd);  // the Linux virtual console (KDGKBTYPE answers)
void terminalInputStart(int inFd, bool linuxConsole);  // read key strokes from inFd from now on
void terminalInputPump();  // read all waiting bytes without blocking, decode them into the timeline, decide a lone Esc, poll the console's shift state
uint64_t terminalInputDeadline();  // clock time (clockMillis) at which the pump must run again; 0 for none
