// The warnings of VEK.CTL: each line read as the programs read it, and
// said back in terms of what it does to callers.
#include "rules/control_check.h"

#include <algorithm>
#include <map>

#include "common/text_helpers.h"

namespace vek {
namespace {

// Builds the warnings for a control file already cut into slots, and one-line descriptions of its
// rules. ControlFileWarnings walks the run's slots from the top, gives slot 1, slot 2 and the rule
// lines to the checks of their fields, and collects the rule slots for the checks that compare
// rules with one another and with the door's longer lines. The checks share one Warnings object,
// which orders everything by file line at the end. Slots skip comments while warnings name lines
// of the file, so FileLine stands between the two.
std::string Num(int64_t v) { return std::to_string(v); }

// The result is 0 for a slot that no line filled; ControlFileWarnings finds the end of the file's
// lines by it.
int FileLine(const ControlFile& ctl, int slot) { return ctl.file_line[static_cast<std::size_t>(slot - 1)]; }

// "VEK.CTL line 4": where a warning points, the file's line with comments counted.
std::string At(const ControlFile& ctl, int slot) { return "VEK.CTL line " + Num(FileLine(ctl, slot)); }

std::string Quoted(std::string_view text) { return "`" + ShownText(text) + "`"; }

// A field that is a level by the rule lookup's reading (0 to 65535).
std::optional<uint16_t> LevelOf(std::string_view field) {
  const std::optional<int32_t> n = ReadNumberText(field);
  // The range is tested on the 32-bit number before it is narrowed: 65546 cast first would pass
  // for level 10.
  if (!n || *n < 0 || *n > 65535) return std::nullopt;
  return static_cast<uint16_t>(*n);
}

// "lines 4 and 6", "lines 4, 6 and 7".
std::string LineList(const ControlFile& ctl, const std::vector<int>& slots) {
  std::string text = "lines ";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) text += i + 1 == slots.size() ? " and " : ", ";
    text += Num(FileLine(ctl, slots[i]));
  }
  return text;
}

// Collects warnings in the order the checks find them. It keeps a reference to the control file,
// which must outlive it. AtSlot looks up the line of a slot, while Add takes a file line directly,
// for warnings about the whole file or about lines without a slot.
class Warnings {
 public:
  explicit Warnings(const ControlFile& ctl) : ctl_(ctl) {}
  void Add(int line, std::string text) { list_.push_back({line, std::move(text)}); }
  void AtSlot(int slot, std::string text) { Add(FileLine(ctl_, slot), std::move(text)); }
  std::vector<ControlWarning> Sorted() {
    // The sort is stable, so warnings for one line stay in the order they were added.
    std::stable_sort(list_.begin(), list_.end(),
                     [](const ControlWarning& a, const ControlWarning& b) { return a.line < b.line; });
    // This empties the collector, so Sorted has to be the last call on it.
    return std::move(list_);
  }

 private:
  const ControlFile& ctl_;
  std::vector<ControlWarning> list_;
};

void CheckFreeDownload(const ControlFile& ctl, Warnings& w) {
  const std::string at = At(ctl, 1);
  const std::string_view line = ctl.Slot(1).view();
  const Text first7 = LeftPart(line, 7);
  const std::optional<int32_t> n = ReadNumberText(first7);
  // The branches exclude one another, so slot 1 gets at most one warning from here, the first that
  // fits. Emptiness is asked first so that an empty line is not reported as a bad number.
  if (line.empty()) {
    w.AtSlot(1, at + ", the free download, is empty: it reads as 0 K");
  } else if (!n && line.size() <= 7) {
    w.AtSlot(1, at + " " + Quoted(line) + " is not a number: the free download is 0 K");
  } else if (!n) {
    w.AtSlot(1, at + " " + Quoted(line) + ": the free download is read from its first 7 characters, " +
                    Quoted(first7.view()) + ", which are not a number: it is 0 K");
  } else if (line.size() > 7) {
    // For "12345678" the number read is 1234567.
    w.AtSlot(1,
             at + " " + Quoted(line) + ": only its first 7 characters count: the free download is " + Num(*n) + " K");
  } else if (*n < 0) {
    // Widening to 64 bits before the minus keeps -2147483648 from overflowing.
    w.AtSlot(1, at + " " + Quoted(line) + ": a free download below 0 counts as " + Num(-int64_t{*n}) +
                    " K more downloaded for every caller");
  }
}

