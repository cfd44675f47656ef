// Input, time keeping and inactivity.
//
// Deadlines keep their time of day, as the library has always shown them,
// but are compared on the monotonic clock: a deadline that falls after
// midnight is therefore not "reached" before midnight, and a caller is never
// cut off (nor left waiting for ever) because the day changed.
#include "kestrom/input.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_functions.h"
#include "kestrom/sysop_keys.h"
#include "platform/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/stop_signals.h"
#include "platform/terminal/sysop_terminal.h"

namespace vek {
namespace {

constexpr uint16_t kGraceSeconds = 15;

void NoMinuteHandler() {}

bool LocalKeyWaiting() { return platform::GetKeyboard().KeyWaiting(); }

bool AnythingWaiting() { return LocalKeyWaiting() || CharReady(); }

}  // namespace

void StartTimeKeeping() {
  Door().MinuteHandler = NoMinuteHandler;
  Door().LastMinute = platform::GetClock().Now().minute;
  Door().LastMinuteMs = platform::GetClock().MonotonicMs();
  Tick();
}

void Tick() {
  DoorState& door = Door();
  platform::Clock& clock = platform::GetClock();
  const platform::TimeOfDay now = clock.Now();
  const uint64_t mono = clock.MonotonicMs();
  door.Clock = {now.hour, now.minute, now.second};
  door.ClockMs = mono - std::min<uint64_t>(mono, now.hundredths * 10u);
  if (door.LastMinute != door.Clock.Minute) {
    // A wall clock that is stepped (set back across a minute by a time
    // correction, say) would otherwise count up to 59 minutes at once and
    // cut the caller off: count no more steps than minutes can have passed
    // since the counter was last in step with the clock.
    const uint64_t owed = (door.Clock.Minute + 60u - door.LastMinute) % 60u;
    const uint64_t possible = (mono - std::min(mono, door.LastMinuteMs)) / 60000u + 1u;
    if (owed > possible)
      door.LastMinute = static_cast<uint16_t>((door.Clock.Minute + 60u - possible) % 60u);
    while (door.LastMinute != door.Clock.Minute) {
      door.LastMinute = static_cast<uint16_t>((door.LastMinute + 1) % 60);
      if (door.MinuteHandler) door.MinuteHandler();
    }
  }
  door.LastMinuteMs = mono;
}

void SetDeadline(Deadline& deadline, uint16_t minutes, uint16_t seconds) {
  const DoorState& door = Door();
  // The time of day, step by step as the board has always counted it.
  uint32_t hour = door.Clock.Hour, minute = door.Clock.Minute;
  uint32_t second = door.Clock.Second + seconds;
  minute += second / 60;
  second %= 60;
  minute += minutes;
  hour += minute / 60;
  minute %= 60;
  hour %= 24;
  deadline.At = {static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second)};
  deadline.DueMs = door.ClockMs + (static_cast<uint64_t>(minutes) * 60 + seconds) * 1000;
}

bool DeadlineReached(const Deadline& deadline) {
  Tick();
  return platform::GetClock().MonotonicMs() >= deadline.DueMs;
}

