// The maintenance run's state: one record for the whole run, as the door
// has its DoorState, from the letter base to the grace map, with the
// verdict on the user in hand and the dossier's lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "board/board_records.h"
#include "board/grace_file.h"
#include "common/lenstr.h"
#include "maint/letter_base.h"
#include "msgbase/msg_text.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_lock.h"
#include "rules/control_file.h"
#include "rules/ratio_account.h"

namespace vek {

inline constexpr int kDossierLines = 14;
inline constexpr int kDossierWidth = 50;

// The values worked out for the user in hand; the letter codes read them.
struct UserVerdict {
  int32_t FreeDownloadK = 0;  // the free download in force
  int32_t RatioValue = 0;     // the ratio in force as a number (RatioText as written)
  LenStr<50> RatioText;
  bool RuleApplies = false, AtTargetLevel = false, WithinFreeDownload = false;
  Text ExcessText;
  LenStr<50> CreditText;
  LenStr<50> BalanceText;
  bool BalanceCovered = false;
  uint16_t OldLevel = 0;
  // What the rule's settings add (letter codes @T to @Y).
  RatioAccount Account;
  LenStr<7> FreeText;  // the free download in force as the dossier shows it (@M)
  // Dossier lines this user has beyond the six every user has; the log
  // record takes them too.
  int ExtraLines = 0;
  LenStr<8> GraceDate;  // grace=: the day of the lowering, MM-DD-YY (@X)
};

// The dossier's 14 lines, indexed from 0 as an array of them: [k - 1] is
// line k. Adding a line scrolls lines 1 to 13 by turning a ring, not by
// copying twelve lines; line 14 is never written.
class DossierLines {
 public:
  using Line = LenStr<kDossierWidth>;
  const Line& operator[](std::size_t i) const { return i < kRing ? ring_[(next_ + i) % kRing] : last_; }
  Line& operator[](std::size_t i) { return i < kRing ? ring_[(next_ + i) % kRing] : last_; }
  // The old line 1 goes; the line becomes line 13.
  void Push(std::string_view line) {
    ring_[next_].Assign(line);
    next_ = (next_ + 1) % kRing;
  }
  void Clear() {
    for (Line& l : ring_) l = Line();
    last_ = Line();
    next_ = 0;
  }

 private:
  static constexpr std::size_t kRing = kDossierLines - 1;
  std::array<Line, kRing> ring_{};
  std::size_t next_ = 0;
  Line last_;
};

struct MaintState {
  bool SilentRun = false, LogRun = false, PostRun = false;
  // /N: everything is read and shown, nothing of the board's is written;
  // the log goes to VEK_PRG.DRY and the run ends with the users it would
  // have changed.
  bool DryRun = false;
  std::vector<std::string> DryRunChanges;
  // The users the dry run would warn and those in a grace already, each
  // with the day of the lowering.
  std::vector<std::string> DryRunGraces;
  int16_t LetterBoard = 0;
  // The base of board LetterBoard the letters go to (with /M).
  std::unique_ptr<LetterBase> Letters;
  bool LetterFilesOk = false;
  Text MsgBasePath;
  Text SystemDir;
  Text UpLetterFile, DownLetterFile;
  // Where VEK.CTL was found, with its separator; empty for the current
  // directory. Letter templates are looked for there after the current one.
  Text ControlDir;
  SystemConfig Config;
  ControlFile Control;  // lines cut to 80 characters
  ControlFile DoorControl;  // the same file as the door reads it, for the bulletins
  std::optional<RuleBook> RuleCache;  // the run's rules taken apart (verdict.h)
  std::vector<Text> BoardNames;  // board n is BoardNames[n - 1]
  DossierLines Dossier;  // line k is Dossier[k - 1]
  // Someone sees the dossier: the window shows it or the log keeps it.
  // Only a silent run without a log clears it, at the start of its pass.
  bool DossierSeen = true;
  // 32 bits, so that a user file of more than 32767 records is still
  // written back where each record came from.
  int32_t RecordNumber = 0;
  int32_t UpgradedCount = 0, DowngradedCount = 0;
  // Where the window writes the two counts: column 72, as it always was,
  // or further left on a board whose user count has more than two digits,
  // so that no count runs into the frame (CountColumn).
  int CountColumn = 72;
  int32_t ProgressStep = 0, ProgressCell = 0;
  UserRecord User;
  UserVerdict Verdict;
  int32_t UploadNeeded = 0;  // kept from user to user
  uint16_t NewLevel = 0;
  bool LetterIsRestore = false;
  MsgText Letter;
  std::optional<platform::DosFile> LogFile, StageFile;
  // USERS.BBS while the pass runs.
  std::optional<platform::DosFile> UsersFile;
  // Held on USERS.BBS from start-up to the end: one run at a time.
  platform::RunLock UsersLock;
  Text UsersName;  // the USERS.BBS the lock is on
  // The note of a letter whose level is not yet on disk (letter_journal.h).
  std::optional<platform::DosFile> JournalFile;
  uint32_t JournalCount = 0;    // messages in the base before the noted letter
  bool JournalBlocked = false;  // a note for another base is waiting
  bool JournalUnwritable = false;  // the note cannot be made: letters go without it
  // The pass ended early on a stop signal or a closed standard output.
  bool Stopped = false;
  // Users whose level would have changed but who are on line (USERON.BBS):
  // the board writes their record back at log-off, so they wait.
  int32_t OnLineCount = 0;
  std::optional<OnLineWatch> OnLine;  // USERON.BBS, found at the first ask
  // grace=: the users warned and when, by record number (VEK_PRG.GRC beside
  // USERS.BBS), kept only when a rule has grace.
  using GraceEntry = vek::GraceEntry;
  bool GraceInUse = false;
  std::map<int32_t, GraceEntry> Grace;
  bool GraceHeld = false;  // the user in hand is warned or in grace
  bool GraceEnding = false;  // the user in hand's grace is over: the lowering ends it
  // VEK_PRG.GRC open for the run's lines; whether the file ends in a whole
  // line (a new line may go after it); whether it differs from Grace (the
  // run ends by writing it whole); whether it is byte for byte what writing
  // it whole gives.
  std::optional<platform::DosFile> GraceFile;
  uint64_t GraceFileSize = 0;
  bool GraceAppendable = false, GraceDirty = false, GraceWhole = false;
  int32_t WarnedCount = 0;
  int32_t InGraceCount = 0;  // warned on an earlier night, the grace not yet over
  bool LetterIsWarning = false;
  // Letter templates by name, read once: their lines, or nothing when the
  // file cannot be opened. A run posts thousands of letters from two files.
  std::map<std::string, std::optional<std::vector<std::string>>> Templates;
  // The sysop's terminal shows the screen (set by ShowScreen).
  bool HoldsTerminal = false;
  // The run window is drawn (not in a silent run).
  bool WindowDrawn = false;
  // Set by main: puts the video memory on the sysop's terminal, when there
  // is one; true when it is shown there. Called as the window is drawn, so
  // that a run that fails at start leaves the terminal as it was.
  std::function<bool()> ShowScreen;
};

MaintState& Maint();
// The start values of every field, as at program start.
void ResetMaint();

}  // namespace vek
