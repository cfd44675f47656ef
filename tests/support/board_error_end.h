// A board loader's error taken as a program takes it, for the board's
// tests: its lines said, then the end with the program's code; and the
// lines a door said on standard error, taken apart again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "platform/program_exit.h"

namespace vek::testing_support {

// Nothing without an error; with one, each of its lines into `said` and
// the end with `code` (vek_prg's 1 unless told).
inline void EndOnBoardError(const std::optional<BoardFileError>& error, std::vector<std::string>& said,
                            int code = 1) {
  if (!error) return;
  for (const std::string& line : BoardErrorLines(*error)) said.push_back(line);
  platform::ExitProgram(code);
}

// `text` (lines, each with its line end) into `said`, a line each.
inline void AddLines(std::vector<std::string>& said, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    said.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace vek::testing_support
