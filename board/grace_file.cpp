// VEK_PRG.GRC's dates and lines, for the run that keeps the file and the
// door that shows a caller the grace it holds.
#include "board/grace_file.h"

#include <cstdio>

#include "common/civil_days.h"
#include "common/text_helpers.h"
#include "platform/dos/dos_file.h"

namespace vek {
namespace {

// The civil date of a day number: DaysFromCivil backwards.
void CivilOf(int32_t z, int& y, unsigned& m, unsigned& d) {
  // Moves day 0 from 1970-01-01 to 0000-03-01, so that a leap day falls at the end of its counted
  // year. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1 January
  // 1970.
  z += 719468;
  // Division truncates toward zero, so a negative z is first lowered by 146096 to round down; doe
  // then stays within 0..146096.
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // The counted year starts in March, so January and February belong to the next civil year.
  y = static_cast<int>(yoe) + era * 400 + (m <= 2);
}

// n decimal digits of value, leading zeros kept: a big board's first
// night formats thousands of dates.
void PutDigits(char* at, unsigned value, int n) {
  // Fills from the right and writes no terminator; a value wider than n digits loses its leading
  // ones.
  for (int i = n - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

int32_t DayNumber(const platform::CalendarDate& date) {
  return static_cast<int32_t>(DaysFromCivil(date.year, date.month, date.day));
}

std::string IsoDate(int32_t day) {
  int y;
  unsigned m, d;
  CivilOf(day, y, m, d);
  char text[16];
  // PutDigits has room for four digits and no sign, so other years go through snprintf.
  if (y < 0 || y > 9999) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
    return text;
  }
  PutDigits(text, static_cast<unsigned>(y), 4);
  text[4] = text[7] = '-';
  PutDigits(text + 5, m, 2);
  PutDigits(text + 8, d, 2);
  return std::string(text, 10);
}

std::optional<int32_t> DayOfIso(std::string_view text) {
  // The length test comes first, as the fixed indexes below rely on ten characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int y = 0;
  unsigned m = 0, d = 0;
  for (int i : {0, 1, 2, 3}) y = y * 10 + (text[i] - '0');
  for (int i : {5, 6}) m = m * 10 + static_cast<unsigned>(text[i] - '0');
  for (int i : {8, 9}) d = d * 10 + static_cast<unsigned>(text[i] - '0');
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  return static_cast<int32_t>(DaysFromCivil(y, m, d));
}

Text BoardDate(int32_t day) {
  int y;
  unsigned m, d;
  CivilOf(day, y, m, d);
  char text[8];
  PutDigits(text, m, 2);
  text[2] = text[5] = '-';
  PutDigits(text + 3, d, 2);
  // The second modulo keeps a negative year's remainder in 0..99: -1 gives 99, 2024 gives 24.
  PutDigits(text + 6, static_cast<unsigned>(((y % 100) + 100) % 100), 2);
  return Text(std::string_view(text, 8));
}

Text BesideUsersFile(std::string_view users_file, std::string_view file) {
  // The separator stays with the directory; a path without one leaves the bare file name.
  const std::size_t cut = users_file.find_last_of("\\/");
  Text name(cut == std::string_view::npos ? std::string_view() : users_file.substr(0, cut + 1));
  return name + file;
}

GraceFileText ReadGraceText(std::string_view all) {
  GraceFileText g;
  g.whole_lines = !all.empty() && all.back() == '\n';
  // Lines a run added rather than wrote whole: the run ends by writing it whole.
  g.rewrite = !all.empty() && !g.whole_lines;
  int32_t last_record = 0;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    const bool cut = end == std::string_view::npos;
    if (cut) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A 1Ah byte ends the text as in DOS files: what precedes it on the line still counts, even
    // without a newline, and nothing after it is read.
    if (const std::size_t eof = line.find('\x1a'); eof != std::string_view::npos) {
      line = line.substr(0, eof);
      at = all.size();
    } else if (cut) {
      break;  // a line that was being added when the run stopped
    }
    if (line.empty() || line[0] == ';') continue;
    const std::size_t a = line.find(' ');
    // A missing first space carries npos into b, so the one test below covers both.
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos) continue;
    const int32_t record = TextToInt32(line.substr(0, a));
    if (record < 1) continue;  // a line no run wrote: not a warning
    const std::string_view day_text = line.substr(a + 1, b - a - 1);
    // The name is all that follows the second space, so "12 2024-05-01 John Smith" keeps "John
    // Smith" whole.
    const std::string name(line.substr(b + 1));
    if (day_text == kGraceEnded) {
      auto it = g.entries.find(record);
      // An ending removes the entry only when the name matches too, so a record number now held by
      // another user keeps its grace.
      if (it != g.entries.end() && it->second.name == name) g.entries.erase(it);
      g.rewrite = true;
      continue;
    }
    const std::optional<int32_t> day = DayOfIso(day_text);
    if (!day) continue;
    // Numbers that do not strictly rise, repeats included, mark the file for rewriting; the later
    // line replaces the earlier in the map.
    if (record <= last_record) g.rewrite = true;
    last_record = record;
    g.entries[record] = {*day, name};
  }
  return g;
}

std::optional<std::string> ReadGraceFileBytes(std::string_view file_name) {
  namespace om = platform::open_mode;
  auto file = platform::DosFile::Open(file_name, om::kRead | om::kDenyNone);
  if (!file) return std::nullopt;
  std::string all;
  char buffer[8192];
  for (long got; (got = file->Read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(got));
  file->Close();
  return all;
}

const GraceEntry* GraceOf(const std::map<int32_t, GraceEntry>& entries, int32_t record, std::string_view name) {
  auto it = entries.find(record);
  // The pointer leads into the caller's map and lasts only while that entry does.
  if (it == entries.end() || it->second.name != name) return nullptr;
  return &it->second;
}

}  // namespace vek
