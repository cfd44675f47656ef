// Lets work that must keep going while the program waits on the real clock
// (drawing the sysop's terminal, feeding an attached console) run during
// those waits, without the clock knowing what that work is. The program's
// wait watchers (wait_watchers.h) are that work.
#pragma once

#include <cstdint>

namespace vek::platform {

// Called by RealClock::WaitMs with the milliseconds still to wait; returns
// how long the clock may sleep before calling it again (at most that many).
using ClockWaitHook = uint32_t (*)(uint32_t remaining_ms);

// nullptr removes the hook.
void SetClockWaitHook(ClockWaitHook hook);

// Runs the hook as a clock wait would, for a wait that is not the clock's
// (the line's wait for room): how long that wait may sleep before running
// it again; remaining_ms when no hook is set.
uint32_t RunClockWaitHook(uint32_t remaining_ms);

}  // namespace vek::platform
