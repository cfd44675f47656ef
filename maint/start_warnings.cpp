// The warnings of a run's start: said on standard error, kept for the
// log's head, and said again once the window gives the terminal back.
#include "maint/start_warnings.h"

#include <string>
#include <vector>

#include "board/message_areas.h"
#include "common/text_helpers.h"
#include "maint/maint_state.h"
#include "platform/charset.h"

namespace vek {
namespace {

std::vector<std::string>& Warnings() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void Warn(const std::string& line) {
  Warnings().push_back(line);
  // While the window holds the terminal the line would land in it; it is
  // said when the terminal is given back.
  if (!Maint().HoldsTerminal) platform::WriteStderr(line);
}

const std::vector<std::string>& StartWarnings() { return Warnings(); }

void RepeatWarnings() {
  for (const std::string& line : Warnings()) platform::WriteStderr(line);
  Warnings().clear();
}

void WarnAboutParameter(std::string_view param, bool past_the_third) {
  const Text option = UpperCase(LeftPart(param, 2));
  const bool known = option == "/S" || option == "/L" || option == "/M";
  if (past_the_third && known) {
    Warn("Warning: option " + std::string(param) + " ignored (only the first three are read)\n");
    return;
  }
  Warn("Warning: unknown option " + std::string(param) + " ignored (options are /S, /L, /M<n>, /N)\n");
}

void WarnAboutUnnamedBoard(const std::vector<MessageArea>& areas) {
  const int board = Maint().LetterBoard;
  std::string boards;
  for (const MessageArea* a : NamedBoards(areas))
    boards += (boards.empty() ? "" : ", ") + ("/M" + std::to_string(a->Number)) + " " + a->Name.str();
  Warn("Warning: /M" + std::to_string(board) + ": MESSAGES.RA names no board " + std::to_string(board) +
       ", so the letters go into a board no reader shows (\"Posting msg in\" with no name); " +
       (boards.empty() ? std::string("MESSAGES.RA names no board at all") : "the boards it names are " + boards) +
       "\n");
}

}  // namespace vek