// A ratio written as a number that still cannot be what the sysop meant:
// 0 (uploads earn nothing) or below (uploads count against the caller).
std::string WrittenRatioEffect(int32_t ratio, const std::string& who) {
  // The result completes a sentence begun by the caller. It is empty for a ratio above 0, which
  // the callers take as nothing to warn about.
  if (ratio == 0)
    return "is a ratio of 0: " + who +
           " earn nothing by uploading, so every K they download past the free download counts against"
           " their ratio and no upload makes it up";
  if (ratio < 0)
    return "is a ratio below 0: each K " + who + " upload counts as " + Num(-int64_t{ratio}) +
           " K more downloaded";
  return {};
}

void CheckDefaultRatio(const ControlFile& ctl, Warnings& w) {
  const std::string at = At(ctl, 2);
  const std::string_view line = ctl.Slot(2).view();
  const char* effect = "callers no rule names are measured by a ratio of 0, so uploads earn nothing";
  const std::optional<int32_t> n = ReadNumberText(line);
  if (line.empty())
    w.AtSlot(2, at + ", the default ratio, is empty: " + effect);
  else if (!n)
    w.AtSlot(2,
             at + " " + Quoted(line) + " is not a number: " + effect + " (the report shows 1:" + ShownText(line) + ")");
  else if (const std::string what = WrittenRatioEffect(*n, "callers no rule names"); !what.empty())
    w.AtSlot(2, at + " " + Quoted(line) + ", the default ratio, " + what);
}

// The fields of one rule line: what each reads as, said where it is not
// what it looks like.
void CheckRuleFields(const ControlFile& ctl, int slot, Warnings& w) {
  const std::string at = At(ctl, slot);
  const std::string_view line = ctl.Slot(slot).view();
  const int fields = WordCount(line);
  // A tab joins fields: the fields it leaves missing are said by the tab.
  bool tab = false;
  // The search ends at the first field with a tab, so a line gets one tab warning. In a line of
  // 10, a tab, 20, a blank and 3 there are two fields; field 3 is missing because of the tab, and
  // the flag keeps the check below from reporting that again.
  for (int k = 1; k <= fields && !tab; ++k) {
    if (Words(line, k, 1).view().find('\t') == std::string_view::npos) continue;
    tab = true;
    w.AtSlot(slot, at + " " + Quoted(line) + " has a tab in field " + Num(k) +
                       ": only blanks separate fields, so the tab is part of the field and the line has " +
                       Num(fields) + (fields == 1 ? " field" : " fields"));
  }
  const Text f1 = Words(line, 1, 1), f2 = Words(line, 2, 1), f3 = Words(line, 3, 1);
  const std::optional<int32_t> n1 = ReadNumberText(f1);
  // Names the rule's callers for the messages on fields 2 and 3, so field 1 has to be settled
  // first.
  std::string who;
  if (!n1) {
    w.AtSlot(slot, at + ", field 1 " + Quoted(f1.view()) +
                       " is not a number: it reads as level 0, so the rule is for callers at level 0");
    who = "callers at level 0";
  } else if (!LevelOf(f1.view())) {
    // The lookup refuses to match a field 1 outside the range, so no level has this as its own
    // rule.
    w.AtSlot(slot, at + ", field 1 " + Quoted(f1.view()) + " is no level (0 to 65535): the rule is for no caller");
    who = "its callers";
  } else {
    who = "callers at level " + Num(*n1);
  }
  const std::optional<int32_t> n2 = ReadNumberText(f2);
  if (f2.empty()) {
    if (!tab) w.AtSlot(slot, at + " " + Quoted(line) + " has no field 2: " + who + " would be raised to level 0");
  } else if (!n2) {
    w.AtSlot(slot, at + ", field 2 " + Quoted(f2.view()) + " is not a number: " + who + " would be raised to level 0");
  } else if (!LevelOf(f2.view())) {
    // Raising uses the low 16 bits of field 2, so 70000 raises to 4464, while the lookup for
    // lowering compares only fields within the range and never picks this rule.
    w.AtSlot(slot, at + ", field 2 " + Quoted(f2.view()) + " is no level (0 to 65535): " + who +
                       " would be raised to level " + Num(LevelFromField(f2.view())) +
                       ", and no caller is lowered by the rule");
  }
  const char* measured = " are measured by a ratio of 0, so uploads earn nothing";
  if (f3.empty()) {
    if (!tab) w.AtSlot(slot, at + " " + Quoted(line) + " has no field 3, the ratio: " + who + measured);
  } else if (const std::optional<int32_t> ratio = ReadNumberText(f3); !ratio) {
    w.AtSlot(slot, at + ", field 3 " + Quoted(f3.view()) + " is not a number: " + who + measured +
                       " (the report shows 1:" + ShownText(f3.view()) + ")");
  } else if (const std::string what = WrittenRatioEffect(*ratio, who); !what.empty()) {
    w.AtSlot(slot, at + ", field 3 " + Quoted(f3.view()) + " " + what);
  }
  // Only a pair of fields that both name a level is compared; a field that does not has had its
  // own warning above.
  const std::optional<uint16_t> from = LevelOf(f1.view()), to = LevelOf(f2.view());
  if (from && to && *from == *to)
    w.AtSlot(slot, at + " " + Quoted(line) + " raises level " + Num(*from) + " to level " + Num(*to) +
                       ": nobody changes level by it, yet vek_prg counts its callers as raised or lowered"
                       " and, with /M, writes each of them a letter every night");
}

