// Time of day, date and millisecond waits: the PC's clock services. The real
// clock reads the system; the fake one moves only when told or when a wait is
// made, so timing behaviour is tested without sleeping.
#pragma once

#include <cstdint>

namespace vek::platform {

struct TimeOfDay {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct CalendarDate {
  uint16_t year = 1980;
  uint16_t month = 1, day = 1;
  uint16_t day_of_week = 2;  // 0 Sunday .. 6 Saturday, as DOS counts
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  virtual CalendarDate Today() = 0;
  // Milliseconds on a clock that never goes back; only differences count.
  virtual uint64_t MonotonicMs() = 0;
  // MonotonicMs to within a few milliseconds, for what only paces work (how
  // often a long output looks around); cheaper to read on the real clock.
  virtual uint64_t CoarseMs() { return MonotonicMs(); }
  virtual void WaitMs(uint32_t ms) = 0;
};

// The machine's own monotonic milliseconds, whatever clock a test has put
// in use: for what paces real output (the sysop's frames, an attached
// console, a connection's retries), which a fake clock must not hold up.
// RealClock::MonotonicMs reads the same.
uint64_t MachineMonotonicMs();

// The clock in use: the real one unless a test installed another.
Clock& GetClock();
void SetClock(Clock* clock);  // nullptr restores the real clock

// How long a pause lasts that is only there for a person to see (the
// raise's five dots, the run's last look at its window): `ms`, or 0 on the
// real clock when VEK_TEST_NO_PAUSES is set. The project's end-to-end tests
// set it where they do not look at those pauses, so that a test run does
// not sit through them; a test clock counts every pause in full.
uint32_t PauseForTheEyeMs(uint32_t ms);

// Now() asks for the local time (time zone, summer time) only when the
// minute has changed since it last did; within a minute it counts on from
// there. Today() keeps its date within a minute alike.
class RealClock final : public Clock {
 public:
  TimeOfDay Now() override;
  CalendarDate Today() override;
  uint64_t MonotonicMs() override;
  uint64_t CoarseMs() override;
  void WaitMs(uint32_t ms) override;

 private:
  int64_t minute_start_ = -1;  // the system's second at which that minute began
  TimeOfDay minute_{};         // its local hour and minute
  int64_t day_minute_start_ = -1;  // the same for the date Today() last asked for
  CalendarDate day_{};
};

// A clock that starts at a given date and time and advances only through
// Advance() and WaitMs().
class FakeClock final : public Clock {
 public:
  FakeClock(CalendarDate date = {}, TimeOfDay time = {});
  TimeOfDay Now() override;
  CalendarDate Today() override;
  uint64_t MonotonicMs() override;
  void WaitMs(uint32_t ms) override;

  void Advance(uint64_t ms) { elapsed_ms_ += ms; }
  void SetTime(TimeOfDay time);
  uint64_t TotalWaitedMs() const { return elapsed_ms_; }

 private:
  CalendarDate date_;
  uint64_t start_ms_of_day_;  // time of day at elapsed 0, in ms since midnight
  uint64_t elapsed_ms_ = 0;
};

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace vek::platform
