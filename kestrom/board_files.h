// Finding the board and reading its files: RA, CONFIG.RA, EXITINFO.BBS and
// USERON.BBS. The errors end the program with the board's own messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "kestrom/board_records.h"

namespace vek {

enum class BoardProgram { Door, Maintenance };

// Where the board-file error lines go: the door's local console, or the
// maintenance run's standard output. The line comes without a line end.
using BoardErrorReporter = void (*)(std::string_view line);
void SetBoardErrorReporter(BoardErrorReporter reporter);
// Writes one board-file error line through the reporter in use.
void ReportBoardError(std::string_view line);

// The RA variable (ELEBBS when RA is not set) ending in its own separator
// (DirectoryWithSeparator); ends the program when neither is set.
Text LoadSystemDir(BoardProgram program);

// A directory ready to have a file name put after it: one that ends in "\"
// or "/" stays as it is, any other gets the separator it already uses ("/"
// on a Linux board, "\" on a DOS one, "\" after a bare drive such as "C:",
// "/" when it names none).
Text DirectoryWithSeparator(Text dir);

// LoadSystemDir, then CONFIG.RA into `config` (current directory first), in
// the layout its VersionID names.
// The door's form goes on to set the terminal flags, the quiet hours and the
// separator at the end of TextFileDir.
void LoadSystemConfig(BoardProgram program, SystemConfig& config, Text& system_dir);

// EXITINFO.BBS of the current directory, else of the system directory, in
// the board's layout; sets the caller's terminal mode and time counters in
// the door's state. A file of the other layout's size ends the program.
void LoadExitInfo(ExitInfo& exit_info, const SystemConfig& config, std::string_view system_dir);
// The same for the board the door library holds (DoorConfig, DoorSystemDir).
void LoadExitInfo(ExitInfo& exit_info);
// Writes EXITINFO.BBS back over its first record, where it was read.
void SaveExitInfo(ExitInfo& exit_info);

// Ends the program when USERS.BBS (`file_name`, `size` bytes) holds whole
// records of the other layout than CONFIG.RA's and not of its own. A size of
// neither is a cut last record, which the pass deals with.
void CheckUsersFileSize(BoardProgram program, std::string_view file_name, uint64_t size,
                        const SystemConfig& config);
// The same for any board file of fixed records: `own` bytes each in
// CONFIG.RA's layout, `other` in the other one.
void CheckLayoutFileSize(BoardProgram program, std::string_view file_name, uint64_t size,
                         const SystemConfig& config, std::size_t own, std::size_t other);

// The caller's line number from USERON.BBS in the board's directory.
uint16_t FindLineNumber(const SystemConfig& config, std::string_view system_dir,
                        const ExitInfo& exit_info);

// Whether a time of day lies outside the paging hours (the door's QuietMode).
bool OutsidePagingHours(std::string_view paging_start, std::string_view paging_end,
                        uint16_t hour, uint16_t minute);

}  // namespace vek
