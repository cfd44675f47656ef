// The fake clock: moves only when told; the real one tells the local time
// as the system does.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vek::platform {
namespace {

TEST(FakeClock, AdvancesByWaitsAndRollsOverMidnight) {
  FakeClock clock({2026, 12, 22, 2}, {23, 59, 50, 0});
  ScopedClock use(clock);
  GetClock().WaitMs(20000);
  TimeOfDay t = GetClock().Now();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 10);
  EXPECT_EQ(GetClock().Today().day, 23);
  EXPECT_EQ(GetClock().MonotonicMs(), 20000u);
  clock.SetTime({10, 0, 0, 0});
  EXPECT_EQ(GetClock().Now().hour, 10);
  EXPECT_EQ(GetClock().MonotonicMs(), 20000u) << "setting the time does not move the monotonic clock";
}

// The real clock asks for the local time only when the minute has changed
// and counts on from there: what it tells is still the system's local time,
// second for second, and its date the system's local date, also for a clock
// read many times within a minute.
TEST(RealClock, TellsTheLocalTimeAsTheSystemDoes) {
  RealClock clock;
  for (int i = 0; i < 2000; ++i) {
    const std::time_t before = std::time(nullptr);
    const TimeOfDay now = clock.Now();
    const CalendarDate today = clock.Today();
    const std::time_t after = std::time(nullptr);
    if (before != after) continue;  // a second ended between the readings
    std::tm local{};
    localtime_r(&before, &local);
    ASSERT_EQ(now.hour, local.tm_hour);
    ASSERT_EQ(now.minute, local.tm_min);
    ASSERT_EQ(now.second, local.tm_sec);
    ASSERT_LT(now.hundredths, 100);
    ASSERT_EQ(today.year, local.tm_year + 1900);
    ASSERT_EQ(today.month, local.tm_mon + 1);
    ASSERT_EQ(today.day, local.tm_mday);
    ASSERT_EQ(today.day_of_week, local.tm_wday);
  }
  // The coarse counter keeps within a few milliseconds of the fine one.
  const uint64_t fine = clock.MonotonicMs(), coarse = clock.CoarseMs();
  EXPECT_LE(coarse, fine + 1);
  EXPECT_GE(coarse + 20, fine);
}

}  // namespace
}  // namespace vek::platform
