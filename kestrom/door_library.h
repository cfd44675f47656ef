// The door library's start-up: every field of DoorState gets its start
// value before any file of the board is read.
#pragma once

namespace vek {

// Runs after StartTimeKeeping, which has set Clock and LastMinute.
void StartDoorLibrary();

}  // namespace vek
