// DOOR32.SYS, the drop file in which EleBBS and other boards name the
// caller's line: its type (0 local, 1 serial, 2 telnet) and the handle the
// door inherits. The door takes the line from it when VEK_COMn is not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek {

struct Door32Line {
  int CommType = 0;  // 0 local, 1 serial, 2 telnet
  long Handle = 0;   // the descriptor the caller is on
};

// Lines 1 and 2 of DOOR32.SYS in the current directory (its name in any
// letter case); nothing when the file is missing or the two lines are not
// numbers (a type above 2 or a negative handle counts as not a number).
std::optional<Door32Line> ReadDoor32Line();

// The endpoint the line stands for: empty for a local call; `stdio` for
// handle 0; else fd:N, with ,telnet when the type is telnet and the
// descriptor is a socket (a board that passes a socket passes it raw; a
// terminal has had its telnet done by the daemon).
std::string Door32Endpoint(const Door32Line& line, bool handle_is_socket);

}  // namespace vek
