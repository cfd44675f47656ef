// Reading VEK.CTL and looking up the level rules.
#include "common/control_file.h"

#include "common/text_helpers.h"
#include "platform/dos/dos_file.h"

namespace vek {

ControlFile ControlFileFromLines(const std::vector<std::string_view>& lines, int capacity) {
  ControlFile ctl;
  int slot = 1;
  int file_line = 0;
  for (std::string_view raw : lines) {
    ++file_line;
    // The cut comes before the trimming, so blanks laid bare at the cut are removed as well.
    std::string_view line = raw.substr(0, std::min<std::size_t>(raw.size(), static_cast<std::size_t>(capacity)));
    bool comment = !line.empty() && line[0] == ';';
    if (comment) continue;  // the next line takes the same slot
    // Blanks that end a line are not part of its last field: "10 20 3 "
    // is the rule 10 20 3, as a sysop reads it.
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // An empty line is no comment and uses up a slot like any other line, so it also counts here.
    if (slot > ControlFile::kSlots) {
      ++ctl.dropped_lines;
      continue;
    }
    ctl.slots[static_cast<std::size_t>(slot - 1)] = Text(line);
    ctl.file_line[static_cast<std::size_t>(slot - 1)] = file_line;
    if (slot >= 3) {
      // Taken from the raw line again, because `line` may already be cut shorter than the settings
      // reach.
      std::string_view whole = raw.substr(0, std::min<std::size_t>(raw.size(), kSettingsLineCapacity));
      while (!whole.empty() && whole.back() == ' ') whole.remove_suffix(1);
      ctl.settings[static_cast<std::size_t>(slot - 1)] = ParseRuleSettings(whole, file_line, &ctl.setting_warnings);
    }
    ++slot;
  }
  return ctl;
}

std::optional<ControlFile> ReadControlFile(const std::vector<Text>& places, int capacity) {
  for (const Text& place : places) {
    auto lines = platform::ReadTextLines(place.view());
    if (!lines) continue;
    std::vector<std::string_view> views(lines->begin(), lines->end());
    return ControlFileFromLines(views, capacity);
  }
  return std::nullopt;
}

bool ControlFile::AnySettings() const {
  for (const RuleSettings& s : settings)
    if (s.Any()) return true;
  return false;
}

bool FieldEqualsLevel(std::string_view field, uint16_t level) {
  // The range is tested before narrowing, so 65546 does not pass for level 10. Text that is no
  // number reads as 0 and therefore equals level 0.
  int32_t v = TextToInt32(field);
  return v >= 0 && v <= 65535 && static_cast<uint16_t>(v) == level;
}

uint16_t LevelFromField(std::string_view field) {
  // No range test here, unlike FieldEqualsLevel: 65546 gives 10 and -1 gives 65535.
  return static_cast<uint16_t>(static_cast<uint32_t>(TextToInt32(field)));
}

LevelRule FindRule(const ControlFile& ctl, uint16_t level) {
  LevelRule rule;
  rule.RatioText = ctl.Slot(2);
  // No break, so a later rule for the same level replaces an earlier one.
  for (int k = 3; k <= ControlFile::kSlots; ++k) {
    if (FieldEqualsLevel(Words(ctl.Slot(k), 1, 1), level)) {
      rule.RatioText = Words(ctl.Slot(k), 3, 1);
      rule.RuleApplies = true;
      rule.Slot = k;
    }
  }
  // Texts are compared, not RuleApplies, so this pass also runs after an own rule whose third
  // field reads the same as slot 2. A match here then replaces that rule, and again the last match
  // stays.
  if (rule.RatioText == ctl.Slot(2)) {
    for (int k = 3; k <= ControlFile::kSlots; ++k) {
      if (FieldEqualsLevel(Words(ctl.Slot(k), 2, 1), level)) {
        rule.RatioText = Words(ctl.Slot(k), 3, 1);
        rule.RuleApplies = true;
        rule.AtTargetLevel = true;
        rule.Slot = k;
      }
    }
  }
  rule.Ratio = TextToInt32(rule.RatioText);
  return rule;
}

// The seven characters must be a number as a whole: "500 abc" gives 0, and "12345678" gives
// 1234567.
int32_t FreeDownloadK(const ControlFile& ctl) { return TextToInt32(LeftPart(ctl.Slot(1), 7)); }

int RaiseRuleSlot(const ControlFile& ctl, uint16_t level, bool take_last) {
  int found = 0;
  for (int k = 3; k <= ControlFile::kSlots; ++k) {
    if (FieldEqualsLevel(Words(ctl.Slot(k), 1, 1), level)) {
      found = k;
      // Without the break the loop runs on and keeps the highest matching slot.
      if (!take_last) break;
    }
  }
  return found;
}

int LowerRuleSlot(const ControlFile& ctl, uint16_t level) {
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (FieldEqualsLevel(Words(ctl.Slot(k), 2, 1), level)) return k;
  return 0;
}

}  // namespace vek
