// The maintenance run vek_prg from its start-up to its end: the module
// start, the parameters, the control file, MESSAGES.RA's areas and the
// letter templates as the run reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "common/lenstr.h"

namespace vek {

// The whole program after its module start-up, from the command-line
// parameters (program name not included) to the end; returns the exit code
// of a complete run (0). Early ends throw platform::ProgramExit.
int RunMaintenance(const std::vector<std::string_view>& params);

// Module start-up, in this order: screen, message base, mouse.
void MaintModulesStart();

// The exit code of a run cut short by a stop signal or a closed standard
// output, after the users done so far were written and logged.
inline constexpr int kExitCutShort = 3;

// Reads the first three parameters into the run flags; a bad board number
// ends the run through FatalError.
void ReadParameters(const std::vector<std::string_view>& params);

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

}  // namespace vek
