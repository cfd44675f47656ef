// Handlers that stack: each one does its own part of leaving safely (the
// terminal restored, the console socket removed) and then gives the signal
// to the handler that was there before it, or to the default action.
#pragma once

#include <signal.h>

namespace vek::platform {

// Passes `sig` on to `previous`; with none (SIG_DFL), the default action is
// taken again, which ends the process as the signal would have.
void PassSignalOn(const struct sigaction& previous, int sig, siginfo_t* info, void* context);

}  // namespace vek::platform
