// The installed console backend, and the idle wait every wait of the program goes through: input,
// the next tick or a deadline, then the timer serviced.
#include "platform/console.h"

#include "platform/fatal_signal.h"
#include "platform/pc_clock.h"

static void presentNothing() {}
static void pumpNothing() {}
static void waitNothing(uint64_t) {}
static void bellNothing() {}
static void suspendNothing() {}

ConsoleOps consoleOps = {presentNothing, pumpNothing,    waitNothing,
                         bellNothing,    suspendNothing, suspendNothing};
bool consoleReportsLoneModifiers = true;
const char* consoleDocumentName = nullptr;

bool idleIsForKeys = false;

static uint64_t wakeAt = 0;          // 0: no earlier deadline asked for
static uint64_t wakeAtMicros = 0;    // 0: none to the microsecond
static uint64_t waitWakeMicros = 0;  // the wait under way must end by this microsecond; 0 none
static int watchFd = -1;
static int16_t watchReport = IDLE_WATCH_NONE;  // what the wait under way saw of watchFd
static void (*idleDrain)(void*, int16_t) = nullptr;
static void* idleDrainContext = nullptr;

void requestWakeAt(uint64_t millis) {
  if (wakeAt == 0 || millis < wakeAt) wakeAt = millis;
}

void requestWakeAtMicros(uint64_t micros) {
  if (wakeAtMicros == 0 || micros < wakeAtMicros) wakeAtMicros = micros;
}

uint64_t idleDeadlineMicros(uint64_t untilMillis) {
  const uint64_t until = untilMillis * 1000;
  return waitWakeMicros != 0 && waitWakeMicros < until ? waitWakeMicros : until;
}

void reportIdleWatch(bool readable) {
  if (watchFd >= 0) watchReport = readable ? IDLE_WATCH_READY : IDLE_WATCH_QUIET;
}

void setIdleWatchFd(int fd) {
  watchFd = fd;
}
int idleWatchFd() {
  return watchFd;
}
void setIdleDrain(void (*drain)(void*, int16_t), void* context) {
  idleDrain = drain;
  idleDrainContext = context;
}

// Waits until input, `until` or an earlier requested deadline; then the timer catches up. A fatal
// signal ends the wait (and the program) here, in the normal flow, and a stop signal that waited
// for its moment stops it here (a wait for a key is one between frames). A deadline to the
// microsecond (the rest of a radio reply on its way) that nothing else asks to come sooner is
// waited for even past the next tick: the ticks it passes are counted when it ends, and a wake-up
// for each would only cost the time.
static void idleUntil(uint64_t until) {
  serviceFatalSignal();
  serviceStopSignal(idleIsForKeys);
  uint64_t now = clockMillis();
  const bool otherDeadline = wakeAt != 0;
  if (wakeAt != 0 && wakeAt < until) until = wakeAt > now ? wakeAt : now;
  waitWakeMicros = 0;
  if (wakeAtMicros != 0 && (wakeAtMicros < until * 1000 || !otherDeadline)) {
    waitWakeMicros = wakeAtMicros;
    until = (wakeAtMicros + 999) / 1000;  // for a backend that waits to the millisecond
  }
  wakeAt = 0;
  wakeAtMicros = 0;
  watchReport = watchFd >= 0 ? IDLE_WATCH_UNTOLD : IDLE_WATCH_NONE;
  consoleOps.waitInput(until);
  waitWakeMicros = 0;
  serviceFatalSignal();
  serviceStopSignal(idleIsForKeys);
  // What woke the wait on the watched descriptor is taken in now, as the serial interrupt would
  // have, so an unread byte never makes the next wait return at once.
  if (idleDrain != nullptr) idleDrain(idleDrainContext, watchReport);
  serviceTimer();
}

void platformIdle() {
  idleUntil(tickStartMillis(tickIndexAt(clockMillis()) + 1));
}

// A wait for a key needs to end before the next tick only when someone asked for it (a pending
// lone Esc, a modifier change behind a key); otherwise the next change of the clock's second,
// which the status-line clock shows, is soon enough. An idle program so wakes about once a second.
void platformIdleForKeys() {
  idleIsForKeys = true;
  idleUntil(clockMillis() + millisToNextSecond());
  idleIsForKeys = false;
}
