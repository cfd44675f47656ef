// Real and fake clocks.
#include "platform/clock.h"

#include "platform/clock_wait_hook.h"
#include "platform/environment.h"

#include <ctime>
#include <time.h>

namespace vek::platform {
namespace {
Clock* g_clock = nullptr;
ClockWaitHook g_wait_hook = nullptr;

void Sleep(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

RealClock& TheRealClock() {
  static RealClock clock;
  return clock;
}
}  // namespace

Clock& GetClock() { return g_clock ? *g_clock : TheRealClock(); }
void SetClock(Clock* clock) { g_clock = clock; }

uint32_t PauseForTheEyeMs(uint32_t ms) {
  static const bool skipped = !GetEnv("VEK_TEST_NO_PAUSES").empty();
  return skipped && g_clock == nullptr ? 0 : ms;
}
void SetClockWaitHook(ClockWaitHook hook) { g_wait_hook = hook; }
uint32_t RunClockWaitHook(uint32_t remaining_ms) { return g_wait_hook ? g_wait_hook(remaining_ms) : remaining_ms; }

TimeOfDay RealClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Local time moves on from UTC only at the start of a minute (a zone's
  // summer time, a zone changed by the sysop), so within one minute the
  // seconds count on from where it began.
  const int64_t second = ts.tv_sec;
  if (minute_start_ < 0 || second < minute_start_ || second >= minute_start_ + 60) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    minute_start_ = second - local.tm_sec;
    minute_ = TimeOfDay{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min), 0, 0};
  }
  TimeOfDay now = minute_;
  now.second = static_cast<uint16_t>(second - minute_start_);
  now.hundredths = static_cast<uint16_t>(ts.tv_nsec / 10000000);
  return now;
}

CalendarDate RealClock::Today() {
  time_t now = time(nullptr);
  // The date, too, moves on only at the start of a minute: within the one
  // last asked about it stays (a night's run asks for every warning).
  if (day_minute_start_ < 0 || now < day_minute_start_ || now >= day_minute_start_ + 60) {
    tm local{};
    localtime_r(&now, &local);
    day_minute_start_ = now - local.tm_sec;
    day_ = CalendarDate{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                        static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
  }
  return day_;
}

uint64_t MachineMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t RealClock::MonotonicMs() { return MachineMonotonicMs(); }

uint64_t RealClock::CoarseMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

void RealClock::WaitMs(uint32_t ms) {
  if (!g_wait_hook) {
    Sleep(ms);
    return;
  }
  // The hook may ask to be called again part way (a frame falls due).
  uint64_t end = MonotonicMs() + ms;
  for (;;) {
    uint64_t now = MonotonicMs();
    uint32_t left = now < end ? static_cast<uint32_t>(end - now) : 0;
    uint32_t step = g_wait_hook(left);
    if (left == 0) return;
    Sleep(step == 0 ? 1 : step < left ? step : left);
  }
}

}  // namespace vek::platform
