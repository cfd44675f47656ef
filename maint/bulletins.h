// The standings bulletins VEKTOP.ANS and VEKTOP.ASC: what vek_prg
// --bulletins DIR writes for the board's menus, after a run with the levels
// it set, or alone from the board as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lenstr.h"
#include "maint/standings.h"
#include "platform/clock.h"

namespace vek {

inline constexpr char kBulletinAnsiName[] = "VEKTOP.ANS";
inline constexpr char kBulletinAsciiName[] = "VEKTOP.ASC";

// Ends the run before anything is written when DIR is no directory.
void CheckBulletinDirectory(const Text& dir);

// After a complete run: USERS.BBS as the run left it, the run's counts of
// raised and lowered users. A dry run writes none and says so.
void WriteBulletinsAfterRun(const Text& dir);

// vek_prg --bulletins DIR alone: the board read as a run reads it (its
// lock taken, nothing of it written), the last run's counts from
// VEK_PRG.LOG, the two files written and nothing else. The exit code.
int RunBulletinsOnly(const Text& dir);

// The raised and lowered counts in the totals of a run's log.
struct RunCounts {
  std::optional<int32_t> raised, lowered;
};
RunCounts CountsFromLog(const std::vector<std::string>& lines);

// The day as callers read it: "Monday 4 January 2027".
std::string LongDate(const platform::CalendarDate& date);

}  // namespace vek
