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

#include "common/control_file.h"
#include "common/lenstr.h"
#include "kestrom/board_records.h"
#include "msgbase/msg_text.h"
#include "platform/dos_file.h"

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
};

// VEK.CTL's rule lines taken apart once: the lookups of a pass over
// thousands of users need only these fields, never the lines again. Built
// from a copy of the control lines and rebuilt whenever they change.
struct RuleTable {
  struct Rule {
    bool from_is_level = false, to_is_level = false;  // a field that names a level
    uint16_t from = 0, to = 0;                         // fields 1 and 2 as levels
    uint16_t raise_to = 0, lower_to = 0;               // the targets as read (low 16 bits)
    LenStr<80> ratio;                                  // field 3 as written
    int32_t ratio_value = 0;
  };
  std::array<Text, ControlFile::kSlots> source;
  bool built = false;
  std::array<Rule, ControlFile::kSlots + 1> rules;  // slot k is rules[k]; 3..25 used
  LenStr<80> default_ratio;  // slot 2
  int32_t free_k = 0;
  LenStr<7> free_text;  // the first 7 characters of slot 1
};

// The table for the control lines, rebuilt when they changed.
const RuleTable& Rules(const ControlFile& ctl);

struct MaintState {
  bool SilentRun = false, LogRun = false, PostRun = false;
  int16_t LetterBoard = 0;
  // Board LetterBoard is a JAM area: its JAM base is open instead of the Hudson base.
  bool LetterAreaIsJam = false;
  bool LetterFilesOk = false;
  Text MsgBasePath;
  Text SystemDir;
  Text UpLetterFile, DownLetterFile;
  SystemConfig Config;
  ControlFile Control;  // lines cut to 80 characters
  RuleTable RuleCache;
  std::vector<Text> BoardNames;  // board n is BoardNames[n - 1]
  std::array<LenStr<kDossierWidth>, kDossierLines> Dossier;  // line k is Dossier[k - 1]
  // 32 bits, so that a user file of more than 32767 records is still
  // written back where each record came from.
  int32_t RecordNumber = 0;
  int32_t UpgradedCount = 0, DowngradedCount = 0;
  int32_t ProgressStep = 0, ProgressCell = 0;
  UserRecord User;
  UserVerdict Verdict;
  int32_t UploadNeeded = 0;  // kept from user to user
  uint16_t NewLevel = 0;
  bool LetterIsRestore = false;
  MsgText Letter;
  std::optional<platform::DosFile> LogFile, StageFile;
  // Letter templates by name, read once: their lines, or nothing when the
  // file cannot be opened. A run posts thousands of letters from two files.
  std::map<std::string, std::optional<std::vector<std::string>>> Templates;
  // The sysop's terminal shows the screen (set by ShowScreen).
  bool HoldsTerminal = false;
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

// Reads the first three parameters into the run flags; a bad board number
// ends the run through FatalError.
void ReadParameters(const std::vector<std::string_view>& params);

[[noreturn]] void FatalError(std::string_view message);
void AddDossierLine(std::string_view text);
// A dossier line already laid out: its text from column 1 of the 50
// (the first is always a blank), blanks to the end.
void AddDossierLaidOut(const LenStr<kDossierWidth>& line);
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
// Opens both templates; says which is missing. LetterFilesOk := both found.
void CheckLetterFiles();
// A template's lines (read on first use), or nullptr when it cannot be opened.
const std::vector<std::string>* LetterTemplate(const Text& name);

void DrawRunWindow();
void RunPass();

// Whether the progress cell is due after record `record_number`, with the
// whole product compared (no 16-bit wrap on big user files).
bool ProgressCellDue(int32_t cell, int32_t step, int32_t record_number);
// The byte position of a record (from 1) of USERS.BBS.
uint64_t UserRecordOffset(int32_t record_number);

void EvaluateUser();
void PostLetter(const Text& rule_line);
void ComposeLetter(const Text& rule_line);
// Expands the @ codes of `lines` (count of them) in place.
void ExpandLetterCodes(std::vector<Text>& lines, int count);

// The log: created at start, header with the window, records during the
// pass, totals and the copy at the end.
void CreateLogFiles();
void WriteLogHeader();
void WriteLogRecord();
void RunReport();

}  // namespace vek
