// DORINFO1.DEF's port line.
#include "board/dorinfo_file.h"

#include "platform/dos/dos_file.h"

namespace vek {

std::optional<Text> ReadDorInfoPort() {
  auto lines = platform::ReadTextLines("dorinfo1.def");
  if (!lines) return std::nullopt;
  // A file of three lines or fewer gives an empty Text, which PortNumberOf turns into -1; only a
  // failed read gives nullopt.
  return lines->size() >= 4 ? Text((*lines)[3]) : Text();
}

int PortNumberOf(std::string_view port_line) {
  if (port_line.size() == 4 && port_line.substr(0, 3) == "COM" && port_line[3] >= '0' && port_line[3] <= '4')
    return port_line[3] - '0';
  return -1;
}

}  // namespace vek
