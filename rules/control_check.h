// What in VEK.CTL reads as something the sysop probably did not mean: a
// number field that is no number, a tab inside a rule, two rules for one
// level, a rule onto its own level, lines no slot holds, settings that
// cannot be read. Both programs keep reading the file as they always have
// (what is not a number is 0); this only says so, in words that tell what
// the line then does. The lines are data for whoever reports them: the
// checks print them, the run and the door put them on standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/lenstr.h"
#include "rules/control_file.h"

namespace vek {

// The capacity of a line as the maintenance run keeps it (the door keeps
// kSettingsLineCapacity).
inline constexpr int kRunLineCapacity = 80;

// The control file as both programs keep it, from the first place that
// opens; nullopt when none does.
struct ControlFiles {
  Text place;        // the name that opened, as given
  ControlFile run;   // 80 characters a line
  ControlFile door;  // 255 characters a line
};
std::optional<ControlFiles> ReadControlFiles(const std::vector<Text>& places);

// One warning: the line of VEK.CTL it is about (from 1, comments counted;
// 0 for the file as a whole) and its text, without "Warning: " and without
// a line end.
struct ControlWarning {
  int line = 0;
  std::string text;
};

// Every warning of the file in the order of its lines, the rules' setting
// warnings among them. `run` and `door` are the file as the two programs
// keep it (the same file read at the two capacities; passing one file
// twice leaves out only what the longer lines change).
std::vector<ControlWarning> ControlFileWarnings(const ControlFile& run, const ControlFile& door);

// A rule slot (3..25) holds a rule line: it is not empty.
bool SlotHoldsRule(const ControlFile& ctl, int slot);

// A rule as a line of a check: "level 10 -> 20, ratio 1:3" and the
// settings the programs take from it ("files=2 grace=7"; one that cannot be
// read is a warning instead); the letter pair is the run's business.
std::string RuleSummary(const ControlFile& ctl, int slot);
// The settings in force, as a sysop writes them; empty when there are none.
std::string SettingsText(const RuleSettings& settings);

// A line with a ";" after blanks: no comment, though it looks like one (its
// warning says so; it gets no other).
bool LooksLikeComment(std::string_view line);

// A text for a warning: a tab shows as "<tab>", so that the sysop sees it.
std::string ShownText(std::string_view text);

}  // namespace vek
