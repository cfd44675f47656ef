// The door's side of the board's files.
#include "kestrom/door_board.h"

#include <optional>
#include <string>

#include "board/board_files.h"
#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace vek {
namespace {

// An EXITINFO.BBS error: the door's ErrorExitCode becomes 1 first.
[[noreturn]] void ExitInfoError(const BoardFileError& error) {
  Door().ErrorExitCode = 1;
  EndWithBoardError(error.line, Door().ErrorExitCode, error.next_step);
}

}  // namespace

void LoadDoorSystemConfig(SystemConfig& config, Text& system_dir) {
  LoadSystemConfig(config, system_dir, platform::open_mode::kDenyWrite);
  TerminalFlags& flags = SharedTerminalFlags();
  // These flags are only ever raised here: a zero in the record leaves a flag that was set earlier
  // as it was, while QuietMode below is overwritten either way.
  if (config.Monochrome() != 0) flags.MonoMode = true;
  if (config.DirectVideo() != 0) flags.UseDirectVideo = true;
  if (config.SnowCheck() != 0) flags.UseSnowCheck = true;
  platform::Clock& clock = platform::GetClock();
  platform::TimeOfDay now = clock.Now();
  const int weekday = clock.Today().day_of_week;
  flags.QuietMode =
      OutsidePagingHours(config.PagingStart(weekday), config.PagingEnd(weekday), now.hour, now.minute);
  // An empty text directory is the root of the drive, as it always was.
  const Text dir = config.TextFileDir();
  const Text joined = dir.empty() ? Text("\\") : DirectoryWithSeparator(dir);
  // A changed length is the sign that a separator was added, so a directory that already ends in
  // one is not stored again. The empty one grows from 0 to 1 and is stored as the root; LeftPart
  // keeps the result within 60 characters.
  if (joined.size() != dir.size()) config.SetTextFileDir(LeftPart(joined, 60));
}

void LoadExitInfo(ExitInfo& exit_info) { LoadExitInfo(exit_info, DoorConfig(), DoorSystemDir().view()); }

void LoadExitInfo(ExitInfo& exit_info, const SystemConfig& config, std::string_view system_dir) {
  // ExitInfoError does not return, so the door's state below is filled only from a record that was
  // read without error.
  if (std::optional<BoardFileError> error = ReadExitInfo(exit_info, config, system_dir)) ExitInfoError(*error);
  DoorState& door = Door();
  door.AnsiMode = (exit_info.User().Attribute() & 0x08) != 0;
  door.AvatarMode = (exit_info.User().Attribute2() & 0x02) != 0;
  door.MinutesLeft = exit_info.TimeLimit();
  door.MinutesUsed = exit_info.User().Elapsed();
}

void SaveExitInfo(ExitInfo& exit_info) {
  const DoorState& door = Door();
  platform::TimeOfDay now = platform::GetClock().Now();
  // Hour and minute take two digits each, so 9:05 becomes 09:05. The length 5 is passed along, so
  // no terminator is needed.
  char hhmm[6];
  hhmm[0] = static_cast<char>('0' + now.hour / 10);
  hhmm[1] = static_cast<char>('0' + now.hour % 10);
  hhmm[2] = ':';
  hhmm[3] = static_cast<char>('0' + now.minute / 10);
  hhmm[4] = static_cast<char>('0' + now.minute % 10);
  exit_info.SetCreationTime(std::string_view(hhmm, 5));
  // With KeepExitTimes set the record goes out with the time counters it already held; its
  // creation time is still renewed.
  if (!door.KeepExitTimes) {
    exit_info.SetTimeLimit(door.MinutesLeft);
    exit_info.User().SetElapsed(door.MinutesUsed);
  }
  if (std::optional<std::string> error = WriteExitInfo(exit_info)) ExitInfoError({*error, {}});
}

}  // namespace vek
