// The shared terminal flags.
#include "localterm/terminal_flags.h"

namespace vek {

TerminalFlags& SharedTerminalFlags() {
  static TerminalFlags flags;
  return flags;
}

}  // namespace vek
