// The batch console: the console backend of the command-line verbs. There is no display and no
// keyboard; the clock is the host's. Every wait blocks in poll() on the watched descriptor (the
// serial device) until the deadline, so the link's time-outs run in real timer ticks and nothing
// busy-waits. A signal ends a wait early.
#pragma once
#include <cstdint>

void installBatchConsole();                   // consoleOps := the batch console
void batchConsoleWait(uint64_t untilMillis);  // its wait, for a console that adds keys of its own (tests)
