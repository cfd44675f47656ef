// The text and number helpers and the control file on any text: no helper
// reads or writes outside its strings, results keep to their capacity, a
// number written as text reads back as itself, the rule lookup names only
// rule slots and the run's reading of it the same rules, and a rule's
// settings as the check says them read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_helpers.h"
#include "rules/control_check.h"
#include "rules/control_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek;
  testing_support::Input in(data, size);
  const int a = static_cast<int16_t>(in.Word());
  const int b = static_cast<int16_t>(in.Word());
  const int32_t v = static_cast<int32_t>(in.Word() | (static_cast<uint32_t>(in.Word()) << 16));
  const uint16_t level = in.Word();
  const std::string rest = in.Rest();
  const std::string_view text = std::string_view(rest).substr(0, 255);

  VEK_FUZZ_CHECK(PadRight(text, a).size() <= 255);
  const Text left = LeftPart(text, a);
  VEK_FUZZ_CHECK(left.size() <= text.size());
  VEK_FUZZ_CHECK(text.substr(0, left.size()) == left.view());
  const Text right = RightPart(text, a);
  VEK_FUZZ_CHECK(right.size() <= text.size());
  VEK_FUZZ_CHECK(text.substr(text.size() - right.size()) == right.view());
  VEK_FUZZ_CHECK(UpperCase(text).size() == text.size());
  VEK_FUZZ_CHECK(LowerCase(text).size() == text.size());
  VEK_FUZZ_CHECK(CapitalizeWords(text).size() == text.size());
  const int start = WordStart(text, a, b);
  VEK_FUZZ_CHECK(start >= 0 && start <= static_cast<int>(text.size()) + 1);
  VEK_FUZZ_CHECK(Words(text, a, b).size() <= text.size());
  VEK_FUZZ_CHECK(WordCount(text) >= 0 && WordCount(text) <= static_cast<int>(text.size()));
  // -2^31 is the one value whose text does not read back (decimal reads
  // stop at -(2^31 - 1)).
  if (v != INT32_MIN) VEK_FUZZ_CHECK(TextToInt32(NumberText(v).view()) == v);
  TextToInt32(text);
  TextToInt16(text);
  VEK_FUZZ_CHECK(RepeatChar(text.empty() ? '-' : text[0], a).size() <= 255);
  VEK_FUZZ_CHECK(OverlayText(a, LeftPart(text, b).view(), text).size() <= 255);

  // The same bytes as VEK.CTL, in both programs' line lengths.
  std::vector<std::string_view> lines;
  std::string_view all(rest);
  for (std::size_t at = 0; at <= all.size();) {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  for (int capacity : {255, 80}) {
    const ControlFile ctl = ControlFileFromLines(lines, capacity);
    for (const Text& slot : ctl.slots) VEK_FUZZ_CHECK(static_cast<int>(slot.size()) <= capacity);
    FreeDownloadK(ctl);
    const LevelRule rule = FindRule(ctl, level);
    VEK_FUZZ_CHECK(rule.RatioText.size() <= 255);
    for (bool last : {true, false}) {
      const int raise = RaiseRuleSlot(ctl, level, last);
      VEK_FUZZ_CHECK(raise == 0 || (raise >= 3 && raise <= ControlFile::kSlots));
    }
    const int lower = LowerRuleSlot(ctl, level);
    VEK_FUZZ_CHECK(lower == 0 || (lower >= 3 && lower <= ControlFile::kSlots));
    // The run's book reads less of a ratio, never another rule.
    const RuleChoice run_choice = ChooseRule(RuleBook(ctl, kRunRatioRead), level, RaiseBy::FirstRule);
    VEK_FUZZ_CHECK(run_choice.Slot == rule.Slot && run_choice.AtTargetLevel == rule.AtTargetLevel);
    VEK_FUZZ_CHECK(run_choice.RaiseSlot == RaiseRuleSlot(ctl, level, false) && run_choice.LowerSlot == lower);
    // A rule's settings said as the check says them read back to the same.
    for (int slot = 3; slot <= ControlFile::kSlots; ++slot) {
      const std::string text = SettingsText(ctl.Settings(slot));
      VEK_FUZZ_CHECK(SettingsText(ParseRuleSettings("1 2 3 " + text, 1, nullptr)) == text);
    }
  }
  // The warnings of the file read both ways: each points at a line the
  // file has (0 for the whole file), in the order of the lines.
  const ControlFile run = ControlFileFromLines(lines, 80), door = ControlFileFromLines(lines, 255);
  int last = 0;
  for (const ControlWarning& w : ControlFileWarnings(run, door)) {
    VEK_FUZZ_CHECK(w.line >= 0 && w.line <= static_cast<int>(lines.size()) + 1);
    VEK_FUZZ_CHECK(w.line >= last);
    VEK_FUZZ_CHECK(!w.text.empty());
    last = w.line;
  }
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot) RuleSummary(run, slot);
  for (std::string_view line : lines) LevelFromField(line);
  return 0;
}
