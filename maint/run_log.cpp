// VEK_PRG.LOG and its staging file VEK_PRG.TMP.
#include "maint/run_log.h"

#include <algorithm>
#include <string>

#include "common/text_helpers.h"
#include "maint/fatal_end.h"
#include "maint/maint_state.h"
#include "maint/run_window.h"
#include "maint/start_warnings.h"
#include "platform/charset.h"
#include "platform/dos/dos_file.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// A dry run's log goes beside the last real run's, not over it.
const char* LogName() { return Maint().DryRun ? "VEK_PRG.DRY" : "VEK_PRG.LOG"; }
constexpr char kStageName[] = "VEK_PRG.TMP";

[[noreturn]] void LogFailure(int code, std::string_view what) {
  IoFailure(code, what);
}

void WriteLines(std::optional<platform::DosFile>& file, const char* name, const std::string& text) {
  if (!file || !file->Write(text)) LogFailure(101, std::string("writing ") + name);
}

// The staged records after the totals, read as text lines are (up to a
// ^Z, a line ending at LF with a CR before it dropped, the last line
// without one still a line) and each cut to 255 characters, in blocks: a
// big board's records never stand whole in memory. False when the staging
// file cannot be read.
bool CopyStagedRecords() {
  MaintState& m = Maint();
  auto stage = platform::DosFile::Open(kStageName, om::kRead);
  if (!stage) return false;
  constexpr std::size_t kBlock = 64 * 1024;
  constexpr std::size_t kLineMost = 255;
  std::string in(kBlock, '\0'), out;
  out.reserve(kBlock + kLineMost + 2);
  std::size_t column = 0;              // characters of the line so far
  bool line_open = false, cr = false;  // a line has begun; a CR waits for what follows it
  auto put = [&](char c) {
    if (column++ < kLineMost) out += c;
  };
  for (bool more = true; more;) {
    const long got = stage->Read(in.data(), kBlock);
    if (got < 0) return false;
    if (got == 0) break;
    for (long i = 0; i < got; ++i) {
      const char c = in[static_cast<std::size_t>(i)];
      if (c == '\x1a') {
        more = false;
        break;
      }
      if (c == '\n') {
        out += "\r\n";
        column = 0;
        line_open = cr = false;
        continue;
      }
      if (cr) put('\r');
      cr = c == '\r';
      if (!cr) put(c);
      line_open = true;
    }
    if (out.size() >= kBlock) {
      WriteLines(m.LogFile, LogName(), out);
      out.clear();
    }
  }
  if (line_open) out += "\r\n";
  WriteLines(m.LogFile, LogName(), out);
  return true;
}

}  // namespace

void CreateLogFiles() {
  MaintState& m = Maint();
  m.LogFile = platform::DosFile::Create(LogName());
  if (!m.LogFile) LogFailure(101, std::string("creating ") + LogName());
  m.StageFile = platform::DosFile::Create(kStageName);
  if (!m.StageFile) LogFailure(101, std::string("creating ") + kStageName);
}

void WriteLogHeader() {
  std::string text = std::string(kMaintBanner) + "\r\n\r\n" + kMaintNotice + "\r\n" +
                     std::string(60, '-') + "\r\n\r\n";
  // What the run said at its start about its files and options, before the
  // totals, so that the log shows why its figures may not be what was meant.
  for (const std::string& warning : StartWarnings()) {
    text += std::string_view(warning).substr(0, warning.size() - (warning.ends_with('\n') ? 1 : 0));
    text += "\r\n";
  }
  if (!StartWarnings().empty()) text += "\r\n";
  WriteLines(Maint().LogFile, LogName(), text);
}

void WriteLogRecord() {
  MaintState& m = Maint();
  // Lines 7 to 14 of the dossier, in one write; a user whose rule adds
  // lines to the dossier has them in the record too.
  std::string text;
  for (int k = std::max(1, 7 - m.Verdict.ExtraLines); k <= kDossierLines; ++k) {
    text += m.Dossier[static_cast<std::size_t>(k - 1)].view();
    text += "\r\n";
  }
  WriteLines(m.StageFile, kStageName, text);
}

void WriteLogNote(std::string_view line) {
  WriteLines(Maint().LogFile, LogName(), std::string(line) + "\r\n");
}

void FinishLog() {
  MaintState& m = Maint();
  std::string totals = " Total users     : " + NumberText(m.RecordNumber - 1).str() + "\r\n" +
                       " Total upgraded  : " + NumberText(m.UpgradedCount).str() + "\r\n" +
                       " Total downgraded: " + NumberText(m.DowngradedCount).str() + "\r\n";
  // Only a run that met someone on line says so: other logs stay as they were.
  if (m.OnLineCount > 0) totals += " Total on line   : " + NumberText(m.OnLineCount).str() + "\r\n";
  if (m.WarnedCount > 0) totals += " Total warned    : " + NumberText(m.WarnedCount).str() + "\r\n";
  if (m.InGraceCount > 0) totals += " Total in grace  : " + NumberText(m.InGraceCount).str() + "\r\n";
  totals += "\r\n";
  WriteLines(m.LogFile, LogName(), totals);
  m.StageFile.reset();
  if (CopyStagedRecords()) platform::DeleteFile(kStageName);
}

}  // namespace vek
