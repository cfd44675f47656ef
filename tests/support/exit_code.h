// The exit code of code that may end the program: the door and the run end
// through platform::ProgramExit, which a test catches instead.
#pragma once

#include "platform/program_exit.h"

namespace vek::testing_support {

// The exit code, or `normal` when the body returned.
template <class Body>
int ExitCodeOf(Body body, int normal = -1) {
  try {
    body();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
  return normal;
}

}  // namespace vek::testing_support
