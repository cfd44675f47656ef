// vek_prg --check: the board read as a run reads it, nothing written, and
// what a run would do said before it does it. The same warnings reach every
// run at its start, on standard error and in the log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/control_check.h"

namespace vek {

// The whole check, from the RA variable on; returns the exit code (0 clean,
// 1 with warnings, 2 when the board cannot be read as a run needs it).
int CheckBoardForRun();

// The places a run looks for VEK.CTL, in order.
std::vector<Text> RunControlPlaces();

// The warnings of the letters a run with /M would post: a rule whose letter
// name has a file missing.
std::vector<ControlWarning> LetterWarnings(const ControlFile& ctl);

// Notes where VEK.CTL was found (the place that opened), for the letters.
void SetControlPlace(const Text& place);
// Where a letter template is read from: the current directory, then beside
// VEK.CTL. The name that opens, or nullopt.
std::optional<Text> FindLetterFile(const Text& name);
// Whether a letter template can be read, without keeping it.
bool LetterFileThere(const Text& name);
// A template of that name in another directory VEK.CTL is looked for in,
// where letters are not: the name that opens there, or nullopt.
std::optional<Text> LetterFileElsewhere(const Text& name);

// At a run's start: every warning of VEK.CTL (the letters' too with /M) on
// standard error through Warn, and kept for the log.
void WarnAboutControlFile(const ControlFiles& files);
void WarnAboutLetters(const ControlFile& ctl);

}  // namespace vek
