// Lines for the sysop alone: fatal messages and board-file errors go to the
// local screen and, when the door is headless, to standard error too,
// so that a board's log shows why the door stopped; every one goes to the
// door's own log as well. Never to the caller, not even where standard
// error is the caller's line: the door's log alone has them then.
#pragma once

#include <string_view>

namespace vek {

// Writes the text and a line end on the local screen (and standard error
// when headless). The text may carry control bytes such as BEL.
void ReportToSysop(std::string_view line);

// A detail for the board's log only: standard error, after the sysop's
// screen is gone when it is showing.
void ReportOnStderr(std::string_view line);

// The lines reported while the sysop's terminal showed them: that screen is
// gone once the terminal is given back, so main repeats them on standard
// error after the end.
void RepeatSysopReportsOnStderr();

}  // namespace vek