// What only shows across lines: two rules for one level, two rules onto
// one level, a ratio that sends the lookup to another rule.
void CheckRulesTogether(const ControlFile& ctl, const std::vector<int>& rule_slots, Warnings& w) {
  // Both maps are filled in slot order, so the front of each list is the first rule in the file
  // for that level.
  std::map<uint16_t, std::vector<int>> by_from, by_to;
  for (int slot : rule_slots) {
    if (auto from = LevelOf(Words(ctl.Slot(slot), 1, 1).view())) by_from[*from].push_back(slot);
    if (auto to = LevelOf(Words(ctl.Slot(slot), 2, 1).view())) by_to[*to].push_back(slot);
  }
  const RuleBook book(ctl);
  auto to_of = [&](int slot) { return book.At(slot).raise_to; };
  auto line_of = [&](int slot) { return "line " + Num(FileLine(ctl, slot)); };
  for (const auto& [level, slots] : by_from) {
    const LevelRule rule = FindRule(book, level);
    if (slots.size() >= 2) {
      const int door_slot = ChooseRule(book, level, RaiseBy::LastRule).RaiseSlot;
      const int run_slot = ChooseRule(book, level, RaiseBy::FirstRule).RaiseSlot;
      std::string text = "VEK.CTL " + LineList(ctl, slots) + (slots.size() == 2 ? " are both" : " are all") +
                         " rules for level " + Num(level) + ": ";
      if (to_of(door_slot) != to_of(run_slot))
        text += "the door raises to " + Num(to_of(door_slot)) + " (" + line_of(door_slot) + "), vek_prg to " +
                Num(to_of(run_slot)) + " (" + line_of(run_slot) + ")";
      else
        text += "both programs raise to " + Num(to_of(run_slot));
      if (rule.Slot != 0)
        text += "; callers at " + Num(level) + " are measured by " + line_of(rule.Slot) +
                " (ratio 1:" + ShownText(rule.RatioText.view()) + ")";
      w.AtSlot(slots.front(), text);
    }
    // A rule whose ratio reads as the default ratio's text sends the lookup
    // on to a rule that raises to its level: the level is then the top.
    if (rule.AtTargetLevel) {
      // The level has a rule of its own here, so the lookup moved on because of the ratio's text.
      // With a default ratio "3" and the rules "10 20 3" and "5 10 4", level 10 is measured by the
      // second rule, at 1:4.
      const int own = slots.front();
      w.AtSlot(own, At(ctl, own) + " " + Quoted(ctl.Slot(own).view()) + ": its ratio " +
                        Quoted(Words(ctl.Slot(own), 3, 1).view()) +
                        " is the same text as the default ratio, so callers at level " + Num(level) + ", which " +
                        line_of(rule.Slot) + " raises to, are measured as at the highest level allowed (ratio 1:" +
                        ShownText(rule.RatioText.view()) + ") and never raised to " + Num(to_of(own)));
    }
  }
  for (const auto& [level, slots] : by_to) {
    if (slots.size() < 2) continue;
    // The levels the other rules raise from (field 1 as read), in order.
    const uint16_t first_from = book.At(slots.front()).lower_to;
    // The first rule is the one vek_prg lowers by, so its from-level is entered at the start and
    // only different ones are listed.
    std::vector<uint16_t> seen = {first_from};
    std::string others;
    for (int slot : slots) {
      const uint16_t from = book.At(slot).lower_to;
      if (std::find(seen.begin(), seen.end(), from) != seen.end()) continue;
      seen.push_back(from);
      others += (others.empty() ? "" : ", ") + Num(from) + " (" + line_of(slot) + ")";
    }
    // Only where the run lowers at that level does the choice show.
    if (others.empty() || !FindRule(book, level).AtTargetLevel) continue;
    w.AtSlot(slots.front(), "VEK.CTL " + LineList(ctl, slots) + " raise to level " + Num(level) +
                                ": vek_prg lowers every caller at " + Num(level) + " whose ratio slips to level " +
                                Num(first_from) + " (" + line_of(slots.front()) + "), also those raised from " +
                                others);
  }
}

