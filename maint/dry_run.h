// What the sysop is told of parameters and settings the run cannot use,
// and the dry run's closing list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

// A parameter that is no option, or an option past the third, on standard
// error; the run goes on without it.
void WarnAboutParameter(std::string_view param, bool past_the_third);
// A warning on standard error; RepeatWarnings says them all again once the
// sysop's terminal has been given back, as the window covered them.
void Warn(const std::string& line);
void RepeatWarnings();
// The warnings said so far, each with its line end (the log keeps them).
const std::vector<std::string>& StartWarnings();
// The dry run's line for the user in hand, just changed in memory.
void NoteDryRunChange();
// The dry run's line for the user in hand, warned now or in a grace.
void NoteDryRunGrace(bool warned_now);
// The dry run's closing list, for the operator.
void ShowDryRunChanges();

}  // namespace vek
