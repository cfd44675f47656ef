// The dry run's list, gathered during the pass and said at its end.
#include "maint/dry_run.h"

#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"

namespace vek {

// Call it once the new level is in the user record: the old level comes from the verdict, the new
// one from the record itself, so an earlier call would show the same level twice.
void NoteDryRunChange() {
  MaintState& m = Maint();
  const UserVerdict& verdict = m.Verdict;
  const RatioAccount& account = verdict.Account;
  std::string line = "  " + PadRight(m.User.Name(), 35).str() + " " + std::to_string(verdict.OldLevel) + " -> " +
                     std::to_string(m.User.Security());
  // What the user has still to upload: the least K that keeps the ratio;
  // nothing for a user the run raises.
  if (account.KShort && account.UploadToKeepK == 0) {
    // KShort tells this zero from the harmless one: a user who is not short of K also has 0 here,
    // and gets "0 K to upload" below.
    line += "   no upload of K helps (a ratio of 0 or below)";
  } else {
    line += "   " + std::to_string(account.UploadToKeepK) + " K";
    // FilesNeeded counts only while FilesShort is set; otherwise a files rule in force shows "0
    // files".
    if (account.FilesInForce) line += ", " + std::to_string(account.FilesShort ? account.FilesNeeded : 0) + " files";
    line += " to upload";
  }
  m.DryRunChanges.push_back(line);
}

// GraceHoldsLowering sets Verdict.GraceDate before calling this. The level stands alone, without
// an arrow, since a held user keeps it.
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
    // GraceHoldsLowering raises one of these two counters before each line it notes, so 2 warned
    // and 3 in grace head five lines.
    text += "Under grace= it would warn " + std::to_string(m.WarnedCount) + " and leave " +
            std::to_string(m.InGraceCount) + " in grace, each lowered on the day given unless the ratio is kept by\n"
            "then (level now):\n";
    for (const std::string& line : m.DryRunGraces) text += line + "\n";
  }
  OperatorText(text);
}

}  // namespace vek
