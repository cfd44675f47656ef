// The maintenance run vek_prg: its start-up, the operator's text and the
// fatal ends, the run window and the pass over USERS.BBS. The run's state
// is maint_state.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "common/lenstr.h"

namespace vek {

inline constexpr char kMaintBanner[] = "- THE VEKMARK SYSTEM  v2.51 -";
inline constexpr char kMaintNotice[] = "Ratio maintenance: every user is weighed, lowered or raised";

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

// With `why`, a second line says what is wrong, naming the file; with
// `next_step`, a line after that says what to do.
[[noreturn]] void FatalError(std::string_view message, std::string_view why = {}, std::string_view next_step = {});
// The run's one end on a board file's error (CONFIG.RA, USERS.BBS or
// MESSAGES.RA it cannot go on with): the board's own lines on standard
// output, as everything of the run goes there, and exit code 1.
[[noreturn]] void EndWithBoardError(const BoardFileError& error);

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
// The error when MESSAGES.RA holds records of the other layout.
[[nodiscard]] std::optional<BoardFileError> CheckMessageAreasLayout();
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

}  // namespace vek
