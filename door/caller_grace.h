// The caller's own grace: whether VEK_PRG.GRC, which the nightly run keeps
// beside USERS.BBS, holds a warning for the caller's record under the
// caller's name, and when it was given.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board_records.h"
#include "common/lenstr.h"

namespace vek {

// The caller's record in USERS.BBS (from 1) and the name it holds: the
// record EXITINFO.BBS names when it holds the caller's name (compared as the
// board compares names, without regard to case), else the first record of
// a user who is not deleted under that name. None when USERS.BBS (in the
// current directory, else in the message base directory, as the run looks
// for it) cannot be read or holds no such user.
struct CallerInUsers {
  int32_t record = 0;
  Text name;        // as USERS.BBS holds it
  Text users_file;  // the USERS.BBS it was found in
};
std::optional<CallerInUsers> FindCallerInUsers(const SystemConfig& config, const ExitInfo& exit_info);

// The day (since 1970-01-01) the run warned the caller, when VEK_PRG.GRC
// beside that USERS.BBS gives the caller's record under the caller's name a
// grace; none without the file or such a line.
std::optional<int32_t> CallerWarnedDay(const SystemConfig& config, const ExitInfo& exit_info);

}  // namespace vek
