// DOOR32.SYS.
#include "board/door32_file.h"

#include <cstdlib>

#include "platform/dos_file.h"

namespace vek {
namespace {

// A whole line of decimal digits, blanks around it allowed.
std::optional<long> WholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<Door32Line> ReadDoor32Line() {
  auto lines = platform::ReadTextLines("door32.sys");
  if (!lines || lines->size() < 2) return std::nullopt;
  const auto type = WholeNumber((*lines)[0]);
  const auto handle = WholeNumber((*lines)[1]);
  if (!type || !handle || *type > 2) return std::nullopt;
  return Door32Line{static_cast<int>(*type), *handle};
}

std::string Door32Endpoint(const Door32Line& line, bool handle_is_socket) {
  if (line.CommType == 0) return "";
  if (line.Handle == 0) return "stdio";
  std::string endpoint = "fd:" + std::to_string(line.Handle);
  if (line.CommType == 2 && handle_is_socket) endpoint += ",telnet";
  return endpoint;
}

}  // namespace vek
