// The process's video memory.
#include "platform/text_screen.h"

namespace vek::platform {

TextScreen& VideoMemory() {
  static TextScreen screen;
  return screen;
}

}  // namespace vek::platform
