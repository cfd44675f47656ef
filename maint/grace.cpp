// grace=: a user whose ratio slips under a rule with grace is first sent a
// warning letter and lowered only when the ratio still slips that many days
// later. The warnings live in VEK_PRG.GRC beside USERS.BBS, one line per
// user (record number, the day of the warning, the name). During a run each
// change is one line added at the end of the file, a warning as that line,
// the end of a grace as "record ended name", so that a warning is on disk
// before the next user at the cost of one line; the last line read for a
// record counts. At the end the run writes the file whole to a new name and
// renames it into place, one line per warned user in record order, so that
// a killed run leaves the old file or the new one. An entry counts only for
// the same record under the same name: a user renamed, deleted or moved
// neither keeps nor passes on a warning.
#include <cstdio>
#include <string>

#include "common/text_helpers.h"
#include "maint/letter_journal.h"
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

// n decimal digits of value, leading zeros kept: a big board's first
// night formats thousands of dates.
void PutDigits(char* at, unsigned value, int n) {
  for (int i = n - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

std::string IsoDate(int32_t day) {
  int y;
  unsigned m, d;
  CivilOf(day, y, m, d);
  char text[16];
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

constexpr char kHeader[] =
    "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
    "; Written by vek_prg.\r\n";
constexpr std::string_view kEnded = "ended";

std::string WholeText() {
  std::string text = kHeader;
  for (const auto& [record, entry] : Maint().Grace)
    text += std::to_string(record) + " " + IsoDate(entry.warned_day) + " " + entry.name + "\r\n";
  return text;
}

void WriteGraceFile() {
  MaintState& m = Maint();
  if (m.DryRun) return;
  m.GraceFile.reset();
  const Text fresh = Beside("VEK_PRG.GR~"), grc = Beside("VEK_PRG.GRC");
  const std::string text = WholeText();
  auto file = platform::DosFile::Create(fresh.view());
  if (!file || !file->Write(text) || !file->Flush()) IoFailure(101, "writing VEK_PRG.GR~");
  file->Close();
  if (!platform::ReplaceFile(fresh.view(), grc.view())) IoFailure(101, "renaming VEK_PRG.GR~ to VEK_PRG.GRC");
  m.GraceAppendable = true;
  m.GraceDirty = false;
}

// One change, after the entries in memory have it: a line at the end of
// the file. A file that is not there yet, or that ends in part of a line,
// is written whole instead. A line that does not go out whole is taken back.
void AddGraceLine(const std::string& line, bool sync) {
  MaintState& m = Maint();
  if (m.DryRun) return;
  if (!m.GraceAppendable) {
    WriteGraceFile();
    return;
  }
  m.GraceDirty = true;
  if (!m.GraceFile) {
    auto file = platform::DosFile::Open(Beside("VEK_PRG.GRC").view(), om::kReadWrite | om::kDenyNone);
    auto size = file ? file->Size() : std::nullopt;
    if (!size || !file->Seek(*size)) IoFailure(101, "writing VEK_PRG.GRC");
    m.GraceFile = std::move(file);
    m.GraceFileSize = *size;
  }
  if (!m.GraceFile->Write(line) || (sync && !m.GraceFile->Flush())) {
    m.GraceFile->Truncate(m.GraceFileSize);
    IoFailure(101, "writing VEK_PRG.GRC");
  }
  m.GraceFileSize += line.size();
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
  char text[8];
  PutDigits(text, m, 2);
  text[2] = text[5] = '-';
  PutDigits(text + 3, d, 2);
  PutDigits(text + 6, static_cast<unsigned>(((y % 100) + 100) % 100), 2);
  return Text(std::string_view(text, 8));
}

Text GraceFileName() { return Beside("VEK_PRG.GRC"); }

void ReadGraceFile() {
  MaintState& m = Maint();
  m.GraceInUse = false;
  m.Grace.clear();
  m.GraceFile.reset();
  m.GraceAppendable = m.GraceDirty = false;
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (m.Control.Settings(k).GraceDays.value_or(0) > 0) m.GraceInUse = true;
  if (!m.GraceInUse) return;
  // What a rewrite cut off left: VEK_PRG.GRC holds every change without it.
  const Text fresh = Beside("VEK_PRG.GR~");
  if (!m.DryRun && platform::FileExists(fresh.view())) platform::DeleteFile(fresh.view());
  auto file = platform::DosFile::Open(Beside("VEK_PRG.GRC").view(), om::kRead | om::kDenyNone);
  if (!file) return;
  std::string all;
  char buffer[8192];
  for (long got; (got = file->Read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(got));
  file->Close();
  m.GraceAppendable = !all.empty() && all.back() == '\n';
  // Lines a run added rather than wrote whole: the run ends by writing it whole.
  m.GraceDirty = !all.empty() && !m.GraceAppendable;
  int32_t last_record = 0;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string_view line = std::string_view(all).substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::size_t eof = line.find('\x1a'); eof != std::string_view::npos) {
      line = line.substr(0, eof);
      at = all.size();
    }
    if (line.empty() || line[0] == ';') continue;
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos) continue;
    const int32_t record = TextToInt32(line.substr(0, a));
    if (record < 1) continue;  // a line no run wrote: not a warning
    const std::string_view day_text = line.substr(a + 1, b - a - 1);
    const std::string name(line.substr(b + 1));
    if (day_text == kEnded) {
      auto it = m.Grace.find(record);
      if (it != m.Grace.end() && it->second.name == name) m.Grace.erase(it);
      m.GraceDirty = true;
      continue;
    }
    const std::optional<int32_t> day = DayOfIso(day_text);
    if (!day) continue;
    if (record <= last_record) m.GraceDirty = true;
    last_record = record;
    m.Grace[record] = {*day, name};
  }
}

void NoteGraceWarning(int32_t record, int32_t day, const std::string& name, bool sync) {
  MaintState& m = Maint();
  if (!m.GraceInUse) return;
  auto it = m.Grace.find(record);
  if (it != m.Grace.end() && it->second.warned_day == day && it->second.name == name) return;
  m.Grace[record] = {day, name};
  AddGraceLine(std::to_string(record) + " " + IsoDate(day) + " " + name + "\r\n", sync);
}

void NoteGraceEnd(int32_t record, const std::string& name) {
  MaintState& m = Maint();
  auto it = m.Grace.find(record);
  if (!m.GraceInUse || it == m.Grace.end() || it->second.name != name) return;
  m.Grace.erase(it);
  AddGraceLine(std::to_string(record) + " " + std::string(kEnded) + " " + name + "\r\n", false);
}

bool GraceHoldsLowering(int32_t grace_days, const Text& rule_line) {
  MaintState& m = Maint();
  if (!m.GraceInUse || grace_days <= 0) return false;
  const int32_t today = Today();
  if (MaintState::GraceEntry* entry = EntryOfUser()) {
    if (today - entry->warned_day >= grace_days) {
      // The grace is over and the ratio still slips: lowered now. The entry
      // goes once the new level is on disk, so that a run cut off before
      // lowers the user, not warns again.
      m.GraceEnding = true;
      return false;
    }
    m.GraceHeld = true;
    m.Verdict.GraceDate = BoardDate(entry->warned_day + grace_days);
    AddDossierLine(("Ratio not correct, in grace until " + m.Verdict.GraceDate).view());
    // Every night of the grace the user stands in the log and the totals.
    ++m.InGraceCount;
    if (m.DryRun) NoteDryRunGrace(false);
    if (m.LogRun) WriteLogRecord();
    return true;
  }
  m.GraceHeld = true;
  m.Verdict.GraceDate = BoardDate(today + grace_days);
  AddDossierLine(("Ratio not correct, warned: lowered on " + m.Verdict.GraceDate).view());
  ++m.WarnedCount;
  if (m.DryRun) NoteDryRunGrace(true);
  const bool noted = m.PostRun && !m.DryRun;
  if (m.PostRun) {
    // The letter note covers the warning: a run cut off after the letter
    // and before its line below leaves the next run to add that line.
    if (noted) JournalLetter(NoteGrace::kWarning, today);
    m.LetterIsWarning = true;
    PostLetter(rule_line);
    m.LetterIsWarning = false;
  }
  // The warning's day goes to disk before the next user; synced when a
  // letter is out, which must never go twice.
  NoteGraceWarning(m.RecordNumber, today, m.User.Name().str(), m.PostRun);
  if (noted) JournalLetterDone();
  if (m.LogRun) WriteLogRecord();
  return true;
}

void EndGraceUnlessHeld() {
  MaintState& m = Maint();
  const bool held = m.GraceHeld;
  m.GraceHeld = m.GraceEnding = false;
  if (!m.GraceInUse || held) return;
  auto it = m.Grace.find(m.RecordNumber);
  if (it == m.Grace.end()) return;
  // Caught up, or no longer this user's record: the grace ends, with the
  // file written whole at the end of the run.
  m.Grace.erase(it);
  m.GraceDirty = true;
}

void FinishGrace(int32_t records, bool whole_pass) {
  MaintState& m = Maint();
  if (!m.GraceInUse) return;
  if (whole_pass) {
    for (auto it = m.Grace.lower_bound(records + 1); it != m.Grace.end();) {
      it = m.Grace.erase(it);
      m.GraceDirty = true;
    }
  }
  m.GraceFile.reset();
  if (m.GraceDirty) WriteGraceFile();
}

}  // namespace vek
