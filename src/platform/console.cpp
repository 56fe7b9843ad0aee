#include "platform/console.h"

#include "platform/pc_clock.h"

static void presentNothing() {}
static void pumpNothing() {}
static void waitNothing(uint64_t) {}
static void bellNothing() {}
static void suspendNothing() {}

ConsoleOps consoleOps = {presentNothing, pumpNothing, waitNothing, bellNothing, suspendNothing, suspendNothing};

static uint64_t wakeAt = 0;  // 0: no earlier deadline asked for
static int watchFd = -1;

void requestWakeAt(uint64_t millis) {
  if (wakeAt == 0 || millis < wakeAt) wakeAt = millis;
}

void setIdleWatchFd(int fd) { watchFd = fd; }
int idleWatchFd() { return watchFd; }

void platformIdle() {
  uint64_t now = clockMillis();
  uint64_t until = tickStartMillis(tickIndexAt(now) + 1);
  if (wakeAt != 0 && wakeAt < until) until = wakeAt > now ? wakeAt : now;
  wakeAt = 0;
  consoleOps.waitInput(until);
  serviceTimer();
}

bool idleIsForKeys = false;

void platformIdleForKeys() {
  idleIsForKeys = true;
  platformIdle();
  idleIsForKeys = false;
}
