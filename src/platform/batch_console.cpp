// The batch console of the verbs: nothing shown, no keys, and every wait in ppoll() on the serial
// device until its deadline on the host's clock, to the microsecond.
#include "platform/batch_console.h"

#include <poll.h>
#include <time.h>

#include "platform/console.h"
#include "platform/pc_clock.h"

static void nothing() {}

// To the microsecond where the idle wait asked for it (the rest of a reply under way).
void batchConsoleWait(uint64_t untilMillis) {
  uint64_t until = untilMillis * 1000;
  const uint64_t wake = idleWakeMicros();
  if (wake != 0 && wake < until) until = wake;
  const uint64_t now = clockMicros();
  const uint64_t span = until > now ? until - now : 0;
  int fd = idleWatchFd();
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    const timespec timeout{static_cast<time_t>(span / 1000000), static_cast<long>(span % 1000000) * 1000};
    const int ready = ppoll(&p, 1, &timeout, nullptr);
    reportIdleWatch(ready > 0 && p.revents != 0);
  } else if (span > 0) {
    const timespec at{static_cast<time_t>(until / 1000000), static_cast<long>(until % 1000000) * 1000};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
  }
}

void installBatchConsole() {
  consoleOps = ConsoleOps{nothing, nothing, batchConsoleWait, nothing, nothing, nothing};
}
