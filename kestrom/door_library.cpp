// The door library's start-up.
#include "kestrom/door_library.h"

#include "kestrom/door_state.h"
#include "kestrom/input.h"

namespace vek {

void StartDoorLibrary() {
  DoorState& door = Door();
  const ClockTime clock = door.Clock;
  const uint64_t clock_ms = door.ClockMs;
  const uint16_t last_minute = door.LastMinute;
  // This assignment resets every field, so the time-keeping values copied above are put back after
  // it.
  door = DoorState{};
  door.Clock = clock;
  door.ClockMs = clock_ms;
  door.LastMinute = last_minute;
  // With this start value a page prompt falls due once 24 line feeds are counted.
  DoorExitInfo().User().SetScreenLength(24);
  DoorConfig().SetMorePrompt("More ? [Y/n/=] :");
  door.MinuteHandler = MinuteStep;
  SetDeadline(door.StatusRefreshAt, 0, 5);
}

}  // namespace vek
