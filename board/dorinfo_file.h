// DORINFO1.DEF, the drop file every RemoteAccess board writes for a door:
// of it the door reads the port line, which says whether the call is local
// and which COM port the caller is on.
#pragma once

#include <optional>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

// Line 4 of dorinfo1.def in the current directory; nullopt when the file
// cannot be opened. A file with fewer lines gives an empty line.
std::optional<Text> ReadDorInfoPort();

// The port a DORINFO1.DEF port line names: 0 for COM0 (local), 1..4 for
// COM1..COM4, -1 for anything else (the comparison is exact).
int PortNumberOf(std::string_view port_line);

}  // namespace vek
