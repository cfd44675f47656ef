// The output of `--check`: what was found, one labelled line each, then the
// warnings, and the exit code they make: 0 when clean, 1 with warnings, 2
// when the board cannot be read as a run or a call would need it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

inline constexpr int kCheckClean = 0, kCheckWarnings = 1, kCheckUnreadable = 2;

class CheckReport {
 public:
  // "Label          : value", written at once (CP437 text).
  void Found(std::string_view label, std::string_view value);
  // A line of its own, indented under the last label.
  void Item(std::string_view text);
  // Something the sysop probably did not mean; said at the end.
  void Warn(std::string text);
  // What would stop the program: its own words, written at once.
  void Stop(std::string_view text);
  // The warnings and a closing line; returns the exit code. `cannot_start`
  // says what a Stop means ("a run could not start").
  int Finish(std::string_view cannot_start);

  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  std::vector<std::string> warnings_;
  bool stopped_ = false;
};

}  // namespace vek
