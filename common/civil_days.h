// Days since 1970-01-01 of a date of the Gregorian calendar, counted back
// past 1582 the same way: the one day count of the JAM base's times and of
// the grace file's dates.
#pragma once

#include <cstdint>

namespace vek {

// By whole 400-year eras, which repeat exactly, so that no table of month
// lengths or leap years is needed; March counts as the first month, putting
// the leap day last.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

static_assert(DaysFromCivil(1970, 1, 1) == 0 && DaysFromCivil(2000, 3, 1) == 11017 &&
              DaysFromCivil(1969, 12, 31) == -1);

}  // namespace vek
