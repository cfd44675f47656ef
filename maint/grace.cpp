// grace=: a user whose ratio slips under a rule with grace is first sent a
// warning letter and lowered only when the ratio still slips that many days
// later. The warnings live in VEK_PRG.GRC beside USERS.BBS, one line per
// user (record number, the day of the warning, the name). During a run each
// change is one line added at the end of the file, a warning as that line,
// the end of a grace as "record ended name", so that a warning is on disk
// before the next user at the cost of one line; the last line read for a
// record counts. At the end the run writes the file whole to a new name and
// renames it into place, one line per warned user in record order, so that
// a killed run leaves the old file or the new one; where the lines added
// already make it so (new warnings in record order after a file as writing
// it whole leaves it, as on a first night) it is only synced. An entry
// counts only for the same record under the same name: a user renamed,
// deleted or moved neither keeps nor passes on a warning.
#include "maint/grace.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "board/grace_file.h"
#include "common/text_helpers.h"
#include "maint/dry_run.h"
#include "maint/fatal_end.h"
#include "maint/letter_journal.h"
#include "maint/letters.h"
#include "maint/maint_state.h"
#include "maint/run_log.h"
#include "maint/run_window.h"
#include "maint/verdict.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

int32_t Today() { return DayNumber(platform::GetClock().Today()); }

Text Beside(std::string_view file) { return BesideUsersFile(Maint().UsersName.view(), file); }

constexpr char kHeader[] =
    "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
    "; Written by vek_prg.\r\n";

// A warning's line, as the file written whole and a line added alike hold
// it, put after `out`: no allocation per line once `out` has grown, as a
// big board's first night writes thousands.
void PutLine(std::string& out, int32_t record, std::string_view day, std::string_view name) {
  char number[16];
  const auto put = std::to_chars(number, number + sizeof number, record);
  out.append(number, put.ptr).append(1, ' ').append(day).append(1, ' ').append(name).append("\r\n");
}

// The file's date of `day`; the day of the last call is kept, as nearly
// every line of a night holds the same one.
std::string_view IsoDateOf(int32_t day) {
  static int32_t last = 0;
  static std::string text;
  if (text.empty() || day != last) {
    text = IsoDate(day);
    last = day;
  }
  return text;
}

// The board's date of `day`, kept as IsoDateOf keeps the file's.
const Text& BoardDateOf(int32_t day) {
  static int32_t last = 0;
  static std::optional<Text> text;
  if (!text || day != last) {
    text = BoardDate(day);
    last = day;
  }
  return *text;
}

std::string WholeText() {
  const auto& grace = Maint().Grace;
  std::string text = kHeader;
  std::size_t size = text.size();
  for (const auto& [record, entry] : grace) size += 24 + entry.name.size();
  text.reserve(size);
  for (const auto& [record, entry] : grace) PutLine(text, record, IsoDateOf(entry.warned_day), entry.name);
  return text;
}

void WriteGraceFile() {
  MaintState& m = Maint();
  if (m.DryRun) return;
  m.GraceFile.reset();
  const Text fresh = Beside("VEK_PRG.GR~"), grc = Beside("VEK_PRG.GRC");
  ReplaceWhole(fresh, grc, WholeText(), "VEK_PRG.GR~", "VEK_PRG.GRC");
  m.GraceAppendable = m.GraceWhole = true;
  m.GraceDirty = false;
}

// Whether the file differs from the entries, for the rewrite at the end.
void MarkGraceDirty(MaintState& m) {
  m.GraceDirty = true;
  m.GraceWhole = false;
}

// One change, after the entries in memory have it: a line at the end of
// the file. A file that is not there yet, or that ends in part of a line,
// is written whole instead. A line that does not go out whole is taken back.
// A warning for a record past every other (`last`), added to a file as
// writing it whole leaves it, leaves it so: the rewrite at the end would
// give the same bytes, and a first night's warnings all come that way.
void AddGraceLine(std::string_view line, bool sync, bool last) {
  MaintState& m = Maint();
  if (m.DryRun) return;
  if (!m.GraceAppendable) {
    WriteGraceFile();
    return;
  }
  if (!last || !m.GraceWhole) MarkGraceDirty(m);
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

// Whether an entry may stand at `record` or after: a first night's entries
// come in record order, each before the pass reaches the next user, so that
// it seldom needs a search.
bool EntriesFrom(const std::map<int32_t, GraceEntry>& grace, int32_t record) {
  return !grace.empty() && grace.rbegin()->first >= record;
}

// The entry of the user in hand: the same record under the same name.
const GraceEntry* EntryOfUser(const MaintState& m) {
  if (!EntriesFrom(m.Grace, m.RecordNumber)) return nullptr;
  return GraceOf(m.Grace, m.RecordNumber, m.User.Name().view());
}

// The line a change adds, built in one buffer kept for the run.
std::string& LineBuffer() {
  static std::string line;
  line.clear();
  return line;
}

}  // namespace

