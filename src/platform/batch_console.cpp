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
  const uint64_t until = idleDeadlineMicros(untilMillis);
  const uint64_t now = clockMicros();
  const uint64_t span = until > now ? until - now : 0;
  int fd = idleWatchFd();
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    const timespec timeout = microsTimespec(span);
    const int ready = ppoll(&p, 1, &timeout, nullptr);
    reportIdleWatch(ready > 0 && p.revents != 0);
  } else if (span > 0) {
    const timespec at = microsTimespec(until);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
  }
}

void installBatchConsole() {
  consoleOps = ConsoleOps{nothing, nothing, batchConsoleWait, nothing, nothing, nothing};
}
