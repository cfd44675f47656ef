// Reading the named settings of a rule line.
#include "rules/rule_settings.h"

#include <iterator>

#include "common/text_helpers.h"

namespace vek {
namespace {

constexpr int kFlagBits = 32;  // four sets of eight

// "A1".."D8", any letter case; -1 for anything else.
int FlagBit(std::string_view item) {
  if (item.size() != 2) return -1;
  char set = item[0];
  // Only a to d are raised to capitals, so the one range test below refuses every other character.
  if (set >= 'a' && set <= 'd') set = static_cast<char>(set - 'a' + 'A');
  if (set < 'A' || set > 'D' || item[1] < '1' || item[1] > '8') return -1;
  // B3 becomes 1 * 8 + 2 = 10, the numbering that FlagName undoes and HeldExemptFlag walks.
  return (set - 'A') * 8 + (item[1] - '1');
}

// The first item of an exempt list that is no flag; nullopt when all are.
std::optional<std::string> BadFlag(std::string_view list, uint32_t* bits) {
  // Bits gather here and reach the caller only after the whole list has passed, so a list with one
  // bad item leaves *bits untouched.
  uint32_t found = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    const std::string_view item = list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    const int bit = FlagBit(item);
    // An empty item fails too and comes back as an empty string, which is still a value and not
    // nullopt. Callers must test the optional itself, not the text, to know whether the list
    // failed.
    if (bit < 0) return std::string(item);
    found |= 1u << bit;
    if (comma == std::string_view::npos) break;
    // After a trailing comma this equals the list's size. substr accepts that position and yields
    // an empty item, so "A1," is refused on the next pass.
    at = comma + 1;
  }
  if (bits) *bits = found;
  return std::nullopt;
}

std::string LowerAscii(std::string_view s) { return LowerCase(s).str(); }

// "files, freefiles, ...": every name of the table, for the warning of a name that is none.
std::string SettingNames() {
  std::string names;
  for (const SettingRow& row : kSettingRows) {
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

// Pointer subtraction holds only for a reference into kSettingRows itself; a copied row would give
// a meaningless index.
std::size_t RowIndex(const SettingRow& row) { return static_cast<std::size_t>(&row - kSettingRows); }

}  // namespace

const SettingRow* FindSettingRow(std::string_view name) {
  for (const SettingRow& row : kSettingRows)
    if (row.name == name) return &row;
  return nullptr;
}

std::string SettingValueText(const SettingRow& row, const RuleSettings& s) {
  switch (row.kind) {
    case SettingKind::Number:
      return std::to_string((s.*row.number).value_or(0));
    case SettingKind::Flags:
      return ExemptText(s.*row.flags);
  }
  return {};
}

std::string FlagName(int bit) {
  std::string name(1, static_cast<char>('A' + bit / 8));
  name += static_cast<char>('1' + bit % 8);
  return name;
}

int HeldExemptFlag(uint32_t exempt_flags, const uint8_t flags[4]) {
  // Bits run from A1 to D8, so when several exempt flags are held the lowest is reported. Byte bit
  // / 8 is the set and bit % 8 the flag within it: bit 10 is tested in flags[1], bit 2.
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
  // Ten digits are enough for 2147483647 and keep n far inside 64 bits, so the loop cannot
  // overflow. Leading zeros count towards the ten.
  if (value.empty() || value.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // Ten digits can still exceed the 32-bit range: 2147483648 is refused here.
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
      // The warning keeps only the field's text, so the list is scanned again to find the item to
      // quote; the bits are not wanted, hence the null.
      const std::optional<std::string> bad = BadFlag(value, nullptr);
      return where + ": " + (bad && !bad->empty() ? "`" + *bad + "`" : std::string("an empty item")) +
             " is not a flag A1 to D8; the setting is ignored";
    }
    case SettingProblem::UnknownName:
      return where + ": there is no setting called " + name + " (settings are " + SettingNames() + "); ignored";
    case SettingProblem::NotASetting:
      return where + " is not a setting (name=value); ignored";
    case SettingProblem::GivenTwice:
      return where + ": " + name + " is given twice; the last one counts";
    case SettingProblem::NoEffect: {
      const SettingRow* row = FindSettingRow(name);
      const std::string needs(row ? row->needs : std::string_view());
      return where + ": " + name + " counts only beside " + needs + "=; it has no effect here";
    }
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
  // The fourth field is normally the letter name and settings begin at the fifth; a "=" in the
  // fourth makes it the first setting.
  const int first = Words(line, 4, 1).view().find('=') != std::string_view::npos ? 4 : 5;
  bool seen[std::size(kSettingRows)] = {};
  for (int k = first; k <= fields; ++k) {
    const Text field = Words(line, k, 1);
    const std::string_view text = field.view();
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
      warn(k, text, SettingProblem::NotASetting);
      continue;
    }
    const SettingRow* row = FindSettingRow(LowerAscii(text.substr(0, eq)));
    const std::string_view value = text.substr(eq + 1);
    if (!row) {
      warn(k, text, SettingProblem::UnknownName);
      continue;
    }
    if (seen[RowIndex(*row)]) warn(k, text, SettingProblem::GivenTwice);
    // Marked before the value is read, so a second field of the same name is reported even when
    // the first was unreadable. The index comes from the row, which makes FILES=2 and files=3 the
    // same setting.
    seen[RowIndex(*row)] = true;
    switch (row->kind) {
      case SettingKind::Flags: {
        uint32_t bits = 0;
        // A returned value means failure here. The zero then replaces whatever an earlier exempt=
        // gave, so "exempt=A1 exempt=E9" ends with no exempt flag.
        if (BadFlag(value, &bits)) {
          warn(k, text, SettingProblem::NotAFlag);
          bits = 0;
        }
        s.*row->flags = bits;
        break;
      }
      case SettingKind::Number: {
        const std::optional<int32_t> n = SettingNumber(value);
        if (!n) warn(k, text, SettingProblem::NotANumber);
        // Assigned even when reading failed: "files=2 files=x" leaves the file ratio not given,
        // since the last field counts whether or not it is readable.
        s.*row->number = n;
        break;
      }
    }
  }
  // A setting that counts only beside another: said at its last field.
  for (const SettingRow& row : kSettingRows) {
    // This waits until all fields are read because the needed setting may come later on the line.
    // The lookup is dereferenced unchecked, so a non-empty needs in the table must name an
    // existing row.
    if (row.needs.empty() || !warnings || !row.Given(s) || FindSettingRow(row.needs)->Given(s)) continue;
    // Searching from the end puts the warning on the field whose value was kept: of "freefiles=3
    // freefiles=5", the second.
    for (int k = fields; k >= first; --k) {
      const Text field = Words(line, k, 1);
      if (LowerAscii(field.view().substr(0, field.view().find('='))) == row.name) {
        warn(k, field.view(), SettingProblem::NoEffect);
        break;
      }
    }
  }
  return s;
}

}  // namespace vek
