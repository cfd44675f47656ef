// The door's side of the board's files.
#include "kestrom/door_board.h"

#include <optional>
#include <string>

#include "board/board_files.h"
#include "common/text_helpers.h"
#include "kestrom/door_log.h"
#include "kestrom/door_state.h"
#include "kestrom/sysop_report.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

// The caller's level as the board handed it over.
uint16_t g_level_read = 0;

// EXITINFO.BBS gone when the door writes it back: a board that logs the
// caller off at the hang-up (EleBBS on SIGHUP) writes USERS.BBS from its own
// copy and removes the file without waiting for the door.
std::string RemovedExitInfoText(const ExitInfo& exit_info) {
  // The level now in the record, set against the one LoadExitInfo kept, tells whether this call
  // changed it.
  const uint16_t now = exit_info.User().Security();
  std::string text = platform::ShownHostPath(exit_info.FileName.view()) +
                     " is no longer there: the board ended the session first and removed it, so nothing of this call"
                     " reached the board";
  // A level going from 10 to 20 reads as "raised", one going from 20 to 10 as "set"; equal levels
  // take the else branch.
  if (now != g_level_read)
    text += ", the level " + std::string(now > g_level_read ? "raised" : "set") + " in this call (from " +
            std::to_string(g_level_read) + " to " + std::to_string(now) + ") among it; the next vek_prg run gives " +
            (now > g_level_read ? "it if the ratio still holds" : "the level its rules give");
  else
    text += "; the caller's level was not changed in this call";
  return text + ". The file is not created again";
}

}  // namespace

void LoadDoorSystemConfig(SystemConfig& config, Text& system_dir) {
  // Ends the program on failure, so everything below works on a configuration that was read.
  if (std::optional<BoardFileError> error = LoadSystemConfig(config, system_dir, platform::open_mode::kDenyWrite))
    EndDoorOnBoardError(*error, Door().ErrorExitCode);
  TerminalFlags& flags = SharedTerminalFlags();
  // These three flags are only ever switched on here: a zero in the configuration leaves a flag as
  // it already stood.
  if (config.Monochrome() != 0) flags.MonoMode = true;
  if (config.DirectVideo() != 0) flags.UseDirectVideo = true;
  if (config.SnowCheck() != 0) flags.UseSnowCheck = true;
  platform::Clock& clock = platform::GetClock();
  platform::TimeOfDay now = clock.Now();
  const int weekday = clock.Today().day_of_week;
  // Worked out once, from today's paging hours and the time of this call; unlike the flags above,
  // it is overwritten either way.
  flags.QuietMode =
      OutsidePagingHours(config.PagingStart(weekday), config.PagingEnd(weekday), now.hour, now.minute);
  // An empty text directory is the root of the drive, as it always was.
  const Text dir = config.TextFileDir();
  const Text joined = dir.empty() ? Text("\\") : DirectoryWithSeparator(dir);
  // A changed length means something was added, so a directory that already ends in a separator is
  // not written back. An empty one goes from length 0 to 1 and is stored as the root.
  if (joined.size() != dir.size()) config.SetTextFileDir(LeftPart(joined, 60));
}

void LoadExitInfo(ExitInfo& exit_info) { LoadExitInfo(exit_info, DoorConfig(), DoorSystemDir().view()); }

void LoadExitInfo(ExitInfo& exit_info, const SystemConfig& config, std::string_view system_dir) {
  if (std::optional<BoardFileError> error = ReadExitInfo(exit_info, config, system_dir)) EndWithExitInfoError(*error);
  // Kept before the door can change the level; RemovedExitInfoText needs it as the starting point.
  g_level_read = exit_info.User().Security();
  DoorState& door = Door();
  door.AnsiMode = (exit_info.User().Attribute() & 0x08) != 0;
  door.AvatarMode = (exit_info.User().Attribute2() & 0x02) != 0;
  // From here the minutes are counted in DoorState, and the record keeps the old values until
  // TrySaveExitInfo copies them back.
  door.MinutesLeft = exit_info.TimeLimit();
  door.MinutesUsed = exit_info.User().Elapsed();
}

std::optional<BoardFileError> TrySaveExitInfo(ExitInfo& exit_info) {
  const DoorState& door = Door();
  platform::TimeOfDay now = platform::GetClock().Now();
  // Five characters are used and no terminator is written, so the length is passed along; 9:05
  // becomes "09:05".
  char hhmm[6];
  hhmm[0] = static_cast<char>('0' + now.hour / 10);
  hhmm[1] = static_cast<char>('0' + now.hour % 10);
  hhmm[2] = ':';
  hhmm[3] = static_cast<char>('0' + now.minute / 10);
  hhmm[4] = static_cast<char>('0' + now.minute % 10);
  exit_info.SetCreationTime(std::string_view(hhmm, 5));
  // With KeepExitTimes set, the record goes back with the time fields it already holds, whatever
  // the door has counted.
  if (!door.KeepExitTimes) {
    exit_info.SetTimeLimit(door.MinutesLeft);
    exit_info.User().SetElapsed(door.MinutesUsed);
  }
  if (std::optional<std::string> error = WriteExitInfo(exit_info)) {
    // A file still present means an ordinary write error; only a missing one gets the explanation
    // that the board removed it.
    if (platform::FileExists(exit_info.FileName.view())) return BoardFileError{.line = *error};
    return BoardFileError{.line = *error, .next_step = RemovedExitInfoText(exit_info)};
  }
  // Only reached after a successful write; it also keeps the log's exit hook from reporting the
  // file as not written.
  NoteExitInfoWritten(platform::ShownHostPath(exit_info.FileName.view()));
  return std::nullopt;
}

// The door's ErrorExitCode becomes 1 first.
void EndWithExitInfoError(const BoardFileError& error) {
  Door().ErrorExitCode = 1;
  EndDoorOnBoardError(error, Door().ErrorExitCode);
}

// Returns only when the record was written, as EndWithExitInfoError does not come back.
void SaveExitInfo(ExitInfo& exit_info) {
  if (std::optional<BoardFileError> error = TrySaveExitInfo(exit_info)) EndWithExitInfoError(*error);
}

void EndDoorOnBoardError(const BoardFileError& error, uint8_t exit_code) {
  // The lines must go out first, because ExitProgram does not return.
  for (const std::string& line : BoardErrorLines(error)) ReportToSysop(line);
  platform::ExitProgram(exit_code);
}

}  // namespace vek
