// The board's system files.
#include "kestrom/board_files.h"

#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "localterm/terminal_flags.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/environment.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

void StdoutReporter(std::string_view line) {
  std::string text(line);
  text += '\n';
  platform::WriteStdout(text);
}

// Never null: it starts as StdoutReporter, and SetBoardErrorReporter puts that back when handed
// null. ReportBoardError can therefore call it without a test.
BoardErrorReporter g_reporter = StdoutReporter;

// The cast is there because 254 does not fit a char where char is signed.
const char kBoardErrorMark = static_cast<char>(254);

// A board-file error: one line, then the end with the program's code.
[[noreturn]] void BoardError(BoardProgram program, std::string_view message) {
  // The maintenance run ends with 1. The door ends with whatever ErrorExitCode holds, so a caller
  // that wants a certain code must set it before coming here.
  Text line;
  line += kBoardErrorMark;
  line += message;
  ReportBoardError(line);
  platform::ExitProgram(program == BoardProgram::Door ? Door().ErrorExitCode : 1);
}

}  // namespace

void SetBoardErrorReporter(BoardErrorReporter reporter) {
  g_reporter = reporter ? reporter : StdoutReporter;
}

void ReportBoardError(std::string_view line) { g_reporter(line); }

Text LoadSystemDir(BoardProgram program) {
  Text dir(platform::GetEnv("RA"));
  if (dir.empty()) BoardError(program, " ERROR: RA environment variable not found");
  // "C:\RA" becomes "C:\RA\", so that a file name can be put straight after it. The empty case has
  // already ended the program.
  if (RightPart(dir, 1) != "\\") dir += '\\';
  return dir;
}

// Times are compared as hours times 100 plus minutes, so "22:30" is 2230. Both ends belong to the
// paging hours: with 08:00 to 22:00, 22:00 is inside and 22:01 outside.
bool OutsidePagingHours(std::string_view paging_start, std::string_view paging_end,
                        uint16_t hour, uint16_t minute) {
  auto hhmm = [](std::string_view t) {
    return static_cast<uint16_t>(TextToInt16(RightPart(t, 2)) + 100 * TextToInt16(LeftPart(t, 2)));
  };
  uint16_t now = static_cast<uint16_t>(hour * 100 + minute);
  return now < hhmm(paging_start) || now > hhmm(paging_end);
}

void LoadSystemConfig(BoardProgram program, SystemConfig& config, Text& system_dir) {
  system_dir = LoadSystemDir(program);
  // The door keeps others from writing CONFIG.RA while it reads; the maintenance run asks for
  // plain reading.
  const uint8_t mode = program == BoardProgram::Door ? (om::kRead | om::kDenyWrite) : om::kRead;
  auto file = platform::DosFile::Open("CONFIG.RA", mode);
  if (!file) file = platform::DosFile::Open((system_dir + "CONFIG.RA").view(), mode);
  if (!file) BoardError(program, (" ERROR: " + system_dir + "CONFIG.RA not found").view());
  if (!file->ReadExact(config.bytes.data(), config.bytes.size()))
    BoardError(program, (" ERROR: Cannot read " + system_dir + "CONFIG.RA").view());
  file->Close();
  // What follows concerns the screen and the paging of a call, so the maintenance run gets its
  // configuration unchanged.
  if (program == BoardProgram::Maintenance) return;

  TerminalFlags& flags = SharedTerminalFlags();
  // These settings can switch a flag on but not off, so one that was already set survives a zero
  // in CONFIG.RA. QuietMode is different: it is assigned either way, from the time at loading.
  if (config.Monochrome() != 0) flags.MonoMode = true;
  if (config.DirectVideo() != 0) flags.UseDirectVideo = true;
  if (config.SnowCheck() != 0) flags.UseSnowCheck = true;
  platform::TimeOfDay now = platform::GetClock().Now();
  flags.QuietMode = OutsidePagingHours(config.PagingStart(), config.PagingEnd(), now.hour, now.minute);
  Text dir = config.TextFileDir();
  if (RightPart(dir, 1) != "\\") {
    dir += '\\';
    config.SetTextFileDir(LeftPart(dir, 60));
  }
}

void LoadExitInfo(ExitInfo& exit_info) {
  DoorState& door = Door();
  auto file = platform::DosFile::Open("EXITINFO.BBS", om::kRead | om::kDenyAll);
  if (!file) {
    // Must come before BoardError, which reads it and does not return.
    door.ErrorExitCode = 1;
    BoardError(BoardProgram::Door, " ERROR: Could not open exitinfo.bbs");
  }
  if (!file->ReadExact(exit_info.bytes.data(), exit_info.bytes.size())) {
    door.ErrorExitCode = 1;
    BoardError(BoardProgram::Door, " ERROR: Could not read exitinfo.bbs");
  }
  file->Close();
  door.AnsiMode = (exit_info.User().Attribute() & 0x08) != 0;
  door.AvatarMode = (exit_info.User().Attribute2() & 0x02) != 0;
  // From here on the door counts in its own state; SaveExitInfo puts both numbers back into the
  // record.
  door.MinutesLeft = exit_info.TimeLimit();
  door.MinutesUsed = exit_info.User().Elapsed();
}

void SaveExitInfo(ExitInfo& exit_info) {
  DoorState& door = Door();
  platform::TimeOfDay now = platform::GetClock().Now();
  // Five characters are used, as in "07:05". No end mark is needed because the string_view carries
  // the length.
  char hhmm[6];
  hhmm[0] = static_cast<char>('0' + now.hour / 10);
  hhmm[1] = static_cast<char>('0' + now.hour % 10);
  hhmm[2] = ':';
  hhmm[3] = static_cast<char>('0' + now.minute / 10);
  hhmm[4] = static_cast<char>('0' + now.minute % 10);
  exit_info.SetCreationTime(std::string_view(hhmm, 5));
  // With KeepExitTimes set, the record's own time fields go to disk as they stand.
  if (!door.KeepExitTimes) {
    exit_info.SetTimeLimit(door.MinutesLeft);
    exit_info.User().SetElapsed(door.MinutesUsed);
  }
  auto file = platform::DosFile::Open("EXITINFO.BBS", om::kWrite | om::kDenyAll);
  if (!file || !file->Write(exit_info.bytes.data(), exit_info.bytes.size())) {
    door.ErrorExitCode = 1;
    BoardError(BoardProgram::Door, " ERROR: Problems writing exitinfo.bbs");
  }
  file->Close();
}

uint16_t FindLineNumber(const SystemConfig& config, std::string_view system_dir,
                        const ExitInfo& exit_info) {
  if (config.MultiLine() == 0) return 1;
  auto file = platform::DosFile::Open((Text(system_dir) + "USERON.BBS").view(),
                                      om::kRead | om::kDenyNone);
  if (!file) return 1;
  auto size = file->Size();
  if (!size) return 1;
  const Text wanted = UpperCase(exit_info.User().Name());
  // Stays 0 when nobody matches, and that 0 is returned. The loop does not stop at a match, so the
  // last of several records with the same name wins.
  uint16_t found = 0;
  UseronRecord record;
  uint64_t whole = *size / UseronRecord::kSize;
  for (uint64_t n = 1; n <= whole; ++n) {
    if (!file->ReadExact(record.bytes.data(), record.bytes.size())) return 1;
    if (UpperCase(record.Name()) == wanted) found = static_cast<uint16_t>(n);
  }
  // A cut last record is a read that fails, however much matched before.
  if (*size % UseronRecord::kSize != 0) return 1;
  return found;
}

}  // namespace vek
