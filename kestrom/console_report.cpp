// Lines for the sysop alone, on the local screen and, when headless, on
// standard error.
#include "kestrom/console_report.h"

#include <string>

#include "kestrom/output.h"
#include "platform/charset.h"
#include "platform/sysop_terminal.h"

namespace vek {

void ReportOnConsole(std::string_view line) {
  WriteLocalLn(line);
  if (!platform::SysopTerminalActive()) {
    std::string text;
    for (char c : line)
      if (c != '\a') text += c;  // a bell means nothing in a log
    text += '\n';
    platform::WriteStderr(text);
  }
}

void ReportBoardErrorOnConsole(std::string_view line) { ReportOnConsole(line); }

}  // namespace vek
