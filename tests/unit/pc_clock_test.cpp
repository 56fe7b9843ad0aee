// The PC's time base on the host clock: the date and time that the status-line clock shows come
// from the same reading as the wake-up at the change of the second.
#include "platform/pc_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

timespec fakeNow{};
void readFakeClock(timespec* out) {
  *out = fakeNow;
}

// The status-line clock waits millisToNextSecond and then reads the date and time: both must see
// the same second, or the clock runs a second late (and its colon shows in even seconds).
TEST(PcClock, TheDateAndTimeComeFromTheClockTheWakeUpWasComputedFrom) {
  realtimeClockHook = readFakeClock;
  for (time_t second : {static_cast<time_t>(1000000000), static_cast<time_t>(1000000001)}) {
    fakeNow = timespec{second - 1, 999000000};
    EXPECT_EQ(millisToNextSecond(), 1u);
    fakeNow = timespec{second, 0};
    EXPECT_EQ(millisToNextSecond(), 1000u);
    DosDateTime shown;
    getDosDateTime(&shown);
    tm expected{};
    localtime_r(&second, &expected);
    EXPECT_EQ(shown.year, expected.tm_year + 1900);
    EXPECT_EQ(shown.month, expected.tm_mon + 1);
    EXPECT_EQ(shown.day, expected.tm_mday);
    EXPECT_EQ(shown.hour, expected.tm_hour);
    EXPECT_EQ(shown.minute, expected.tm_min);
    EXPECT_EQ(shown.second, expected.tm_sec);
  }
}

}  // namespace
