// What the sysop is told of parameters and settings the run cannot use,
// and the dry run's closing list.
#include "maint/dry_run.h"

#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "maint/maint_run.h"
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

void NoteDryRunChange() {
  MaintState& m = Maint();
  const UserVerdict& v = m.Verdict;
  const RatioAccount& a = v.Account;
  std::string line = "  " + PadRight(m.User.Name(), 35).str() + " " + std::to_string(v.OldLevel) + " -> " +
                     std::to_string(m.User.Security());
  // What the user has still to upload: the least K that keeps the ratio;
  // nothing for a user the run raises.
  if (a.KShort && a.UploadToKeepK == 0) {
    line += "   no upload of K helps (a ratio of 0 or below)";
  } else {
    line += "   " + std::to_string(a.UploadToKeepK) + " K";
    if (a.FilesInForce) line += ", " + std::to_string(a.FilesShort ? a.FilesNeeded : 0) + " files";
    line += " to upload";
  }
  m.DryRunChanges.push_back(line);
}

void NoteDryRunGrace(bool warned_now) {
  MaintState& m = Maint();
  m.DryRunGraces.push_back("  " + PadRight(m.User.Name(), 35).str() + " " + std::to_string(m.User.Security()) + "   " +
                           (warned_now ? "warned" : "in grace") + ": lowered on " + m.Verdict.GraceDate.str());
}

void ShowDryRunChanges() {
  const MaintState& m = Maint();
  std::string text = "Dry run (/N): nothing of the board's was written. ";
  if (m.DryRunChanges.empty()) {
    text += "The run would change no user.\n";
  } else {
    text += "The run would change " + std::to_string(m.DryRunChanges.size()) +
            (m.DryRunChanges.size() == 1 ? " user" : " users") + " (level now -> after):\n";
    for (const std::string& line : m.DryRunChanges) text += line + "\n";
  }
  if (!m.DryRunGraces.empty()) {
    text += "Under grace= it would warn " + std::to_string(m.WarnedCount) + " and leave " +
            std::to_string(m.InGraceCount) + " in grace, each lowered on the day given unless the ratio is kept by\n"
            "then (level now):\n";
    for (const std::string& line : m.DryRunGraces) text += line + "\n";
  }
  OperatorText(text);
}

}  // namespace vek
