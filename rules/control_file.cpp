// Reading VEK.CTL, taking its rules apart, and the one rule lookup.
#include "rules/control_file.h"

#include "common/text_helpers.h"
#include "platform/dos/dos_file.h"

namespace vek {

// Turns the text of VEK.CTL into numbered slots and answers which rule governs a level.
// ReadControlFile picks the file and ControlFileFromLines fills the slots; a RuleBook then reads
// the numbers out of the fields once, and ChooseRule scans that book in a single pass. FindRule,
// RaiseRuleSlot and LowerRuleSlot pass on parts of its result. Those that take a ControlFile build
// a new book on each call, so repeated lookups should share one.
ControlFile ControlFileFromLines(const std::vector<std::string_view>& lines, int capacity) {
  ControlFile ctl;
  int slot = 1;
  int file_line = 0;
  for (std::string_view raw : lines) {
    // Counted before the comment test, so that the number matches the line's place in the file.
    ++file_line;
    std::string_view line = raw.substr(0, std::min<std::size_t>(raw.size(), static_cast<std::size_t>(capacity)));
    bool comment = !line.empty() && line[0] == ';';
    if (comment) continue;  // the next line takes the same slot
    // Blanks that end a line are not part of its last field: "10 20 3 "
    // is the rule 10 20 3, as a sysop reads it.
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (slot > ControlFile::kSlots) {
      // Comments were skipped above and do not count here, but blank lines do.
      ++ctl.dropped_lines;
      continue;
    }
    ctl.slots[static_cast<std::size_t>(slot - 1)] = Text(line);
    ctl.file_line[static_cast<std::size_t>(slot - 1)] = file_line;
    if (slot >= 3) {
      // Starts again from raw, because line may already be cut to a smaller capacity.
      std::string_view whole = raw.substr(0, std::min<std::size_t>(raw.size(), kSettingsLineCapacity));
      while (!whole.empty() && whole.back() == ' ') whole.remove_suffix(1);
      ctl.settings[static_cast<std::size_t>(slot - 1)] = ParseRuleSettings(whole, file_line, &ctl.setting_warnings);
    }
    // Reached only by lines that took a slot, so slots fill without gaps and a file_line of 0
    // marks the end.
    ++slot;
  }
  return ctl;
}

std::optional<ControlFile> ReadControlFile(const std::vector<Text>& places, int capacity) {
  for (const Text& place : places) {
    auto lines = platform::ReadTextLines(place.view());
    // A place that opens ends the search even when it holds no lines.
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

namespace {

// A level field by the lookup's reading: a number from 0 to 65535.
bool IsLevel(int32_t v) { return v >= 0 && v <= 65535; }

}  // namespace

bool FieldEqualsLevel(std::string_view field, uint16_t level) {
  int32_t v = TextToInt32(field);
  return IsLevel(v) && static_cast<uint16_t>(v) == level;
}

uint16_t LevelFromField(std::string_view field) {
  // Wraps instead of refusing: 70000 becomes 4464 and -1 becomes 65535.
  return static_cast<uint16_t>(static_cast<uint32_t>(TextToInt32(field)));
}

uint16_t RaiseTarget(const ControlFile& ctl, int slot) { return LevelFromField(Words(ctl.Slot(slot), 2, 1)); }

RuleBook::RuleBook(const ControlFile& ctl, std::size_t ratio_read) {
  auto ratio_value = [ratio_read](std::string_view ratio) {
    // The limit applies to the number only; the ratio's text is kept apart from it.
    return TextToInt32(ratio.substr(0, std::min(ratio.size(), ratio_read)));
  };
  const Text& default_ratio = ctl.Slot(2);
  rules_[0].ratio = default_ratio;
  rules_[0].ratio_value = ratio_value(default_ratio.view());
  free_k_ = FreeDownloadK(ctl);
  free_text_ = LeftPart(ctl.Slot(1), 7);
  for (int k = 3; k <= ControlFile::kSlots; ++k) {
    const Text& line = ctl.Slot(k);
    Levels& l = levels_[static_cast<std::size_t>(k)];
    Rule& r = rules_[static_cast<std::size_t>(k)];
    const Text from = Words(line, 1, 1), to = Words(line, 2, 1);
    const int32_t from_value = TextToInt32(from), to_value = TextToInt32(to);
    // The range is judged on the full number, because the narrowed copy alone would let 65546
    // match level 10.
    l.from_is_level = IsLevel(from_value);
    l.to_is_level = IsLevel(to_value);
    l.from = static_cast<uint16_t>(from_value);
    l.to = static_cast<uint16_t>(to_value);
    r.raise_to = LevelFromField(to);
    r.lower_to = LevelFromField(from);
    r.ratio = Words(line, 3, 1);
    r.ratio_value = ratio_value(r.ratio.view());
    // Texts are compared, not values: "03" does not equal a default ratio of "3".
    l.ratio_is_default = r.ratio == default_ratio;
    r.settings = ctl.Settings(k);
  }
}

RuleChoice ChooseRule(const RuleBook& book, uint16_t level, RaiseBy raise_by) {
  // 0 stands for none found, as rules begin at slot 3.
  int first_from = 0, last_from = 0, first_to = 0, last_to = 0;
  for (int k = 3; k <= ControlFile::kSlots; ++k) {
    const RuleBook::Levels& l = book.levels_[static_cast<std::size_t>(k)];
    if (l.from_is_level && l.from == level) {
      if (first_from == 0) first_from = k;
      last_from = k;
    }
    if (l.to_is_level && l.to == level) {
      if (first_to == 0) first_to = k;
      last_to = k;
    }
  }
  RuleChoice c;
  c.Slot = last_from;
  // Take slot 2 "3", slot 3 "10 20 3" and slot 4 "20 30 4". Level 20 gets slot 4, its own rule;
  // level 30 has no own rule and gets slot 4 as its target level; level 10 keeps slot 3 despite
  // the default's text, because no rule raises to 10.
  if ((last_from == 0 || book.levels_[static_cast<std::size_t>(last_from)].ratio_is_default) && last_to != 0) {
    c.Slot = last_to;
    c.AtTargetLevel = true;
  }
  // RaiseSlot is not cleared when the lookup moved on to another rule, so AtTargetLevel has to be
  // read with it.
  c.RaiseSlot = raise_by == RaiseBy::LastRule ? last_from : first_from;
  c.LowerSlot = first_to;
  return c;
}

LevelRule FindRule(const ControlFile& ctl, uint16_t level) { return FindRule(RuleBook(ctl), level); }

LevelRule FindRule(const RuleBook& book, uint16_t level) {
  const RuleChoice c = ChooseRule(book, level, RaiseBy::LastRule);
  // Slot 0 is an entry of its own, the default ratio, so a level without a rule needs no special
  // case.
  const RuleBook::Rule& r = book.At(c.Slot);
  LevelRule rule;
  rule.RatioText = r.ratio;
  rule.Ratio = r.ratio_value;
  rule.RuleApplies = c.RuleApplies();
  rule.AtTargetLevel = c.AtTargetLevel;
  rule.Slot = c.Slot;
  return rule;
}

int32_t FreeDownloadK(const ControlFile& ctl) { return TextToInt32(LeftPart(ctl.Slot(1), 7)); }

int RaiseRuleSlot(const ControlFile& ctl, uint16_t level, bool take_last) {
  return ChooseRule(RuleBook(ctl), level, take_last ? RaiseBy::LastRule : RaiseBy::FirstRule).RaiseSlot;
}

int LowerRuleSlot(const ControlFile& ctl, uint16_t level) {
  // The RaiseBy given here has no effect on LowerSlot.
  return ChooseRule(RuleBook(ctl), level, RaiseBy::LastRule).LowerSlot;
}

}  // namespace vek
