// VEK.CTL, the sysop's only configuration of the ratio system, and the
// lookup of the rule that governs a security level. Both programs read it
// the same way; they differ only in where they look, in how much of a line
// they keep, and in which of two rules for one level raises a user.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/lenstr.h"
#include "common/rule_settings.h"

namespace vek {

struct ControlFile {
  static constexpr int kSlots = 25;
  std::array<Text, kSlots> slots;  // slot k is slots[k - 1]
  const Text& Slot(int k) const { return slots[static_cast<std::size_t>(k - 1)]; }
  // The number of non-comment lines beyond the 25th that had no slot.
  int dropped_lines = 0;
  // The named settings of each rule slot (3..25; slot k is settings[k - 1]),
  // read from the line as the door keeps it, 255 characters, so that both
  // programs see the same settings whatever they keep of the line.
  std::array<RuleSettings, kSlots> settings{};
  const RuleSettings& Settings(int k) const { return settings[static_cast<std::size_t>(k - 1)]; }
  // The line of the file (from 1, comments counted) each slot came from.
  std::array<int, kSlots> file_line{};
  // What could not be read in the settings, in the order of the file.
  std::vector<SettingWarning> setting_warnings;
  bool AnySettings() const;
};

// The capacity of a line whose settings are read, in both programs.
inline constexpr int kSettingsLineCapacity = 255;

// Reads the first of `places` that opens (DOS names, in order); nullopt
// when none does. Each line is cut to `capacity` characters (255 in the
// door, 80 in the maintenance run) and loses the blanks that end it.
std::optional<ControlFile> ReadControlFile(const std::vector<Text>& places, int capacity);

// Fills a ControlFile from lines as the file holds them (tests, and the
// reader above).
ControlFile ControlFileFromLines(const std::vector<std::string_view>& lines, int capacity);

struct LevelRule {
  Text RatioText;
  int32_t Ratio = 0;
  bool RuleApplies = false;
  bool AtTargetLevel = false;
  int Slot = 0;  // the slot whose ratio was taken; 0 for the default ratio
};

// The rule for a security level: own rule (last match) first, else the rule
// that raises to it, else the default ratio of slot 2.
LevelRule FindRule(const ControlFile& ctl, uint16_t level);

// The free download: the first 7 characters of slot 1 as a number.
int32_t FreeDownloadK(const ControlFile& ctl);

// Whether a rule field names the level exactly.
bool FieldEqualsLevel(std::string_view field, uint16_t level);

// The slot (3..25) of the rule a user at `level` is raised by: the door
// takes the last rule whose field 1 is the level, the maintenance run the
// first. 0 when there is none.
int RaiseRuleSlot(const ControlFile& ctl, uint16_t level, bool take_last);
// The slot of the first rule whose field 2 is the level (the maintenance
// run lowers by it); 0 when there is none.
int LowerRuleSlot(const ControlFile& ctl, uint16_t level);

// A level field read as a number and kept as its low 16 bits.
uint16_t LevelFromField(std::string_view field);

}  // namespace vek
