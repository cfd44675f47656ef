// The fake clock: moves only when told.
#include "platform/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vek::platform
