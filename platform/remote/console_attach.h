// vek_console's side of the console socket: the sysop's terminal shows the
// door's screen, drawn by the same renderer as the door's own console, and
// the sysop's keys go to the door as its local keyboard delivers them.
#pragma once

#include <cstdint>
#include <string>

namespace vek::platform {

// The key that ends the attachment and leaves the door running: Ctrl-],
// which no sysop function uses (telnet's escape key, for the same reason).
constexpr uint8_t kDetachKey = 29;

// A connection to the console socket at `path`; -1 (errno set) when no
// door listens there.
int DialConsoleSocket(const std::string& path);

// Attaches the terminal to the console socket at `path`, the door running
// in `node_dir` (named in the messages). Returns the exit code: 0 when the
// sysop detached or the door ended, 1 when no door answers, the door
// refused, or there is no terminal. Messages go to standard error.
int AttachConsole(const std::string& node_dir, const std::string& path);

}  // namespace vek::platform
