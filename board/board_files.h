// Finding the board and reading its files: RA, CONFIG.RA, EXITINFO.BBS and
// USERON.BBS, for whichever program reads them. Nothing here ends the
// program: a loader gives its error back in the board's own words, and the
// program says them where its errors go and ends with its own code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_records.h"
#include "common/lenstr.h"
#include "platform/dos/dos_file.h"

namespace vek {

// A board file's error, given back by the loader that met it: the error
// line's text (without the board's mark), with `why` a second error line
// that says what is wrong with the file, and what the sysop does about it;
// `why` and `next_step` may be empty.
struct BoardFileError {
  std::string line = {};
  std::string why = {};
  std::string next_step = {};
};
// The lines the error is said in: each error line with the board's mark
// first, then the next step as a line of its own when there is one.
std::vector<std::string> BoardErrorLines(const BoardFileError& error);
// The same lines as one text, each but the last followed by a line end.
std::string BoardErrorText(const BoardFileError& error);

// The RA variable (ELEBBS when RA is not set) ending in its own separator
// (DirectoryWithSeparator) into `dir`; the error when neither is set.
[[nodiscard]] std::optional<BoardFileError> LoadSystemDir(Text& dir);
// The same, empty when neither is set.
Text SystemDirFromEnvironment();

// A directory ready to have a file name put after it: one that ends in "\"
// or "/" stays as it is, any other gets the separator it already uses ("/"
// on a Linux board, "\" on a DOS one, "\" after a bare drive such as "C:",
// "/" when it names none).
Text DirectoryWithSeparator(Text dir);

// LoadSystemDir, then CONFIG.RA into `config` (current directory first), in
// the layout its VersionID names. `share` is the sharing mode it is opened
// with: the door keeps others from writing it while the call lasts. The
// error when there is no system directory or CONFIG.RA cannot be read.
[[nodiscard]] std::optional<BoardFileError> LoadSystemConfig(SystemConfig& config, Text& system_dir,
                                                             uint8_t share = platform::open_mode::kCompat);

// EXITINFO.BBS of the current directory, else of the system directory, in
// the board's layout. The error when it cannot be opened or read or is of
// the other layout's size, nothing read then.
[[nodiscard]] std::optional<BoardFileError> ReadExitInfo(ExitInfo& exit_info, const SystemConfig& config,
                                                         std::string_view system_dir);
// The caller's speed from the EXITINFO.BBS ReadExitInfo would read (the
// first word in both layouts), before CONFIG.RA is read; none when the file
// cannot be opened or is shorter. Nothing is reported.
std::optional<uint16_t> ReadExitInfoSpeed(std::string_view system_dir);
// Writes EXITINFO.BBS back over its first record, where it was read; the
// error line's text when that fails.
std::optional<std::string> WriteExitInfo(const ExitInfo& exit_info);

// The error when USERS.BBS (`file_name`, `size` bytes) holds whole records
// of the other layout than CONFIG.RA's and not of its own. A size of
// neither is a cut last record, which the pass deals with.
[[nodiscard]] std::optional<BoardFileError> CheckUsersFileSize(std::string_view file_name, uint64_t size,
                                                               const SystemConfig& config);
// The same for any board file of fixed records: `own` bytes each in
// CONFIG.RA's layout, `other` in the other one.
[[nodiscard]] std::optional<BoardFileError> CheckLayoutFileSize(std::string_view file_name, uint64_t size,
                                                                const SystemConfig& config, std::size_t own,
                                                                std::size_t other);

// The caller's line number from USERON.BBS in the board's directory.
uint16_t FindLineNumber(const SystemConfig& config, std::string_view system_dir,
                        const ExitInfo& exit_info);

// The names of the users on line now: every record of USERON.BBS in the
// board's directory (67-byte records on a 1.x board, 214-byte ones on a 2.x
// board) that holds a name, upper-cased as FindLineNumber compares them; a
// line nobody is on has an empty name. None when the file is missing or
// empty; a cut last record is no line.
std::vector<Text> UsersOnLine(const SystemConfig& config, std::string_view system_dir);

// USERON.BBS asked again and again, as a run asks before every change: the
// name is found once (finding it without regard to case scans the
// directory), and each ask is one stat (at most one per millisecond of the
// clock), the file read again only when its size, time or file changed, so
// that a caller who logs on meanwhile is still seen. A file not there at
// the first ask is looked for as USERON.BBS, the board's own spelling.
class OnLineWatch {
 public:
  OnLineWatch(const SystemConfig& config, std::string_view system_dir);
  // UsersOnLine as the file is now.
  const std::vector<Text>& Names();

 private:
  BoardLayout layout_;
  std::string host_path_;
  std::optional<platform::FileStamp> stamp_;
  bool read_ = false;
  uint64_t looked_ms_ = 0;
  std::vector<Text> names_;
};

// Whether a time of day lies outside the paging hours (the door's QuietMode).
bool OutsidePagingHours(std::string_view paging_start, std::string_view paging_end,
                        uint16_t hour, uint16_t minute);

}  // namespace vek
