// The verdict on one user: the dossier lines, the ratio, lowering or giving
// the level back by the control file's rules, and when a letter is sent.
#include "maint/verdict.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "board/board_files.h"
#include "common/text_helpers.h"
#include "maint/dry_run.h"
#include "maint/fatal_end.h"
#include "maint/grace.h"
#include "maint/letter_journal.h"
#include "maint/letters.h"
#include "maint/maint_state.h"
#include "maint/run_log.h"
#include "maint/run_window.h"
#include "maint/users_pass.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"

namespace vek {
namespace {

// 32-bit arithmetic as the run has always done it: wrapping, never undefined.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Decimal text of a number without a Text in between, as NumberText writes it.
class Num {
 public:
  explicit Num(int64_t value)
      : size_(static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_)) {}
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[24];
  std::size_t size_;
};

// A dossier line laid out in place: pieces over blanks at the text's
// columns (column 1 is the line's second character, after its blank), as
// OverlayText lays them, cut at the line's 50 characters.
class Layout {
 public:
  Layout() { std::fill(line_, line_ + kDossierWidth, ' '); }
  // The piece from text column `column`; returns the column after it.
  int At(int column, std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(column) + i;
      if (at >= kDossierWidth) break;
      line_[at] = piece[i];
    }
    const int after = column + static_cast<int>(piece.size());
    end_ = std::max(end_, after);
    return after;
  }
  // The piece after everything laid out so far.
  int Then(std::string_view piece) { return At(end_, piece); }
  std::string_view Line() const { return {line_, kDossierWidth}; }

 private:
  char line_[kDossierWidth];
  int end_ = 1;
};

void AddLaidOut(const Layout& layout) { AddDossierLaidOut(layout.Line()); }

bool DossierSeen() { return Maint().DossierSeen; }

void RaiseOrLower(int slot, bool raise) {
  MaintState& m = Maint();
  const RuleBook::Rule& rule = Rules().At(slot);
  m.User.SetSecurity(raise ? rule.raise_to : rule.lower_to);
  m.NewLevel = m.User.Security();
  if (raise)
    ++m.UpgradedCount;
  else
    ++m.DowngradedCount;
  ShowCounts();
  m.LetterIsRestore = raise;
  // A grace that ran out ends once the new level is on disk: a run cut off
  // before then lowers the user, and only the once, on its rerun.
  const bool ends_grace = !raise && m.GraceEnding;
  if (m.DryRun) {
    NoteDryRunChange();
    if (m.PostRun) PostLetter(m.Control.Slot(slot));
    if (ends_grace) NoteGraceEnd(m.RecordNumber, m.User.Name().str());
  } else if (m.PostRun) {
    JournalLetter(ends_grace ? NoteGrace::kEnd : NoteGrace::kNone);
    PostLetter(m.Control.Slot(slot));
    // The letter is out: the new level goes to disk before anything else
    // can fail or wait, so that a rerun never sends a second letter.
    WriteUserBack();
    if (ends_grace) NoteGraceEnd(m.RecordNumber, m.User.Name().str());
    JournalLetterDone();
  } else if (ends_grace) {
    WriteUserBack();
    NoteGraceEnd(m.RecordNumber, m.User.Name().str());
  }
  if (m.LogRun) WriteLogRecord();
}

void ConclusionLine(int32_t balance, bool short_of_k) {
  UserVerdict& verdict = Maint().Verdict;
  if (!short_of_k)
    verdict.BalanceText.Assign(Num(balance < 0 ? Wrap32(-static_cast<int64_t>(balance)) : balance).view());
  if (!DossierSeen()) return;
  Layout conclusion;
  conclusion.At(1, "Conclusion : Still ");
  conclusion.Then(verdict.BalanceText.view());
  conclusion.Then(short_of_k ? " K too much" : " K available");
  AddLaidOut(conclusion);
}

// The change the verdict asks for waits for the next run: the board would
// undo it from EXITINFO.BBS when the caller logs off.
bool LeftForNextRun() {
  MaintState& m = Maint();
  if (!UserOnLineNow()) return false;
  m.GraceHeld = true;  // a grace under way goes on
  AddDossierLine("On line now: left for the next run");
  ++m.OnLineCount;
  ShowCounts();
  if (m.LogRun) WriteLogRecord();
  return true;
}