Text TimeOfDayText() {
  const platform::TimeOfDay now = platform::GetClock().Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

void RefreshStatusTimes() {
  DoorState& door = Door();
  if (!DeadlineReached(door.StatusRefreshAt)) return;
  ShowTimeLeftField();
  ShowClockField();
  SetDeadline(door.StatusRefreshAt, 0, 5);
}

void EndCallWhenCutOff() {
  if (platform::GetKeyboard().Lost() || platform::StopRequested() || CallerGoneDuringBox()) EndCall();
}

void WaitForInput(const Deadline& deadline) {
  DoorState& door = Door();
  for (;;) {
    RefreshStatusTimes();
    Tick();
    // Without this a wait on a terminal that has gone would wake at once,
    // for ever, and one in the security box would miss the caller's hang-up.
    EndCallWhenCutOff();
    if (door.LocalMode) {
      if (LocalKeyWaiting() || DeadlineReached(deadline)) return;
    } else {
      if (CharReady() || LocalKeyWaiting() || !CarrierPresent() || DeadlineReached(deadline)) return;
    }
    // Sleep in the kernel until something comes or the nearer of the
    // deadline and the next status refresh.
    const uint64_t now = platform::GetClock().MonotonicMs();
    const uint64_t until = std::min(deadline.DueMs, door.StatusRefreshAt.DueMs);
    uint32_t timeout = until > now ? static_cast<uint32_t>(std::min<uint64_t>(until - now, 60000)) : 0;
    // A lone ESC on the sysop's terminal is told from an Alt-letter only
    // when the terminal has been looked at again; wake in time for that.
    platform::RefreshSysopTerminal(true);
    const int attention = platform::SysopTerminalAttentionMs();
    if (attention >= 0) timeout = std::min(timeout, static_cast<uint32_t>(attention));
    WaitLineOrKeyboard(timeout);
  }
}

// A time-out of 1 to 14 seconds counts as the shortest one there is, 15:
// the warning as the wait begins, the end 15 seconds later. (The board's own
// arithmetic made a first wait of some 18 hours of it.)
uint16_t FirstInactivityWait(uint16_t timeout_seconds) {
  return timeout_seconds > kGraceSeconds ? static_cast<uint16_t>(timeout_seconds - kGraceSeconds) : 0;
}

uint8_t GetKey() {
  DoorState& door = Door();
  Deadline deadline;
  const uint16_t timeout = DoorConfig().InactivitySeconds();
  if (timeout == 0)
    deadline.DueMs = UINT64_MAX;  // no inactivity time-out: only a key, a character or the carrier
  else
    SetDeadline(deadline, 0, FirstInactivityWait(timeout));
  WaitForInput(deadline);
  if (!door.LocalMode && !CarrierPresent()) EndCall();
  if (DeadlineReached(deadline) && !AnythingWaiting()) {
    FreshLine();
    RememberColour();
    Text warning("\a\n\r");
    warning += ColourCode(12, 0);
    // "about to disconnected": the door's own words, kept as callers see them.
    warning += "You are about to disconnected for inactivity!\n\r";
    WriteBoth(warning.view());
    SetDeadline(deadline, 0, kGraceSeconds);
    WaitForInput(deadline);
    WriteBoth(SavedColourCode().view());
  }
  if (DeadlineReached(deadline) && !AnythingWaiting()) {
    RememberColour();
    Text last("\n\r");
    last += ColourCode(12, 0);
    last += "Inactivity timeout - disconnecting...";
    WriteBothLn(last.view());
    EndCall("inactivity time-out");
  }
  if (LocalKeyWaiting()) {
    const platform::PcKey key = platform::ReadPcKey(platform::GetKeyboard());
    if (!key.extended) return key.code;
    if (door.SysopKeysEnabled) HandleSysopScanCode(key.code);
    return 0;
  }
  uint8_t ch = 0;
  if (CharReady() && ReceiveChar(ch)) {
    if (!door.RawMode) {
      if (door.LenientInput) {
        if (ch < 32 && ch != 13 && ch != 8 && ch != 10) ch = ' ';
      } else if (ch == '\\' || ch < 32 || ch > 127) {
        ch = ' ';
      }
    }
    return ch;
  }
  return 0;
}

void ReadLine(Text& result, int16_t maximum, std::string_view initial, bool* escaped) {
  Text line(initial);
  WriteBoth(line.view());
  if (escaped) *escaped = false;
  for (;;) {
    uint8_t ch = GetKey();
    while (ch == 0) {
      DispatchSysopKey();
      ch = GetKey();
    }
    if (ch == 27 && escaped) {
      *escaped = true;
      continue;
    }
    if (ch == 13) {
      WriteBothLn("");
      result = line;
      return;
    }
    if (ch == 8 || ch == 127) {
      if (!line.empty()) {
        line.PopBack();
        WriteBoth("\b \b");
      }
    } else if (static_cast<int>(line.size()) < maximum) {
      line += static_cast<char>(ch);
      const char echo[1] = {static_cast<char>(ch)};
      WriteBoth(std::string_view(echo, 1));
    }
  }
}

void MinuteStep() {
  DoorState& door = Door();
  if (!door.TimeFrozen) {
    --door.MinutesLeft;
    ++door.MinutesUsed;
  } else {
    door.LastMinute = door.Clock.Minute;
  }
  if (door.MinutesLeft == 1) TimeWarning(1);
  if (door.MinutesLeft == 2) TimeWarning(2);
  if (door.MinutesLeft < 1) TimeUp();
  ShowTimeLeftField();
}

void TimeWarning(int16_t minutes) {
  if (Door().NoTimeLimit) return;
  FreshLine(FreshLineEnd::WithTick);
  RememberColour();
  WriteBoth(ColourCode(12, 0).view());
  WriteBothLn(("  WARNING -- Only " + NumberText(minutes) + " minute(s) remaining for this call!").view());
  WriteBoth(SavedColourCode().view());
}

void TimeUp() {
  if (Door().NoTimeLimit) return;
  FreshLine();
  WriteBoth(ColourCode(12, 0).view());
  WriteBothLn("  Sorry, daily time limit exeeded, call back tomorrow!");
  EndCall("the caller's time ran out");
}

}  // namespace vek
