// grace=: a user whose ratio slips under a rule with grace is first sent a
// warning letter and lowered only when the ratio still slips that many days
// later. The warnings live in VEK_PRG.GRC beside USERS.BBS, one line per
// user (record number, the day of the warning, the name), written whole to
// a new name and renamed into place, so that a killed run leaves the old
// file or the new one. An entry counts only for the same record under the
// same name: a user renamed, deleted or moved neither keeps nor passes on a
// warning.
#include <cstdio>
#include <string>

#include "common/text_helpers.h"
#include "maint/maint_run.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// Days since 1970-01-01 of a civil date, and back.
int32_t DayOf(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int32_t>(doe) - 719468;
}

void CivilOf(int32_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe) + era * 400 + (m <= 2);
}

int32_t Today() {
  const platform::CalendarDate t = platform::GetClock().Today();
  return DayOf(t.year, t.month, t.day);
}

std::string IsoDate(int32_t day) {
  int y;
  unsigned m, d;
  CivilOf(day, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

std::optional<int32_t> DayOfIso(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int y = 0;
  unsigned m = 0, d = 0;
  for (int i : {0, 1, 2, 3}) y = y * 10 + (text[i] - '0');
  for (int i : {5, 6}) m = m * 10 + static_cast<unsigned>(text[i] - '0');
  for (int i : {8, 9}) d = d * 10 + static_cast<unsigned>(text[i] - '0');
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  return DayOf(y, m, d);
}

Text Beside(std::string_view file) {
  const Text& users = Maint().UsersName;
  const std::size_t cut = users.view().find_last_of("\\/");
  Text name(cut == std::string_view::npos ? std::string_view() : users.view().substr(0, cut + 1));
  return name + file;
}

void WriteGraceFile() {
  MaintState& m = Maint();
  if (m.DryRun) return;
  std::string text =
      "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
      "; Written by vek_prg.\r\n";
  for (const auto& [record, entry] : m.Grace)
    text += std::to_string(record) + " " + IsoDate(entry.warned_day) + " " + entry.name + "\r\n";
  const Text fresh = Beside("VEK_PRG.GR~"), grc = Beside("VEK_PRG.GRC");
  auto file = platform::DosFile::Create(fresh.view());
  if (!file || !file->Write(text) || !file->Flush()) IoFailure(101, "writing VEK_PRG.GR~");
  file->Close();
  if (!platform::ReplaceFile(fresh.view(), grc.view())) IoFailure(101, "renaming VEK_PRG.GR~ to VEK_PRG.GRC");
}

// The entry of the user in hand: the same record under the same name.
MaintState::GraceEntry* EntryOfUser() {
  MaintState& m = Maint();
  auto it = m.Grace.find(m.RecordNumber);
  if (it == m.Grace.end() || it->second.name != m.User.Name().str()) return nullptr;
  return &it->second;
}

}  // namespace

Text BoardDate(int32_t day) {
  int y;
  unsigned m, d;
  CivilOf(day, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", m, d, ((y % 100) + 100) % 100);
  return Text(text);
}

void ReadGraceFile() {
  MaintState& m = Maint();
  m.GraceInUse = false;
  m.Grace.clear();
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (m.Control.Settings(k).GraceDays.value_or(0) > 0) m.GraceInUse = true;
  if (!m.GraceInUse) return;
  auto lines = platform::ReadTextLines(Beside("VEK_PRG.GRC").view(), om::kRead);
  if (!lines) return;
  for (const std::string& line : *lines) {
    if (line.empty() || line[0] == ';') continue;
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos) continue;
    const int32_t record = TextToInt32(std::string_view(line).substr(0, a));
    const std::optional<int32_t> day = DayOfIso(std::string_view(line).substr(a + 1, b - a - 1));
    if (record < 1 || !day) continue;  // a line no run wrote: not a warning
    m.Grace[record] = {*day, line.substr(b + 1)};
  }
}

bool GraceHoldsLowering(int32_t grace_days, const Text& rule_line) {
  MaintState& m = Maint();
  if (!m.GraceInUse || grace_days <= 0) return false;
  const int32_t today = Today();
  if (MaintState::GraceEntry* entry = EntryOfUser()) {
    if (today - entry->warned_day >= grace_days) {
      // The grace is over and the ratio still slips: lowered now.
      m.Grace.erase(m.RecordNumber);
      WriteGraceFile();
      return false;
    }
    m.GraceHeld = true;
    m.Verdict.GraceDate = BoardDate(entry->warned_day + grace_days);
    AddDossierLine(("Ratio not correct, in grace until " + m.Verdict.GraceDate).view());
    return true;
  }
  m.GraceHeld = true;
  m.Verdict.GraceDate = BoardDate(today + grace_days);
  AddDossierLine(("Ratio not correct, warned: lowered on " + m.Verdict.GraceDate).view());
  ++m.WarnedCount;
  if (m.PostRun) {
    m.LetterIsWarning = true;
    PostLetter(rule_line);
    m.LetterIsWarning = false;
  }
  // The warning is out; its day goes to disk before the next user.
  m.Grace[m.RecordNumber] = {today, m.User.Name().str()};
  WriteGraceFile();
  if (m.LogRun) WriteLogRecord();
  return true;
}

void EndGraceUnlessHeld() {
  MaintState& m = Maint();
  const bool held = m.GraceHeld;
  m.GraceHeld = false;
  if (!m.GraceInUse || held) return;
  auto it = m.Grace.find(m.RecordNumber);
  if (it == m.Grace.end()) return;
  // Caught up, or no longer this user's record: the grace ends.
  m.Grace.erase(it);
  WriteGraceFile();
}

void FinishGrace(int32_t records) {
  MaintState& m = Maint();
  if (!m.GraceInUse) return;
  bool dropped = false;
  for (auto it = m.Grace.lower_bound(records + 1); it != m.Grace.end();) {
    it = m.Grace.erase(it);
    dropped = true;
  }
  if (dropped) WriteGraceFile();
}

}  // namespace vek
