// Input, time keeping and inactivity: keys of the caller and the sysop as
// one stream, the minute ticker with its warnings and time-up, the
// inactivity watch. Waiting blocks in the kernel until a key, a character,
// a lost carrier or the next deadline.
#pragma once

#include <cstdint>

#include "common/lenstr.h"
#include "kestrom/door_state.h"

namespace vek {

// The time-keeping start-up: a handler that does nothing, and one tick that
// brings LastMinute to the current minute without counting it.
void StartTimeKeeping();

void Tick();
// Deadline := Clock + seconds + minutes (no new sample is taken).
void SetDeadline(Deadline& deadline, uint16_t minutes, uint16_t seconds);
bool DeadlineReached(const Deadline& deadline);
Text TimeOfDayText();
void RefreshStatusTimes();
// Also ends the call, as a hang-up does, when no key can come or none is
// wanted any more (EndCallWhenCutOff); a lost carrier only stops it.
void WaitForInput(const Deadline& deadline);
// Ends the call when the sysop's terminal has gone away, the board has
// asked the door to stop (SIGTERM, SIGINT, or SIGHUP of a local call), or
// the caller of a remote call has hung up behind the security box.
void EndCallWhenCutOff();
uint8_t GetKey();
// With `escaped` given, an ESC is not part of the line but sets *escaped,
// however full the line is: the sysop's way to leave it unanswered.
void ReadLine(Text& result, int16_t maximum, std::string_view initial, bool* escaped = nullptr);
void MinuteStep();
void TimeWarning(int16_t minutes);
void TimeUp();

// The first wait of GetKey: the time-out less the 15 seconds of grace, and
// no wait at all for a time-out shorter than the grace. A time-out of 0 is
// none at all: GetKey then waits without a deadline.
uint16_t FirstInactivityWait(uint16_t timeout_seconds);

}  // namespace vek