// A line longer than the run keeps: where vek_prg's fields differ from the door's.
void CheckLongLines(const ControlFile& run, const ControlFile& door, const std::vector<int>& rule_slots, Warnings& w) {
  for (int slot : rule_slots) {
    // Four fields are enough: the settings are parsed from the 255-character line in both files,
    // so the run's shorter cut does not change them.
    for (int k = 1; k <= 4; ++k) {
      const Text a = Words(run.Slot(slot), k, 1), b = Words(door.Slot(slot), k, 1);
      if (a == b) continue;
      w.AtSlot(slot, At(run, slot) + " is " + Num(door.Slot(slot).size()) +
                         " characters long: vek_prg reads only the first " + Num(kRunLineCapacity) + ", so its field " +
                         Num(k) + " is " + (a.empty() ? std::string("missing") : Quoted(a.view())) +
                         " where the door reads " + Quoted(b.view()));
      // One cut can change several fields; the first that differs stands for the rule.
      break;
    }
  }
}

}  // namespace

bool LooksLikeComment(std::string_view line) {
  // A ";" at position 0 gives false, because the reader drops such a line as a real comment before
  // it gets a slot.
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && first > 0 && line[first] == ';';
}

std::string ShownText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\t')
      shown += "<tab>";
    else
      shown += c;
  }
  return shown;
}

std::optional<ControlFiles> ReadControlFiles(const std::vector<Text>& places) {
  for (const Text& place : places) {
    // One place is offered at a time, so that the name that opened is known and the second read
    // uses the same one.
    std::optional<ControlFile> run = ReadControlFile({place}, kRunLineCapacity);
    if (!run) continue;
    std::optional<ControlFile> door = ReadControlFile({place}, kSettingsLineCapacity);
    // Should the second read fail, the run's copy serves for both, and CheckLongLines then finds
    // no difference.
    return ControlFiles{place, *run, door ? *door : *run};
  }
  return std::nullopt;
}

// A line of nothing but blanks counts as empty, since the reader strips them, though it still uses
// up its slot.
bool SlotHoldsRule(const ControlFile& ctl, int slot) { return !ctl.Slot(slot).empty(); }