void RatioKept(const RuleChoice& choice) {
  MaintState& m = Maint();
  UserVerdict& verdict = m.Verdict;
  if (verdict.Account.Verdict != RatioVerdict::Raise) {
    AddDossierLine("Highest level allowed, Ratio okay !");
    return;
  }
  const int slot = choice.RaiseSlot;
  if (slot != 0 && LeftForNextRun()) return;
  // "Acceslevel": the run's own spelling, kept as sysops see it in the log.
  AddDossierLine("Uploaded enough, Acceslevel upgraded");
  if (slot == 0) return;
  RaiseOrLower(slot, true);
}

void RatioNotKept(int32_t balance, const RuleChoice& choice) {
  MaintState& m = Maint();
  UserVerdict& verdict = m.Verdict;
  const RatioAccount& account = verdict.Account;
  // A user short of files alone has no K to upload.
  m.UploadNeeded = account.KShort ? account.UploadNeededK : 0;
  (void)balance;
  switch (account.Verdict) {
    case RatioVerdict::HighestNotOk:
      // "correkt": the run's own spelling, kept as sysops see it in the log.
      AddDossierLine("Highest level allowed, ratio not correkt");
      return;
    case RatioVerdict::Exempt:
      // Spelt as the run's other verdict lines, which sysops know.
      AddDossierLine(("Exempt by flag " + FlagName(account.ExemptFlag) + ", Acceslevel kept").c_str());
      return;
    case RatioVerdict::Lower: {
      const int slot = choice.LowerSlot;
      if (slot != 0 && LeftForNextRun()) return;
      if (slot != 0 && GraceHoldsLowering(account.GraceDays, m.Control.Slot(slot))) return;
      // "Acceslevel": the run's own spelling, kept as sysops see it in the log.
      AddDossierLine("Ratio not correct, Acceslevel lowered !");
      if (slot == 0) return;
      RaiseOrLower(slot, false);
      return;
    }
    default:
      break;
  }
  if (DossierSeen()) {
    Layout upload;
    upload.At(1, "Has to upload at least ");
    if (account.KShort) {
      upload.Then(Num(Wrap32(int64_t{m.UploadNeeded} + 1)).view());
      upload.Then(" K");
    }
    if (account.KShort && account.FilesShort) upload.Then(" and ");
    if (account.FilesShort) {
      upload.Then(Num(account.FilesNeeded).view());
      upload.Then(account.FilesNeeded == 1 ? " file" : " files");
    }
    // The K text as it has always been; one that names files is shorter,
    // to fit the dossier's 50 characters.
    if (!account.FilesShort) upload.Then(" until level upgrade");
    if (account.FilesShort && !account.KShort) upload.Then(" until upgrade");
    AddLaidOut(upload);
  }
}

}  // namespace

bool UserOnLineNow() {
  MaintState& m = Maint();
  if (!m.OnLine) m.OnLine.emplace(m.Config, m.SystemDir.view());
  const std::vector<Text>& names = m.OnLine->Names();
  if (names.empty()) return false;
  const Text name = UpperCase(m.User.Name());
  for (const Text& on_line : names)
    if (on_line == name) return true;
  return false;
}

void SetControl(const ControlFile& ctl) {
  Maint().Control = ctl;
  Maint().RuleCache.reset();
}

const RuleBook& Rules() {
  std::optional<RuleBook>& book = Maint().RuleCache;
  if (!book) book.emplace(Maint().Control, kRunRatioRead);
  return *book;
}

