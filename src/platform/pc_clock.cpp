// The PC's time base on the host: the timer ticks, the daily tick count and the date from the
// monotonic and local clocks (or the virtual clock of the tests), and the wait for the next tick.
#include "platform/pc_clock.h"

#include <ctime>

#include "platform/console.h"

static bool virtualActive = false;
static uint64_t virtualMillis = 0;
static DosDateTime virtualStart{};  // the local date and time when the virtual clock started
static uint64_t virtualOrigin = 0;  // the virtual milliseconds at that moment
static bool dailyBaseSet = false;
static int64_t dailyBase = 0;  // daily tick count minus the clock's tick index
static uint64_t lastServicedTick = 0;
static bool tickBaseSet = false;
static void (*tickHook)() = nullptr;

static void readHostRealtime(timespec* now) {
  clock_gettime(CLOCK_REALTIME, now);
}
void (*realtimeClockHook)(timespec* now) = readHostRealtime;

uint64_t hostMonotonicMillis() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t clockMillis() {
  return virtualActive ? virtualMillis : hostMonotonicMillis();
}

uint64_t clockMicros() {
  if (virtualActive) return virtualMillis * 1000u;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

timespec microsTimespec(uint64_t micros) {
  return timespec{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
}

uint64_t tickIndexAt(uint64_t millis) {
  return static_cast<uint64_t>(static_cast<double>(millis) * TICKS_PER_SECOND / 1000.0);
}

uint64_t tickStartMillis(uint64_t tick) {
  // The first whole millisecond at which tickIndexAt reaches `tick`.
  uint64_t ms = static_cast<uint64_t>(static_cast<double>(tick) * 1000.0 / TICKS_PER_SECOND);
  while (tickIndexAt(ms) < tick) ++ms;
  while (ms > 0 && tickIndexAt(ms - 1) >= tick) --ms;
  return ms;
}

// The local time as a DOS date and time; under the virtual clock, the start time plus the
// virtual milliseconds that have passed.
void getDosDateTime(DosDateTime* out) {
  if (virtualActive) {
    tm t{};
    t.tm_year = virtualStart.year - 1900;
    t.tm_mon = virtualStart.month - 1;
    t.tm_mday = virtualStart.day;
    t.tm_hour = virtualStart.hour;
    t.tm_min = virtualStart.minute;
    t.tm_sec = virtualStart.second + static_cast<int>((virtualMillis - virtualOrigin) / 1000u);
    timegm(&t);  // normalises the fields
    *out = DosDateTime{static_cast<int16_t>(t.tm_year + 1900), static_cast<int16_t>(t.tm_mon + 1),
                       static_cast<int16_t>(t.tm_mday),        static_cast<int16_t>(t.tm_hour),
                       static_cast<int16_t>(t.tm_min),         static_cast<int16_t>(t.tm_sec)};
    return;
  }
  // The same clock as millisToNextSecond: the coarser time() may still tell the old second when a
  // wait for the next one ends, and the status-line clock would then run a second late.
  timespec now;
  realtimeClockHook(&now);
  tm t{};
  localtime_r(&now.tv_sec, &t);
  *out = DosDateTime{static_cast<int16_t>(t.tm_year + 1900), static_cast<int16_t>(t.tm_mon + 1),
                     static_cast<int16_t>(t.tm_mday),        static_cast<int16_t>(t.tm_hour),
                     static_cast<int16_t>(t.tm_min),         static_cast<int16_t>(t.tm_sec)};
}

uint64_t millisToNextSecond() {
  if (virtualActive) return 1000u - (virtualMillis - virtualOrigin) % 1000u;
  timespec ts;
  realtimeClockHook(&ts);
  return 1000u - static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The daily count moves with the clock's own ticks, so that it changes exactly when a wait for
// the next tick ends; its base is the local time of day when it was first asked for.
uint32_t biosDailyTicks() {
  if (!dailyBaseSet) {
    DosDateTime now;
    getDosDateTime(&now);
    uint64_t msOfDay = (static_cast<uint64_t>(now.hour) * 3600u + now.minute * 60u + now.second) * 1000u;
    dailyBase = static_cast<int64_t>(tickIndexAt(msOfDay)) - static_cast<int64_t>(tickIndexAt(clockMillis()));
    dailyBaseSet = true;
  }
  int64_t ticks = static_cast<int64_t>(tickIndexAt(clockMillis())) + dailyBase;
  ticks %= static_cast<int64_t>(TICKS_PER_DAY);
  if (ticks < 0) ticks += TICKS_PER_DAY;
  return static_cast<uint32_t>(ticks);
}

void waitTick() {
  uint32_t start = biosDailyTicks();
  while (biosDailyTicks() == start) platformIdle();
}

void setTimerTickHook(void (*hook)()) {
  tickHook = hook;
  lastServicedTick = tickIndexAt(clockMillis());
  tickBaseSet = true;
}

void serviceTimer() {
  uint64_t now = tickIndexAt(clockMillis());
  if (!tickBaseSet) {
    lastServicedTick = now;
    tickBaseSet = true;
  }
  // A long stop (a suspended program, a shell) must not replay thousands of ticks: a counter that
  // only measures time-outs needs at most a few seconds' worth.
  if (now > lastServicedTick + 1000) lastServicedTick = now - 1000;
  while (lastServicedTick < now) {
    ++lastServicedTick;
    if (tickHook) tickHook();
  }
}

void useVirtualClock(uint64_t startMillis, const DosDateTime& start) {
  virtualActive = true;
  virtualMillis = startMillis;
  virtualOrigin = startMillis;
  virtualStart = start;
  dailyBaseSet = false;
  lastServicedTick = tickIndexAt(virtualMillis);
  tickBaseSet = true;
}

bool virtualClockActive() {
  return virtualActive;
}

void advanceVirtualClock(uint64_t millis) {
  virtualMillis += millis;
}
