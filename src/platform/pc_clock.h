// The PC's time base: the timer tick (about 18.2 per second), the BIOS daily tick count and the
// DOS date and time, derived from the host's monotonic and local clocks, or from the virtual
// clock of the headless console, which moves only when the program waits.
#pragma once
#include <cstdint>
#include <ctime>

constexpr double TICKS_PER_SECOND = 18.2065;  // 1,193,180 / 65,536
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;  // BIOS daily count at midnight

struct DosDateTime {
  int16_t year, month, day, hour, minute, second;
};

uint64_t clockMillis();  // milliseconds on the monotonic (or virtual) clock
uint64_t clockMicros();  // the same clock in microseconds (the virtual clock's whole milliseconds)
timespec microsTimespec(uint64_t micros);  // a span or a time in microseconds as a timespec
// The host's monotonic clock in milliseconds, never virtual: for waits on real devices and peers.
uint64_t hostMonotonicMillis();
uint64_t tickIndexAt(uint64_t millis);    // number of whole ticks from the clock's zero to millis
uint64_t tickStartMillis(uint64_t tick);  // the clock time at which tick number `tick` begins
uint32_t biosDailyTicks();                // the BIOS time-of-day count: ticks since local midnight
void waitTick();  // until the BIOS time-of-day count changes (at most one tick), waiting in platformIdle
void getDosDateTime(DosDateTime* out);  // the local date and time (virtual under the headless console)
uint64_t millisToNextSecond();          // until the date and time's second changes (1..1000)
extern void (*realtimeClockHook)(timespec* now);  // the host's wall clock (CLOCK_REALTIME); tests replace it
void setTimerTickHook(void (*hook)());  // the routine run once per elapsed timer tick (the 1Ch hook)
void serviceTimer();                    // run the tick hook once for every tick elapsed since the last call

void useVirtualClock(uint64_t startMillis, const DosDateTime& start);  // headless console: freeze the clock
bool virtualClockActive();                  // true while the virtual clock is in use
void advanceVirtualClock(uint64_t millis);  // headless console: move the virtual clock on
