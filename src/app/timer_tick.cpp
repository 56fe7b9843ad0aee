// The timer-tick hook: tickCount counted up once for every tick the platform's clock services.
#include "app/timer_tick.h"

#include <cstdint>

#include "core/program_state.h"
#include "platform/pc_clock.h"

static void timerTickHandler() {
  tickCount = static_cast<uint16_t>(tickCount + 1);
}

void installTimerTick() {
  setTimerTickHook(timerTickHandler);
}
void removeTimerTick() {
  setTimerTickHook(nullptr);
}
