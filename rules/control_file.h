// VEK.CTL, the sysop's only configuration of the ratio system, and the
// lookup of the rule that governs a security level. Both programs read it
// the same way and look a level up by one lookup; they differ only in where
// they look, in how much of a line and of a ratio they keep, and in which
// of two rules for one level raises a user.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/lenstr.h"
#include "rules/rule_settings.h"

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

// Which of two rules that name a level as their from-level raises a user
// at it: the door has always taken the last, the maintenance run the first.
enum class RaiseBy { LastRule, FirstRule };

// How much of a ratio's text is read as its number: all of it in the door;
// the maintenance run reads no more than it shows in its dossier.
inline constexpr std::size_t kWholeRatio = 255;
inline constexpr std::size_t kRunRatioRead = 50;

// The rules a security level is governed by.
struct RuleChoice {
  // The rule in force: the level's own rule (the last whose field 1 is the
  // level) first, else the last rule that raises to it (the level is then
  // the highest allowed), else 0, the default ratio of slot 2. The lookup
  // goes on to the rules that raise to the level also when the own rule's
  // ratio is the same text as the default ratio.
  int Slot = 0;
  bool AtTargetLevel = false;
  int RaiseSlot = 0;  // the rule a user at the level is raised by (RaiseBy); 0 none
  int LowerSlot = 0;  // the first rule whose field 2 is the level: lowered by it; 0 none
  bool RuleApplies() const { return Slot != 0; }
};

class RuleBook;
// The one rule lookup of both programs.
RuleChoice ChooseRule(const RuleBook& book, uint16_t level, RaiseBy raise_by);

// VEK.CTL's rules taken apart once, so that a lookup never reads a line
// again: the maintenance run weighs thousands of users by one book.
class RuleBook {
 public:
  struct Rule {
    Text ratio;           // field 3 as written; slot 2's whole line for the default ratio
    int32_t ratio_value = 0;
    uint16_t raise_to = 0, lower_to = 0;  // fields 2 and 1 as read (low 16 bits)
    RuleSettings settings;                // fields after the letter name
  };
  explicit RuleBook(const ControlFile& ctl, std::size_t ratio_read = kWholeRatio);
  // Slot 0 is the default ratio, 3..25 the rules.
  const Rule& At(int slot) const { return rules_[static_cast<std::size_t>(slot)]; }
  int32_t FreeK() const { return free_k_; }
  const LenStr<7>& FreeText() const { return free_text_; }  // the first 7 characters of slot 1

 private:
  friend RuleChoice ChooseRule(const RuleBook& book, uint16_t level, RaiseBy raise_by);
  // What the lookup compares, apart from the texts, for the loop over the rules.
  struct Levels {
    bool from_is_level = false, to_is_level = false;  // a field that names a level (0 to 65535)
    bool ratio_is_default = false;                    // field 3 is the same text as slot 2
    uint16_t from = 0, to = 0;
  };
  std::array<Levels, ControlFile::kSlots + 1> levels_{};
  std::array<Rule, ControlFile::kSlots + 1> rules_{};
  int32_t free_k_ = 0;
  LenStr<7> free_text_;
};

struct LevelRule {
  Text RatioText;
  int32_t Ratio = 0;
  bool RuleApplies = false;
  bool AtTargetLevel = false;
  int Slot = 0;  // the slot whose ratio was taken; 0 for the default ratio
};

// The rule for a security level as the door reads it (ChooseRule over the
// whole ratio); the first takes the control file apart for the one lookup.
LevelRule FindRule(const ControlFile& ctl, uint16_t level);
LevelRule FindRule(const RuleBook& book, uint16_t level);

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
// The level the rule of a slot raises a user to: its field 2, so read.
uint16_t RaiseTarget(const ControlFile& ctl, int slot);

}  // namespace vek
