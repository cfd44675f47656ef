// The output of the checks, on standard output.
#include "common/check_report.h"

#include "platform/charset.h"

namespace vek {

namespace {
constexpr std::size_t kLabelWidth = 14;
}  // namespace

void CheckReport::Found(std::string_view label, std::string_view value) {
  std::string line(label);
  // A label longer than the column is not cut, it pushes its colon to the right. A label of 4
  // characters gets 10 blanks.
  if (line.size() < kLabelWidth) line.append(kLabelWidth - line.size(), ' ');
  line += ": ";
  line += value;
  line += '\n';
  platform::WriteStdout(line);
}

void CheckReport::Item(std::string_view text) { platform::WriteStdout("  " + std::string(text) + "\n"); }

void CheckReport::Warn(std::string text) { warnings_.push_back(std::move(text)); }

void CheckReport::Stop(std::string_view text) {
  stopped_ = true;
  platform::WriteStdout(std::string(text) + "\n");
}

int CheckReport::Finish(std::string_view cannot_start) {
  std::string text = "\n";
  for (const std::string& w : warnings_) text += "Warning: " + w + "\n";
  if (stopped_)
    text += "As it is, " + std::string(cannot_start) + " (see above)";
  else if (warnings_.empty())
    text += "No warnings";
  else
    text += std::to_string(warnings_.size()) + (warnings_.size() == 1 ? " warning" : " warnings");
  // With a stop and two warnings the closing line reads "As it is, a run could not start (see
  // above); 2 warnings." when that is the phrase passed in.
  if (stopped_ && !warnings_.empty())
    text += "; " + std::to_string(warnings_.size()) + (warnings_.size() == 1 ? " warning" : " warnings");
  text += ".\n";
  platform::WriteStdout(text);
  // A stop outranks the warnings, so the exit code is 2 even when warnings were listed too.
  if (stopped_) return kCheckUnreadable;
  return warnings_.empty() ? kCheckClean : kCheckWarnings;
}

}  // namespace vek