std::vector<ControlWarning> ControlFileWarnings(const ControlFile& run, const ControlFile& door) {
  Warnings w(run);
  // Slots fill from 1 without gaps, so if slot 1 has no line, none has. Returning here keeps the
  // check for a missing second line from adding to this warning.
  if (FileLine(run, 1) == 0) {
    w.Add(0,
          "VEK.CTL holds no line but comments: the free download and the default ratio are 0, and there are no rules");
    return w.Sorted();
  }
  std::vector<int> rule_slots;
  for (int slot = 1; slot <= ControlFile::kSlots; ++slot) {
    // An empty line still has a line number and does not stop the walk.
    if (FileLine(run, slot) == 0) break;
    if (LooksLikeComment(run.Slot(slot).view())) {
      w.AtSlot(slot, At(run, slot) + " " + Quoted(run.Slot(slot).view()) +
                         " is no comment, as only a \";\" in the first column makes one: it takes the place of " +
                         (slot == 1   ? std::string("the free download")
                          : slot == 2 ? std::string("the default ratio")
                                      : std::string("a rule")));
      // This keeps the line out of rule_slots too, so the checks across rules do not go through
      // it.
      continue;
    }
    if (slot == 1) CheckFreeDownload(run, w);
    if (slot == 2) CheckDefaultRatio(run, w);
    if (slot >= 3 && SlotHoldsRule(run, slot)) {
      CheckRuleFields(run, slot, w);
      rule_slots.push_back(slot);
    }
  }
  // Here the file ends after one slot; a second line that is there but empty is left to
  // CheckDefaultRatio. The warning is filed under slot 1's line, as there is no later slot to
  // name.
  if (FileLine(run, 2) == 0)
    w.Add(FileLine(run, 1),
          "VEK.CTL has no second line, the default ratio: callers no rule names are measured"
          " by a ratio of 0, so uploads earn nothing");
  CheckRulesTogether(run, rule_slots, w);
  CheckLongLines(run, door, rule_slots, w);
  for (const SettingWarning& s : run.setting_warnings) w.Add(s.line, s.Message());
  if (run.dropped_lines > 0) {
    const int last = FileLine(run, ControlFile::kSlots);
    w.Add(last + 1, "VEK.CTL has " + Num(run.dropped_lines) + (run.dropped_lines == 1 ? " line" : " lines") +
                        " past the 25th that counts (after line " + Num(last) + "): both programs ignore " +
                        (run.dropped_lines == 1 ? "it" : "them"));
  }
  return w.Sorted();
}

std::string SettingsText(const RuleSettings& s) {
  std::string text;
  // Settings come out in the order of kSettingRows, whatever order the line gave them in.
  for (const SettingRow& row : kSettingRows) {
    if (!row.Given(s)) continue;
    if (!text.empty()) text += ' ';
    text += row.name;
    text += '=';
    text += SettingValueText(row, s);
  }
  return text;
}

std::string RuleSummary(const ControlFile& ctl, int slot) {
  const Text& line = ctl.Slot(slot);
  const Text f1 = Words(line, 1, 1), f2 = Words(line, 2, 1), f3 = Words(line, 3, 1);
  const std::optional<uint16_t> from = LevelOf(f1.view());
  // Field 1 shows as its level, as 0 when it is no number, and as none when it is a number outside
  // 0 to 65535, which no caller can match. Field 2 shows after wrapping, so "10 70000 3" gives
  // "level 10 -> 4464, ratio 1:3".
  std::string text = "level " +
                     (from                  ? Num(*from)
                      : !ReadNumberText(f1) ? std::string("0")
                                            : "none") +
                     " -> " + Num(LevelFromField(f2.view())) + ", ratio 1:" + ShownText(f3.view());
  if (!ReadNumberText(f3)) text += " (read as 0)";
  const std::string settings = SettingsText(ctl.Settings(slot));
  if (!settings.empty()) text += ", " + settings;
  return text;
}

}  // namespace vek
