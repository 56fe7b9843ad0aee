// The terminal console backend: the console operations (platform/console.h) on a real terminal,
// joining the terminal display, the terminal input decoder and the program's waits.
#pragma once
#include <cstdint>

int installTerminalBackend(int inFd,
                           int outFd);  // take the terminal and fill consoleOps; 0, or -1 not a terminal
void terminalBackendShutdown();         // give the terminal back at the program's exit
uint64_t terminalBytesWritten();        // every byte sent to the terminal so far (benchmarks)
