// How vek_prg ends a run that cannot go on: the fatal error with its beeps
// and its words, a board file's error in the board's own words, and the I/O
// error of a file operation that failed, with the next step the sysop is
// told for a file in none of its places.
#pragma once

#include <string>
#include <string_view>

#include "board/board_files.h"
#include "common/lenstr.h"

namespace vek {

// With `why`, a second line says what is wrong, naming the file; with
// `next_step`, a line after that says what to do.
[[noreturn]] void FatalError(std::string_view message, std::string_view why = {}, std::string_view next_step = {});
// The run's one end on a board file's error (CONFIG.RA, USERS.BBS or
// MESSAGES.RA it cannot go on with): the board's own lines on standard
// output, as everything of the run goes there, and exit code 1.
[[noreturn]] void EndWithBoardError(const BoardFileError& error);

// A file operation of the run that failed: "I/O error <code> <what>" and
// the run ends with that code.
[[noreturn]] void IoFailure(int code, std::string_view what);
// `bytes` written whole to `fresh`, then renamed over `target`, so that a
// reader finds the old file or the new one, never half of one. A failure
// ends the run through IoFailure, the files named as `fresh_shown` and
// `target_shown`.
void ReplaceWhole(const Text& fresh, const Text& target, const std::string& bytes, std::string_view fresh_shown,
                  std::string_view target_shown);

// What to do when a file of the run is in none of its places, naming them.
std::string UsersFileNextStep();
std::string ControlFileNextStep();
std::string MessageAreasNextStep();
inline constexpr char kBoardNumberNextStep[] =
    "give /M the number of a message board of MESSAGES.RA, 1 to 199, with no blank: /M5 (vek_prg --check lists them)";

}  // namespace vek