Text GraceFileName() { return Beside("VEK_PRG.GRC"); }

void ReadGraceFile() {
  MaintState& m = Maint();
  m.GraceInUse = false;
  m.Grace.clear();
  m.GraceFile.reset();
  m.GraceAppendable = m.GraceDirty = m.GraceWhole = false;
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (m.Control.Settings(k).GraceDays.value_or(0) > 0) m.GraceInUse = true;
  if (!m.GraceInUse) return;
  // What a rewrite cut off left: VEK_PRG.GRC holds every change without it.
  const Text fresh = Beside("VEK_PRG.GR~");
  if (!m.DryRun && platform::FileExists(fresh.view())) platform::DeleteFile(fresh.view());
  const std::optional<std::string> all = ReadGraceFileBytes(Beside("VEK_PRG.GRC").view());
  if (!all) return;
  GraceFileText read = ReadGraceText(*all);
  m.Grace = std::move(read.entries);
  m.GraceAppendable = read.whole_lines;
  m.GraceDirty = read.rewrite;
  m.GraceWhole = !read.rewrite && *all == WholeText();
}

void NoteGraceWarning(int32_t record, int32_t day, std::string_view name, bool sync) {
  MaintState& m = Maint();
  if (!m.GraceInUse) return;
  auto it = EntriesFrom(m.Grace, record) ? m.Grace.lower_bound(record) : m.Grace.end();
  const bool last = it == m.Grace.end();
  if (it != m.Grace.end() && it->first == record) {
    if (it->second.warned_day == day && it->second.name == name) return;
    it->second = {day, std::string(name)};
  } else {
    m.Grace.emplace_hint(it, record, GraceEntry{day, std::string(name)});
  }
  std::string& line = LineBuffer();
  PutLine(line, record, IsoDateOf(day), name);
  AddGraceLine(line, sync, last);
}

void NoteGraceEnd(int32_t record, std::string_view name) {
  MaintState& m = Maint();
  auto it = m.Grace.find(record);
  if (!m.GraceInUse || it == m.Grace.end() || it->second.name != name) return;
  m.Grace.erase(it);
  std::string& line = LineBuffer();
  PutLine(line, record, kGraceEnded, name);
  AddGraceLine(line, false, false);
}

bool GraceHoldsLowering(int32_t grace_days, const Text& rule_line) {
  MaintState& m = Maint();
  if (!m.GraceInUse || grace_days <= 0) return false;
  const int32_t today = Today();
  if (const GraceEntry* entry = EntryOfUser(m)) {
    if (today - entry->warned_day >= grace_days) {
      // The grace is over and the ratio still slips: lowered now. The entry
      // goes once the new level is on disk, so that a run cut off before
      // lowers the user, not warns again.
      m.GraceEnding = true;
      return false;
    }
    m.GraceHeld = true;
    m.Verdict.GraceDate = BoardDateOf(entry->warned_day + grace_days);
    if (m.DossierSeen) AddDossierLine(("Ratio not correct, in grace until " + m.Verdict.GraceDate).view());
    // Every night of the grace the user stands in the log and the totals.
    ++m.InGraceCount;
    if (m.DryRun) NoteDryRunGrace(false);
    if (m.LogRun) WriteLogRecord();
    return true;
  }
  m.GraceHeld = true;
  m.Verdict.GraceDate = BoardDateOf(today + grace_days);
  if (m.DossierSeen) AddDossierLine(("Ratio not correct, warned: lowered on " + m.Verdict.GraceDate).view());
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
  NoteGraceWarning(m.RecordNumber, today, m.User.Name().view(), m.PostRun);
  if (noted) JournalLetterDone();
  if (m.LogRun) WriteLogRecord();
  return true;
}

void EndGraceUnlessHeld() {
  MaintState& m = Maint();
  const bool held = m.GraceHeld;
  m.GraceHeld = m.GraceEnding = false;
  if (!m.GraceInUse || held || !EntriesFrom(m.Grace, m.RecordNumber)) return;
  auto it = m.Grace.find(m.RecordNumber);
  if (it == m.Grace.end()) return;
  // Caught up, or no longer this user's record: the grace ends, with the
  // file written whole at the end of the run.
  m.Grace.erase(it);
  MarkGraceDirty(m);
}

void FinishGrace(int32_t records, bool whole_pass) {
  MaintState& m = Maint();
  if (!m.GraceInUse) return;
  if (whole_pass) {
    for (auto it = m.Grace.lower_bound(records + 1); it != m.Grace.end();) {
      it = m.Grace.erase(it);
      MarkGraceDirty(m);
    }
  }
  if (m.GraceDirty) {
    WriteGraceFile();
    return;
  }
  // The lines added are the whole file already: on disk, as a rewrite
  // would have put it, before the run ends.
  if (m.GraceFile && !m.GraceFile->Flush()) IoFailure(101, "writing VEK_PRG.GRC");
  m.GraceFile.reset();
}

}  // namespace vek
