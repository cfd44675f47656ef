// Macro codes of the display files: Ctrl-F followed by a code character
// stands for a piece of the caller's data, Ctrl-K followed by one for a
// piece of the system's (time, date, line). Unknown codes stand for nothing.
#pragma once

#include <cstdint>

#include "common/lenstr.h"

namespace vek {

// Text for the code character after Ctrl-F (the caller's record).
Text ExpandUserCode(char code);

// Text for the code character after Ctrl-K. Code "X" ends the call through
// EndCall and does not return.
Text ExpandSystemCode(char code);

// A flag set as eight "X" or "-", flag 1 (bit 0) first.
Text FlagSetText(uint8_t bits);

}  // namespace vek
