// VEK_PRG.GRC, the users warned under a grace= rule, as vek_prg writes it
// and both programs read it: the dates it holds and the reading of its
// lines. Writing it is the run's own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/lenstr.h"
#include "platform/clock.h"

namespace vek {

// Days since 1970-01-01 of a calendar date.
int32_t DayNumber(const platform::CalendarDate& date);
// The file's own date (YYYY-MM-DD) of a day number, and back; none for a
// text that is not such a date.
std::string IsoDate(int32_t day);
std::optional<int32_t> DayOfIso(std::string_view text);
// The board's date of a day number (MM-DD-YY), as the run's grace lines and
// the door say it.
Text BoardDate(int32_t day);

// A file name in the directory of `users_file` (USERS.BBS as it was opened):
// the grace file and its rewrite stand beside it.
Text BesideUsersFile(std::string_view users_file, std::string_view file);

// The day field of a line that ends a grace: "record ended name".
inline constexpr std::string_view kGraceEnded = "ended";

struct GraceEntry {
  int32_t warned_day = 0;  // days since 1970-01-01
  std::string name;
};

// The file's text read from top to bottom: the last line of a record
// counts, a warning line gives that record its grace, an "ended" line under
// the same name takes it away; comments, lines that are no warning and a
// last line cut short (no line end) are passed over.
struct GraceFileText {
  std::map<int32_t, GraceEntry> entries;  // by USERS.BBS record number, from 1
  bool whole_lines = false;  // not empty, and ends in a line end: a line may go after it
  bool rewrite = false;      // not as a whole rewrite leaves it (added or cut lines)
};
GraceFileText ReadGraceText(std::string_view text);

// The whole file, read without keeping others from it; none when it cannot
// be opened.
std::optional<std::string> ReadGraceFileBytes(std::string_view file_name);

// The grace of the user at `record` under `name`: the same record under the
// same name, or none.
const GraceEntry* GraceOf(const std::map<int32_t, GraceEntry>& entries, int32_t record, std::string_view name);

}  // namespace vek
