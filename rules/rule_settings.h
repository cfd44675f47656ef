// The named settings a VEK.CTL rule line may carry after its letter name
// (`files=2 exempt=A1,B3 grace=7`): what other boards' ratio tools offer,
// read the same way by the door and the maintenance run. A rule without
// settings means what it always meant. A setting that cannot be read is
// said (as data, for whoever reports it) and counts as not given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

struct RuleSettings {
  std::optional<int32_t> FileRatio;  // files=R: 1:R in files beside the K ratio
  std::optional<int32_t> FreeFiles;  // freefiles=N (0 when not given)
  std::optional<int32_t> FreeK;      // free=K in place of VEK.CTL's first line
  std::optional<int32_t> PostsK;     // posts=K: K earned by each message posted
  // exempt=A1,B3: bit set*8 + flag-1 (set A = 0 .. D = 3, flag 1..8).
  uint32_t ExemptFlags = 0;
  std::optional<int32_t> GraceDays;  // grace=D

  bool Any() const;  // any setting given (by the table below)
  int32_t FreeFilesOrZero() const { return FreeFiles.value_or(0); }
};

// What a setting's value is written as.
enum class SettingKind {
  Number,  // decimal digits, 0 to 2147483647 (SettingNumber)
  Flags,   // a list of flags A1 to D8: exempt=A1,B3
};

// One setting: its name in VEK.CTL, its kind, its member of RuleSettings
// (the one of its kind), and the setting it counts only beside. Reading a
// rule line, the names the warnings give, the check's text of a rule and
// Any() are all made from the table, in its order; what a setting does is
// WeighAccount's.
struct SettingRow {
  std::string_view name;
  SettingKind kind = SettingKind::Number;
  std::optional<int32_t> RuleSettings::*number = nullptr;
  uint32_t RuleSettings::*flags = nullptr;
  std::string_view needs;  // empty: counts on its own

  bool Given(const RuleSettings& s) const {
    return kind == SettingKind::Number ? (s.*number).has_value() : s.*flags != 0;
  }
};

inline constexpr SettingRow kSettingRows[] = {
    {"files", SettingKind::Number, &RuleSettings::FileRatio, nullptr, ""},
    {"freefiles", SettingKind::Number, &RuleSettings::FreeFiles, nullptr, "files"},
    {"free", SettingKind::Number, &RuleSettings::FreeK, nullptr, ""},
    {"posts", SettingKind::Number, &RuleSettings::PostsK, nullptr, ""},
    {"exempt", SettingKind::Flags, nullptr, &RuleSettings::ExemptFlags, ""},
    {"grace", SettingKind::Number, &RuleSettings::GraceDays, nullptr, ""},
};

inline bool RuleSettings::Any() const {
  for (const SettingRow& row : kSettingRows)
    if (row.Given(*this)) return true;
  return false;
}

// The row of a setting's name (lower case); nullptr when there is none.
const SettingRow* FindSettingRow(std::string_view name);
// A given setting's value as a sysop writes it: "2", "A1,B3".
std::string SettingValueText(const SettingRow& row, const RuleSettings& settings);

// The text of a flag bit of ExemptFlags ("A1".."D8").
std::string FlagName(int bit);
// The first exempt flag the user holds (flag sets A..D, one byte each, bit
// 0 is flag 1), as a bit number; -1 when none.
int HeldExemptFlag(uint32_t exempt_flags, const uint8_t flags[4]);
// ExemptFlags as written: "A1,B3".
std::string ExemptText(uint32_t exempt_flags);

enum class SettingProblem {
  NotANumber,    // files=x, grace=-1
  NotAFlag,      // exempt=E9, exempt=
  UnknownName,   // fils=2
  NotASetting,   // a field after the letter name without "="
  GivenTwice,    // files=2 ... files=3: the last one counts
  NoEffect,      // freefiles= without files=
};

struct SettingWarning {
  int line = 0;   // the line of VEK.CTL (from 1, comments counted); 0 unknown
  int field = 0;  // the field of the rule line (from 1)
  std::string text;  // the field as written
  SettingProblem problem = SettingProblem::NotANumber;
  // One line for the sysop, without "Warning: " and without a line end.
  std::string Message() const;
};

// The settings of one rule line (the line as VEK.CTL has it, blanks at its
// end dropped). Settings start after the letter name, or in the fourth
// field itself when that holds a "=": no DOS file name does.
RuleSettings ParseRuleSettings(std::string_view line, int file_line, std::vector<SettingWarning>* warnings);

// The rule's letter name (field 4), or empty when the line has none or its
// fourth field is a setting.
std::string LetterNameOf(std::string_view line);

// A setting's value: decimal digits only, 0 to 2147483647.
std::optional<int32_t> SettingNumber(std::string_view value);

}  // namespace vek
