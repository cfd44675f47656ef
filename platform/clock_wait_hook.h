// Lets work that must keep going while the program waits on the real clock
// (drawing the sysop's terminal) run during those waits, without the clock
// knowing what that work is.
#pragma once

#include <cstdint>

namespace vek::platform {

// Called by RealClock::WaitMs with the milliseconds still to wait; returns
// how long the clock may sleep before calling it again (at most that many).
using ClockWaitHook = uint32_t (*)(uint32_t remaining_ms);

// nullptr removes the hook.
void SetClockWaitHook(ClockWaitHook hook);

}  // namespace vek::platform
