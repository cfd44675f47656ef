// The board's files as the door takes them: CONFIG.RA sets the terminal
// flags and the quiet hours, EXITINFO.BBS brings the call into DoorState and
// takes it back out at the end. The errors end the door with the board's
// messages: ErrorExitCode for CONFIG.RA, 1 for EXITINFO.BBS.
#pragma once

#include <optional>
#include <string_view>

#include "board/board_files.h"
#include "board/board_records.h"
#include "common/lenstr.h"

namespace vek {

// LoadSystemConfig as the door does it (no one else writes CONFIG.RA while
// the call lasts), then the terminal flags, the quiet hours and the
// separator at the end of TextFileDir.
void LoadDoorSystemConfig(SystemConfig& config, Text& system_dir);

// ReadExitInfo, then the caller's terminal mode and time counters into the
// door's state.
void LoadExitInfo(ExitInfo& exit_info, const SystemConfig& config, std::string_view system_dir);
// The same for the board the door library holds (DoorConfig, DoorSystemDir).
void LoadExitInfo(ExitInfo& exit_info);
// The time of the write and, unless the door keeps them, the time counters
// into the record, then WriteExitInfo; the error when it could not be
// written, for EndWithExitInfoError.
std::optional<BoardFileError> TrySaveExitInfo(ExitInfo& exit_info);
// The error said (on the local screen, standard error unless it is the
// line, the door's log) and the end with exit code 1. A file the board removed
// meanwhile is never created again: the board has ended the session, and
// the sysop is told what of the call did not reach it.
[[noreturn]] void EndWithExitInfoError(const BoardFileError& error);
// TrySaveExitInfo, and EndWithExitInfoError when it fails.
void SaveExitInfo(ExitInfo& exit_info);

// The door's one end on a board file's error: its lines for the sysop alone
// (ReportToSysop: the local screen, the door's log, standard error when
// headless; never the caller), then the end with `exit_code`.
[[noreturn]] void EndDoorOnBoardError(const BoardFileError& error, uint8_t exit_code);

}  // namespace vek
