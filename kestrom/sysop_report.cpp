// Lines for the sysop alone, on the local screen and, when headless, on
// standard error.
#include "kestrom/sysop_report.h"

#include <string>
#include <vector>

#include "kestrom/door_log.h"
#include "kestrom/output.h"
#include "platform/charset.h"
#include "platform/terminal/sysop_terminal.h"

namespace vek {
namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> lines;
  return lines;
}

std::string ForLog(std::string_view line) {
  std::string text;
  for (char c : line)
    if (c != '\a') text += c;  // a bell means nothing in a log
  text += '\n';
  return text;
}

// Standard error, unless it is the caller's line: the log has the line then.
void ToStderr(const std::string& text) {
  if (!StderrIsTheLine()) platform::WriteStderr(text);
}

}  // namespace

void ReportToSysop(std::string_view line) {
  WriteLocalLn(line);
  LogDoorEvent(line);
  if (platform::SysopTerminalActive()) {
    platform::RefreshSysopTerminal(true);
    Shown().push_back(ForLog(line));
  } else {
    ToStderr(ForLog(line));
  }
}

void ReportOnStderr(std::string_view line) {
  LogDoorEvent(line);
  if (platform::SysopTerminalActive()) Shown().push_back(ForLog(line));
  else ToStderr(ForLog(line));
}

void RepeatSysopReportsOnStderr() {
  for (const std::string& line : Shown()) ToStderr(line);
  Shown().clear();
}

}  // namespace vek
