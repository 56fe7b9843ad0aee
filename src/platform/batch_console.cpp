// The batch console of the verbs: nothing shown, no keys, and every wait in poll() on the serial
// device until its deadline on the host's clock.
#include "platform/batch_console.h"

#include <poll.h>
#include <time.h>

#include "platform/console.h"
#include "platform/pc_clock.h"

static void nothing() {}

void batchConsoleWait(uint64_t untilMillis) {
  uint64_t now = clockMillis();
  int timeout = untilMillis > now ? static_cast<int>(untilMillis - now) : 0;
  int fd = idleWatchFd();
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, timeout);
  } else if (timeout > 0) {
    timespec until{static_cast<time_t>(untilMillis / 1000),
                   static_cast<long>((untilMillis % 1000) * 1000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
}

void installBatchConsole() {
  consoleOps = ConsoleOps{nothing, nothing, batchConsoleWait, nothing, nothing, nothing};
}
