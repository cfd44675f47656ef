// The door library's state record.
#include "kestrom/door_state.h"

namespace vek {

DoorState& Door() {
  static DoorState state;
  return state;
}

ExitInfo& DoorExitInfo() {
  static ExitInfo exit_info;
  return exit_info;
}

SystemConfig& DoorConfig() {
  static SystemConfig config;
  return config;
}

Text& DoorSystemDir() {
  static Text dir;
  return dir;
}

}  // namespace vek
