// The clock that moves only when told or waited on. Tests time behaviour
// with it, and vek_render times a recorded tune on it; a file of its own,
// so that a program that never uses it does not carry it.
#include "platform/clock.h"

namespace vek::platform {

FakeClock::FakeClock(CalendarDate date, TimeOfDay time) : date_(date) { SetTime(time); }

// Out of line, so that a program's calls through Clock are never
// speculatively devirtualised into copies of these.
uint64_t FakeClock::MonotonicMs() { return elapsed_ms_; }
void FakeClock::WaitMs(uint32_t ms) { Advance(ms); }

void FakeClock::SetTime(TimeOfDay time) {
  uint64_t ms = ((time.hour * 60u + time.minute) * 60u + time.second) * 1000u + time.hundredths * 10u;
  start_ms_of_day_ = ms + (86400000ull - elapsed_ms_ % 86400000ull);
}

TimeOfDay FakeClock::Now() {
  uint64_t ms = (start_ms_of_day_ + elapsed_ms_) % 86400000ull;
  TimeOfDay t;
  t.hour = static_cast<uint16_t>(ms / 3600000);
  t.minute = static_cast<uint16_t>(ms / 60000 % 60);
  t.second = static_cast<uint16_t>(ms / 1000 % 60);
  t.hundredths = static_cast<uint16_t>(ms / 10 % 100);
  return t;
}

CalendarDate FakeClock::Today() {
  // Days roll over with the time; months do not matter to the tests.
  uint64_t days = (start_ms_of_day_ + elapsed_ms_) / 86400000ull;
  CalendarDate d = date_;
  // start_ms_of_day_ carries one extra day (see SetTime) so that it never
  // underflows; that day is taken off here.
  d.day = static_cast<uint16_t>(d.day + (days > 0 ? days - 1 : 0));
  d.day_of_week = static_cast<uint16_t>((d.day_of_week + (days > 0 ? days - 1 : 0)) % 7);
  return d;
}

}  // namespace vek::platform
