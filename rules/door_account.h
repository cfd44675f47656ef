// A caller's download account under the rule for their level, as the door
// works it out: the rule lookup, its settings and the arithmetic. The
// door's report and check show it, and the run's standings bulletins rank
// users by it, so a caller reads the same figure in both.
#pragma once

#include "board/board_records.h"
#include "common/lenstr.h"
#include "rules/control_file.h"
#include "rules/ratio_account.h"

namespace vek {

struct DoorAccount {
  LevelRule Rule;
  const RuleSettings* Settings = nullptr;
  RatioAccount Account;
  Text FreeText;  // the free download as the report shows it
};
// `Settings` points into `ctl`. The second is for many users of one file:
// `book` is RuleBook(ctl), taken apart once.
DoorAccount WorkOutAccount(const ControlFile& ctl, ConstUserRef user);
DoorAccount WorkOutAccount(const ControlFile& ctl, const RuleBook& book, ConstUserRef user);

// The K the caller may still download: what the report's "Still
// available" line shows, less what its "Still too much" line shows.
int64_t KStillAvailable(const RatioAccount& account);

}  // namespace vek
