/*
 * Gives the program a console that works in real time. Waits arrive at waitInput through
 * consoleOps: one for a key is timed and answered, the others go on to batchConsoleWait.
 * startRealTimeProgram installs the console before start-up runs.
 */
#include "realtime_console.h"

#include <time.h>

#include "app/entry_points.h"
#include "app/program.h"
#include "platform/batch_console.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/equipment.h"
#include "platform/pc_clock.h"
#include "program_fixture.h"

RealTimeConsole realTimeConsole;

int64_t realTimeMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 2 s and 5000 ns give 2000005.
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

static void nothing() {}

static void waitInput(uint64_t untilMillis) {
  if (idleIsForKeys) {
    // The count goes on past the array, so a reader must limit its index to REALTIME_KEY_WAITS.
    if (realTimeConsole.keyWaitCount < REALTIME_KEY_WAITS)
      realTimeConsole.keyWaitMicros[realTimeConsole.keyWaitCount] = realTimeMicros();
    ++realTimeConsole.keyWaitCount;
    pushInputEvent(InputEvent{EVENT_KEY, 0x1C, 0x0D, 0});
    return;
  }
  batchConsoleWait(untilMillis);
}

void installRealTimeConsole() {
  consoleOps = ConsoleOps{nothing, nothing, waitInput, nothing, nothing, nothing};
  realTimeConsole = RealTimeConsole{};
}

void startRealTimeProgram() {
  installRealTimeConsole();
  makeTestDrives();
  setEquipment(false, 1, 1);
  initialiseProgram();
  wireEntryPoints();
}
