// What the board's tests hear of board files' errors: a loader's error
// taken as a program takes it (its lines said, then the end with the
// program's code), and the lines a door said for the sysop on standard
// error, taken apart again; both in the one list, in the order said.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "common/lenstr.h"
#include "platform/charset.h"
#include "platform/program_exit.h"

namespace vek::testing_support {

// The lines heard so far; a test clears it at its start.
inline std::vector<std::string>& BoardErrorLinesHeard() {
  static std::vector<std::string> lines;
  return lines;
}

// `text` (lines, each with its line end) into `said`, a line each.
inline void AddLines(std::vector<std::string>& said, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    said.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// While on, what is written to standard error (where a headless door says
// its lines for the sysop) is heard instead.
inline void HearStderr(bool on) {
  platform::SetStderrSink(on ? +[](std::string_view text) { AddLines(BoardErrorLinesHeard(), text); } : nullptr);
}

// Nothing without an error; with one, each of its lines heard and the end
// with `code` (vek_prg's 1 unless told).
inline void EndOnBoardError(const std::optional<BoardFileError>& error, int code = 1) {
  if (!error) return;
  for (const std::string& line : BoardErrorLines(*error)) BoardErrorLinesHeard().push_back(line);
  platform::ExitProgram(code);
}

// LoadSystemDir's directory, or the end on its error.
inline Text SystemDirOrEnd() {
  Text dir;
  EndOnBoardError(LoadSystemDir(dir));
  return dir;
}

}  // namespace vek::testing_support
