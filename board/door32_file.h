// DOOR32.SYS, the drop file in which EleBBS and other boards name the
// caller's line: its type (0 local, 1 serial, 2 telnet) and the handle the
// door inherits. The door takes the line from it when VEK_COMn is not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek {

// The handle of a caller on the door's standard input and output, as
// EleBBS on Linux writes it.
inline constexpr long kHandleStdio = -1;

struct Door32Line {
  int CommType = 0;  // 0 local, 1 serial, 2 telnet
  long Handle = 0;   // the descriptor the caller is on; kHandleStdio
};

// What DOOR32.SYS in the current directory (its name in any letter case)
// says of the line. Neither field when there is no such file; `line` when
// its lines 1 and 2 name one; otherwise `error`, which names the file and
// the line that is wrong (a file that cannot be read, an empty one, a type
// other than 0, 1 or 2, a handle that is neither a number nor -1): a drop file that
// is there but names no line is never taken for a local call.
struct Door32Reading {
  std::optional<Door32Line> line;
  std::string error;
};
Door32Reading ReadDoor32Line();

// The endpoint the line stands for: empty for a local call; `stdio` for
// handle 0 or -1 (never with telnet: the daemon has done it); else fd:N, with ,telnet when the type is telnet and the
// descriptor is a socket (a board that passes a socket passes it raw; a
// terminal has had its telnet done by the daemon).
std::string Door32Endpoint(const Door32Line& line, bool handle_is_socket);

}  // namespace vek
