// The dry run's list (/N): the users the run would change, and those it
// would warn or finds in a grace, said at its end.
#pragma once

namespace vek {

// The dry run's line for the user in hand, just changed in memory.
void NoteDryRunChange();
// The dry run's line for the user in hand, warned now or in a grace.
void NoteDryRunGrace(bool warned_now);
// The dry run's closing list, for the operator.
void ShowDryRunChanges();

}  // namespace vek