void EvaluateUser() {
  MaintState& m = Maint();
  UserVerdict& verdict = m.Verdict;
  UserRecord& user = m.User;
  const RuleBook& rules = Rules();
  // Every other value is set below for each user; texts are assigned in
  // place rather than through a fresh 256-byte text each.
  verdict.BalanceCovered = false;
  verdict.ExtraLines = 0;
  const uint16_t security = user.Security();

  // The rule for the level, by the lookup the door makes too; the run
  // raises by the first rule for the level.
  const RuleChoice choice = ChooseRule(rules, security, RaiseBy::FirstRule);
  const RuleBook::Rule& in_force = rules.At(choice.Slot);
  const RuleSettings* settings = choice.RuleApplies() ? &in_force.settings : nullptr;
  verdict.RuleApplies = choice.RuleApplies();
  verdict.AtTargetLevel = choice.AtTargetLevel;
  verdict.RatioText.Assign(in_force.ratio.view());
  verdict.RatioValue = in_force.ratio_value;
  // The figures: the same arithmetic as the door's report.
  const RuleInForce rule{in_force.ratio_value, verdict.RuleApplies, verdict.AtTargetLevel, rules.FreeK(), settings};
  const AccountCounters counters = CountersOf(user);
  verdict.Account = WeighAccount(rule, counters);
  const RatioAccount& account = verdict.Account;
  const bool own_free = settings && settings->FreeK;
  if (own_free)
    verdict.FreeText.Assign(Num(*settings->FreeK).view());
  else
    verdict.FreeText = rules.FreeText();

  // The user lines.
  verdict.FreeDownloadK = account.FreeDownloadK;
  const Num distance_text(account.DistanceK);
  verdict.ExcessText.Assign(distance_text.view());
  verdict.BalanceText.Assign(distance_text.view());
  // A dossier nobody sees (a silent run without a log) is not laid out;
  // every value behind it still is.
  const bool seen = m.DossierSeen;
  if (seen) {
    Layout line;
    line.At(1, "Dossier    : ");
    line.Then(Num(m.RecordNumber).view());
    line.At(line.At(23, "Name   : "), user.Name().view());
    AddLaidOut(line);
  }
  if (seen) {
    Layout line;
    line.At(1, "Level      : ");
    line.Then(Num(security).view());
    line.At(line.At(23, "Free K : "), verdict.FreeText.view());
    AddLaidOut(line);
  }
  if (seen) {
    Layout line;
    line.At(1, "Download   : ");
    line.Then(Num(counters.DownloadsK).view());
    line.At(line.At(23, "Upload : "), Num(counters.UploadsK).view());
    AddLaidOut(line);
  }

  // The ratio line, and a line for each setting that adds a figure.
  verdict.WithinFreeDownload = account.WithinFreeDownload;
  verdict.CreditText.Assign(Num(account.Credit).view());
  if (seen) {
    Layout line;
    line.At(1, verdict.WithinFreeDownload ? "Available  : " : "Too much   : ");
    line.Then(verdict.ExcessText.view());
    line.At(line.At(23, "x "), verdict.RatioText.view());
    line.At(line.At(30, ": "), verdict.CreditText.view());
    AddLaidOut(line);
  }
  if (settings && settings->PostsK) {
    ++verdict.ExtraLines;
    if (seen) {
      Layout line;
      line.At(1, "Messages   : ");
      line.Then(Num(counters.MsgsPosted).view());
      line.At(line.At(23, "x "), Num(*settings->PostsK).view());
      line.At(line.At(30, ": "), Num(account.MsgCredit).view());
      AddLaidOut(line);
    }
  }
  if (account.FilesInForce) {
    ++verdict.ExtraLines;
    if (seen) {
      Layout line;
      line.At(1, "Files      : ");
      line.Then(Num(counters.Downloads).view());
      line.Then(" of ");
      line.Then(Num(account.FilesAllowed).view());
      line.Then(" allowed");
      AddLaidOut(line);
    }
  }

  // The verdict.
  verdict.OldLevel = security;
  if (security == 0) {
    AddDossierLine("user has level 0, no comment");
    EndGraceUnlessHeld();
    return;
  }
  verdict.BalanceText.Assign(Num(account.Balance).view());
  verdict.BalanceCovered = account.Balance <= 0;
  ConclusionLine(account.Balance, account.KShort);
  if (account.RatioKept())
    RatioKept(choice);
  else
    RatioNotKept(account.Balance, choice);
  EndGraceUnlessHeld();
  AddDossierLine("");
}

}  // namespace vek
