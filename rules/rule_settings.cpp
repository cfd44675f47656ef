// Reading the named settings of a rule line.
#include "rules/rule_settings.h"

#include "common/text_helpers.h"

namespace vek {
namespace {

constexpr int kFlagBits = 32;  // four sets of eight

// "A1".."D8", any letter case; -1 for anything else.
int FlagBit(std::string_view item) {
  if (item.size() != 2) return -1;
  char set = item[0];
  if (set >= 'a' && set <= 'd') set = static_cast<char>(set - 'a' + 'A');
  if (set < 'A' || set > 'D' || item[1] < '1' || item[1] > '8') return -1;
  return (set - 'A') * 8 + (item[1] - '1');
}

// The first item of an exempt list that is no flag; nullopt when all are.
std::optional<std::string> BadFlag(std::string_view list, uint32_t* bits) {
  uint32_t found = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    const std::string_view item = list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    const int bit = FlagBit(item);
    if (bit < 0) return std::string(item);
    found |= 1u << bit;
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (bits) *bits = found;
  return std::nullopt;
}

std::string LowerAscii(std::string_view s) { return LowerCase(s).str(); }

const char kNames[] = "files, freefiles, free, posts, exempt, grace";

}  // namespace

std::string FlagName(int bit) {
  std::string name(1, static_cast<char>('A' + bit / 8));
  name += static_cast<char>('1' + bit % 8);
  return name;
}

int HeldExemptFlag(uint32_t exempt_flags, const uint8_t flags[4]) {
  for (int bit = 0; bit < kFlagBits; ++bit)
    if ((exempt_flags >> bit & 1u) != 0 && (flags[bit / 8] >> (bit % 8) & 1u) != 0) return bit;
  return -1;
}

std::string ExemptText(uint32_t exempt_flags) {
  std::string text;
  for (int bit = 0; bit < kFlagBits; ++bit) {
    if ((exempt_flags >> bit & 1u) == 0) continue;
    if (!text.empty()) text += ',';
    text += FlagName(bit);
  }
  return text;
}

std::optional<int32_t> SettingNumber(std::string_view value) {
  if (value.empty() || value.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::string SettingWarning::Message() const {
  std::string where = "VEK.CTL";
  if (line > 0) where += " line " + std::to_string(line);
  where += ", field " + std::to_string(field) + " `" + text + "`";
  const std::size_t eq = text.find('=');
  const std::string name = eq == std::string::npos ? text : LowerAscii(std::string_view(text).substr(0, eq));
  const std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
  switch (problem) {
    case SettingProblem::NotANumber:
      return where + ": " + (value.empty() ? std::string("no value") : "`" + value + "`") +
             " is not a number of 0 or more; the setting is ignored";
    case SettingProblem::NotAFlag: {
      const std::optional<std::string> bad = BadFlag(value, nullptr);
      return where + ": " + (bad && !bad->empty() ? "`" + *bad + "`" : std::string("an empty item")) +
             " is not a flag A1 to D8; the setting is ignored";
    }
    case SettingProblem::UnknownName:
      return where + ": there is no setting called " + name + " (settings are " + kNames + "); ignored";
    case SettingProblem::NotASetting:
      return where + " is not a setting (name=value); ignored";
    case SettingProblem::GivenTwice:
      return where + ": " + name + " is given twice; the last one counts";
    case SettingProblem::NoEffect:
      return where + ": freefiles counts only beside files=; it has no effect here";
  }
  return where;
}

std::string LetterNameOf(std::string_view line) {
  const Text field4 = Words(line, 4, 1);
  if (field4.view().find('=') != std::string_view::npos) return std::string();
  return field4.str();
}

RuleSettings ParseRuleSettings(std::string_view line, int file_line, std::vector<SettingWarning>* warnings) {
  RuleSettings s;
  auto warn = [&](int field, std::string_view text, SettingProblem problem) {
    if (warnings) warnings->push_back({file_line, field, std::string(text), problem});
  };
  const int fields = WordCount(line);
  const int first = Words(line, 4, 1).view().find('=') != std::string_view::npos ? 4 : 5;
  bool seen[6] = {};
  for (int k = first; k <= fields; ++k) {
    const Text field = Words(line, k, 1);
    const std::string_view text = field.view();
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
      warn(k, text, SettingProblem::NotASetting);
      continue;
    }
    const std::string name = LowerAscii(text.substr(0, eq));
    const std::string_view value = text.substr(eq + 1);
    static const char* const kKnown[6] = {"files", "freefiles", "free", "posts", "exempt", "grace"};
    int which = -1;
    for (int i = 0; i < 6; ++i)
      if (name == kKnown[i]) which = i;
    if (which < 0) {
      warn(k, text, SettingProblem::UnknownName);
      continue;
    }
    if (seen[which]) warn(k, text, SettingProblem::GivenTwice);
    seen[which] = true;
    if (which == 4) {
      uint32_t bits = 0;
      if (BadFlag(value, &bits)) {
        warn(k, text, SettingProblem::NotAFlag);
        s.ExemptFlags = 0;
      } else {
        s.ExemptFlags = bits;
      }
      continue;
    }
    const std::optional<int32_t> n = SettingNumber(value);
    if (!n) warn(k, text, SettingProblem::NotANumber);
    std::optional<int32_t>* slot[6] = {&s.FileRatio, &s.FreeFiles, &s.FreeK, &s.PostsK, nullptr, &s.GraceDays};
    *slot[which] = n;
  }
  if (s.FreeFiles && !s.FileRatio && warnings) {
    for (int k = fields; k >= first; --k) {
      const Text field = Words(line, k, 1);
      if (LowerAscii(field.view().substr(0, field.view().find('='))) == "freefiles") {
        warn(k, field.view(), SettingProblem::NoEffect);
        break;
      }
    }
  }
  return s;
}

}  // namespace vek
