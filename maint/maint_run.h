// The maintenance run vek_prg from its start-up to its end: the module
// start, the parameters, the control file and MESSAGES.RA's areas as the
// run reads them.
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

// Where MESSAGES.RA is looked for, in order.
std::vector<Text> MessageAreaPlaces();
// The error when MESSAGES.RA holds records of the other layout.
[[nodiscard]] std::optional<BoardFileError> CheckMessageAreasLayout();

}  // namespace vek
