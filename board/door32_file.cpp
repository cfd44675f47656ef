// DOOR32.SYS.
#include "board/door32_file.h"

#include <cstdlib>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"

namespace vek {
namespace {

constexpr std::string_view kName = "door32.sys";
constexpr std::size_t kShownAtMost = 20;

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

// A handle: a descriptor number, or -1, which EleBBS on Linux and other
// boards that run doors on their standard input and output write (their
// switch for a handle exists only in their Windows and OS/2 builds).
std::optional<long> HandleNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text == "-1") return kHandleStdio;
  return WholeNumber(text);
}

// The file as the sysop finds it: the node directory and the name it has there.
std::string ShownName() { return platform::ShownHostPath(kName); }

// What a wrong line holds, for the sysop: the text when it is one, else
// what kind of bytes they are (a file of zeros or of 0xFF has no line to show).
std::string WhatItHolds(std::string_view line) {
  if (line.empty()) return "is empty";
  for (char c : line)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return "holds bytes that are no text";
  if (line.size() > kShownAtMost) return "is \"" + std::string(line.substr(0, kShownAtMost)) + "...\"";
  return "is \"" + std::string(line) + "\"";
}

std::string LineError(int number, std::string_view what, const std::vector<std::string>& lines) {
  const std::string head = ShownName() + ", line " + std::to_string(number) + " (" + std::string(what) + ") ";
  if (static_cast<std::size_t>(number) > lines.size()) return head + "is missing";
  return head + WhatItHolds(lines[static_cast<std::size_t>(number - 1)]);
}

}  // namespace

Door32Reading ReadDoor32Line() {
  if (!platform::FileExists(kName)) return {};
  const auto lines = platform::ReadTextLines(kName);
  if (!lines) return {std::nullopt, ShownName() + " cannot be read"};
  const auto type = lines->size() >= 1 ? WholeNumber((*lines)[0]) : std::nullopt;
  if (!type || *type > 2) return {std::nullopt, LineError(1, "the line's type: 0 local, 1 serial, 2 telnet", *lines)};
  const auto handle = lines->size() >= 2 ? HandleNumber((*lines)[1]) : std::nullopt;
  if (!handle) return {std::nullopt, LineError(2, "the line's handle, a descriptor number", *lines)};
  return {Door32Line{static_cast<int>(*type), *handle}, ""};
}

std::string Door32Endpoint(const Door32Line& line, bool handle_is_socket) {
  if (line.CommType == 0) return "";
  if (line.Handle == 0 || line.Handle == kHandleStdio) return "stdio";
  std::string endpoint = "fd:" + std::to_string(line.Handle);
  if (line.CommType == 2 && handle_is_socket) endpoint += ",telnet";
  return endpoint;
}

}  // namespace vek
