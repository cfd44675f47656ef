// VEK_DOOR.LOG, the door's own log in the node directory.
#include "kestrom/door_log.h"

#include <cstdio>
#include <string>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr char kLogName[] = "VEK_DOOR.LOG";

bool g_stderr_is_line = false;
bool g_started = false;
bool g_exit_info_written = false;

// Platform notes meant for standard error, while it is the caller's line.
void IntoLog(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!text.empty()) LogDoorEvent(text);
}

}  // namespace

void LogDoorEvent(std::string_view text) {
  if (!g_started) return;  // a check, or a library without a call, writes nothing
  platform::Clock& clock = platform::GetClock();
  const platform::CalendarDate date = clock.Today();
  const platform::TimeOfDay time = clock.Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day}, unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
  std::string line = stamp;
  for (char c : text)
    if (c != '\a' && c != '\n' && c != '\r') line += c;  // one event, one line; a bell means nothing here
  line += "\r\n";
  platform::DosFile::Opened opened = platform::DosFile::OpenOrCreate(kLogName, om::kReadWrite | om::kDenyNone);
  if (!opened.file) return;
  const std::optional<uint64_t> size = opened.file->Size();
  if (size && opened.file->Seek(*size)) opened.file->Write(line);
}

void KeepStderrOffTheLine() {
  g_stderr_is_line = true;
  platform::SetStderrSink(IntoLog);
}

bool StderrIsTheLine() { return g_stderr_is_line; }

void StartDoorLog() {
  g_exit_info_written = false;
  if (g_started) return;
  g_started = true;
  platform::AddExitHook([] {
    if (!g_exit_info_written) LogDoorEvent("Door ended: EXITINFO.BBS not written");
  });
}

void NoteExitInfoWritten(std::string_view shown_path) {
  g_exit_info_written = true;
  LogDoorEvent("EXITINFO.BBS written: " + std::string(shown_path));
}

}  // namespace vek
