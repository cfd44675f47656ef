// VEK_PRG.LOG with its staging file VEK_PRG.TMP, and the end screen.
#pragma once

#include <string_view>

namespace vek {

// The log: created at start, header with the window, records during the
// pass, totals and the copy at the end.
void CreateLogFiles();
void WriteLogHeader();
void WriteLogRecord();
// A line of its own in the log (written at once, not staged).
void WriteLogNote(std::string_view line);
// The totals and the staged records into the log, then the end screen.
void RunReport();

}  // namespace vek
