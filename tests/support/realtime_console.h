// A console for tests and benchmarks that talk over a real line (a pseudo-terminal, a socket): the
// program's clock is the host's, every wait blocks in poll() on the watched descriptor until the
// next deadline, and every wait for a key is answered at once with Enter. The moment of each wait
// for a key is kept, so a benchmark can time a command from its question to its "Done" box.
#pragma once
#include <cstdint>

constexpr int REALTIME_KEY_WAITS = 8;  // waits for a key remembered

struct RealTimeConsole {
  int64_t keyWaitMicros[REALTIME_KEY_WAITS];  // monotonic time of each wait for a key
  int keyWaitCount;                           // how many there were (counted beyond the array too)
};

extern RealTimeConsole realTimeConsole;

void installRealTimeConsole();  // consoleOps := this console; the record reset
void startRealTimeProgram();    // this console, temporary drives, start-up's state and the entry points
int64_t realTimeMicros();       // the host's monotonic clock in microseconds
