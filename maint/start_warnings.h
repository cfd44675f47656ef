// What the sysop is told at a run's start of parameters and settings the
// run cannot use as they read: on standard error, and in the log after its
// header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/message_areas.h"

namespace vek {

// A warning on standard error; RepeatWarnings says them all again once the
// sysop's terminal has been given back, as the window covered them.
void Warn(const std::string& line);
void RepeatWarnings();
// The warnings said so far, each with its line end (the log keeps them).
const std::vector<std::string>& StartWarnings();

// A parameter that is no option, or an option past the third, on standard
// error; the run goes on without it.
void WarnAboutParameter(std::string_view param, bool past_the_third);
// /M names a board MESSAGES.RA (`areas`) gives no name: the letters go
// where no reader shows them.
void WarnAboutUnnamedBoard(const std::vector<MessageArea>& areas);

}  // namespace vek
