// The door library's state record.
#include "kestrom/door_state.h"

namespace vek {

DoorState& Door() {
  static DoorState state;
  return state;
}

}  // namespace vek
