// DoorState: everything the door library knows about the call, in one record
// owned by the library for the whole run.
#pragma once

#include <cstdint>

#include "board/board_records.h"
#include "common/lenstr.h"

namespace vek {

// A time of day without date.
struct ClockTime {
  uint16_t Hour = 0, Minute = 0, Second = 0;
};

// A deadline: the time of day it falls on, and the same moment on a clock
// that never goes back. Comparing the latter means a deadline past midnight
// is not taken as reached before midnight.
struct Deadline {
  ClockTime At;
  uint64_t DueMs = 0;
};

struct PcColour {
  uint8_t Foreground = 7;  // 0..15
  uint8_t Background = 0;  // 0..7
};

struct DoorState {
  bool LocalMode = true;
  uint8_t ComPort = 0;
  bool AnsiMode = true;
  bool AvatarMode = false;
  int16_t MinutesLeft = 60;
  int16_t MinutesUsed = 0;
  bool KeepExitTimes = false;
  bool TimeFrozen = false;
  bool NoTimeLimit = false;
  uint16_t LineNumber = 1;
  uint8_t ErrorExitCode = 0;
  bool StatusLineOff = false;
  bool StatusPageLocked = false;
  uint8_t StatusPage = 99;
  bool SysopKeysEnabled = true;
  bool SysopKeysRestricted = false;
  bool RawMode = false;
  bool LenientInput = true;
  bool WaitEachChar = false;
  LenStr<79> UserStatusLine1;
  LenStr<79> UserStatusLine2;
  LenStr<1> AbortKey;
  bool InChat = false;
  // From the sysop's lock-out on: however the call then ends, at level 0.
  bool LockingOut = false;
  PcColour SavedColour;
  // Time keeping: set by its own start-up before the library's.
  ClockTime Clock;
  // The monotonic milliseconds at the start of the second Clock was sampled in.
  uint64_t ClockMs = 0;
  uint16_t LastMinute = 0;
  // The monotonic milliseconds when LastMinute was last brought up to Clock.
  uint64_t LastMinuteMs = 0;
  void (*MinuteHandler)() = nullptr;
  Deadline StatusRefreshAt;
};

// The library's one state record.
DoorState& Door();

// The board's records and directory, held by the library for the whole run.
ExitInfo& DoorExitInfo();
SystemConfig& DoorConfig();
Text& DoorSystemDir();

}  // namespace vek
