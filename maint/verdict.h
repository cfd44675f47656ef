// The verdict on the user in hand: the dossier lines, the ratio, the level
// lowered or given back by the control file's rules; its letter is
// letters.h's.
#pragma once

#include <vector>

#include "common/lenstr.h"
#include "maint/maint_state.h"
#include "rules/control_file.h"

namespace vek {

// The run's control lines taken apart (built on first use, read as the
// run reads a ratio).
const RuleBook& Rules();
// Puts control lines in place for the run, with their rule book.
void SetControl(const ControlFile& ctl);

void EvaluateUser();
// Whether the user in hand is on line now, by USERON.BBS as it is.
bool UserOnLineNow();

}  // namespace vek
