// The maintenance run vek_prg: its run state, start-up, the pass over
// USERS.BBS, the verdicts with their level changes and letters, the log and
// the end screen. One state record for the whole run, as the door has its
// DoorState.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "board/board_records.h"
#include "board/grace_file.h"
#include "common/control_file.h"
#include "common/lenstr.h"
#include "common/ratio_account.h"
#include "msgbase/msg_text.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_lock.h"

namespace vek {

inline constexpr char kMaintBanner[] = "- THE VEKMARK SYSTEM  v2.51 -";
inline constexpr char kMaintNotice[] = "Ratio maintenance: every user is weighed, lowered or raised";
inline constexpr int kDossierLines = 14;
inline constexpr int kDossierWidth = 50;
inline constexpr int kLetterLinesMax = 40;

// The values worked out for the user in hand; the letter codes read them.
struct UserVerdict {
  int32_t F = 0;
  int32_t R = 0;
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

// The run's control lines taken apart (built on first use, read as the
// run reads a ratio).
const RuleBook& Rules();
// Puts control lines in place for the run, with their rule book.
void SetControl(const ControlFile& ctl);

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
  // Board LetterBoard is a JAM area: its JAM base is open instead of the Hudson base.
  bool LetterAreaIsJam = false;
  Text LetterJamBase;  // that JAM base: path and base name, no extension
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
  std::optional<RuleBook> RuleCache;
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
  // run ends by writing it whole).
  std::optional<platform::DosFile> GraceFile;
  uint64_t GraceFileSize = 0;
  bool GraceAppendable = false, GraceDirty = false;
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

// The whole program after its module start-up, from the command-line
// parameters (program name not included) to the end; returns the exit code
// of a complete run (0). Early ends throw platform::ProgramExit.
int RunMaintenance(const std::vector<std::string_view>& params);

// Module start-up, in the documented order: screen, message base, mouse.
void MaintModulesStart();

// The exit code of a run cut short by a stop signal or a closed standard
// output, after the users done so far were written and logged.
inline constexpr int kExitCutShort = 3;

// Reads the first three parameters into the run flags; a bad board number
// ends the run through FatalError.
void ReadParameters(const std::vector<std::string_view>& params);

// A parameter that is no option, or an option past the third, on standard
// error; the run goes on without it.
void WarnAboutParameter(std::string_view param, bool past_the_third);
// A warning on standard error; RepeatWarnings says them all again once the
// sysop's terminal has been given back, as the window covered them.
void Warn(const std::string& line);
void RepeatWarnings();
// The warnings said so far, each with its line end (the log keeps them).
const std::vector<std::string>& StartWarnings();
// The dry run's line for the user in hand, just changed in memory.
void NoteDryRunChange();
// The dry run's line for the user in hand, warned now or in a grace.
void NoteDryRunGrace(bool warned_now);
// The dry run's closing list, for the operator.
void ShowDryRunChanges();

// With `why`, a second line says what is wrong, naming the file; with
// `next_step`, a line after that says what to do.
[[noreturn]] void FatalError(std::string_view message, std::string_view why = {}, std::string_view next_step = {});

// What to do when a file of the run is in none of its places, naming them.
std::string UsersFileNextStep();
std::string ControlFileNextStep();
std::string MessageAreasNextStep();
inline constexpr char kBoardNumberNextStep[] =
    "give /M the number of a message board of MESSAGES.RA, 1 to 199, with no blank: /M5 (vek_prg --check lists them)";
// What is wrong with the letters' base after a failed open or post with
// `code`: the line after the error, naming the file; empty when the error
// says it all.
std::string LetterBaseTrouble(int16_t code);
// A file operation of the run that failed: "I/O error <code> <what>" and
// the run ends with that code.
[[noreturn]] void IoFailure(int code, std::string_view what);
// `bytes` written whole to `fresh`, then renamed over `target`, so that a
// reader finds the old file or the new one, never half of one. A failure
// ends the run through IoFailure, the files named as `fresh_shown` and
// `target_shown`.
void ReplaceWhole(const Text& fresh, const Text& target, const std::string& bytes, std::string_view fresh_shown,
                  std::string_view target_shown);
void AddDossierLine(std::string_view text);
// A dossier line already laid out: its text from column 1 of the 50
// (the first is always a blank), blanks to the end.
void AddDossierLaidOut(std::string_view line);
void PauseCheck(uint32_t ms);

// Text for the operator on standard output. While the sysop's terminal
// shows the screen it is held back and written when the terminal is given
// back, so that it is neither lost nor drawn over the window.
void OperatorText(std::string_view cp437);
void FlushOperatorText();
// main sets this while the sysop's terminal is active.
void SetHoldOperatorText(bool hold);

// The control file from its three places.
void ReadMaintControlFile();
// Whether both templates of the current pair (UpLetterFile, DownLetterFile)
// are there; a missing one is said the first time its name comes up.
bool LetterPairComplete();
// The check at start-up: LetterFilesOk := the default pair is complete.
void CheckLetterFiles();
// A template's lines (read on first use), or nullptr when it cannot be opened.
const std::vector<std::string>* LetterTemplate(const Text& name);

// Where MESSAGES.RA is looked for, in order.
std::vector<Text> MessageAreaPlaces();
// Ends the run when MESSAGES.RA holds records of the other layout.
void CheckMessageAreasLayout();
// A JAM area's base as MESSAGES.RA names it, relative names in the system
// directory.
Text JamBaseName(const Text& jam_base);

void DrawRunWindow();
// The column of the counts for a USERS.BBS of `records` records: 72 while
// the count has at most two digits, one to the left for each further one
// (the frame's right edge is column 74).
int CountColumn(uint64_t records);
// Writes the counts into the window: raised, lowered and, once there is
// one, left on line (nothing in a silent run).
void ShowCounts();
// Says that the run waits for the message base another program holds
// (`waiting`), or that the wait is over: on the window's last row, and on
// standard output when no terminal shows the window.
void SayWaitingForBase(bool waiting);
// Finds USERS.BBS (the current directory, then the message base
// directory) for reading and writing, takes the run's lock on it and
// checks its layout; ends the run when it is missing, locked or foreign.
void OpenUsersFile();
void RunPass();
// Writes the user record in hand back at its place in USERS.BBS (nothing
// outside the pass). A failure stops the run with I/O error 101.
void WriteUserBack();

// Whether the progress cell is due after record `record_number`, with the
// whole product compared (no 16-bit wrap on big user files).
bool ProgressCellDue(int32_t cell, int32_t step, int32_t record_number);
// The byte position of a record (from 1) of USERS.BBS.
uint64_t UserRecordOffset(int32_t record_number);

void EvaluateUser();
// Whether the user in hand is on line now, by USERON.BBS as it is.
bool UserOnLineNow();

// grace=: VEK_PRG.GRC read at start when a rule has grace; for a user the
// verdict lowers under a grace rule, whether the lowering waits (warned now,
// or still in grace) rather than happening; after each user, the grace of a
// user who is not held any more ends; at the end of a whole pass, entries
// past the last record go.
void ReadGraceFile();
bool GraceHoldsLowering(int32_t grace_days, const Text& rule_line);
void EndGraceUnlessHeld();
// At the end of the run: with a whole pass of `records` records, the
// entries past the last go; the file is written whole when it differs.
void FinishGrace(int32_t records, bool whole_pass);
// A warning of `day` to the user of `record` under `name`, and the end of
// that user's grace, in memory and on disk at once (a line added to
// VEK_PRG.GRC, synced when `sync`). Also for what the letter note of a run
// that was cut off says.
void NoteGraceWarning(int32_t record, int32_t day, const std::string& name, bool sync);
void NoteGraceEnd(int32_t record, const std::string& name);
// VEK_PRG.GRC beside USERS.BBS, as the run names it.
Text GraceFileName();
void PostLetter(const Text& rule_line);
void ComposeLetter(const Text& rule_line);
// Expands the @ codes of `lines` (count of them) in place.
void ExpandLetterCodes(std::vector<Text>& lines, int count);

// The log: created at start, header with the window, records during the
// pass, totals and the copy at the end.
void CreateLogFiles();
void WriteLogHeader();
void WriteLogRecord();
// A line of its own in the log (written at once, not staged).
void WriteLogNote(std::string_view line);
void RunReport();

}  // namespace vek
