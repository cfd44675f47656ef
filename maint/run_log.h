// VEK_PRG.LOG with its staging file VEK_PRG.TMP: created at start, the
// header with the window, a record for each user the pass acts on,
// then the totals and the staged records copied after them.
#pragma once

#include <string_view>

namespace vek {

void CreateLogFiles();
void WriteLogHeader();
void WriteLogRecord();
// A line of its own in the log (written at once, not staged).
void WriteLogNote(std::string_view line);
// At the end: the totals, then the staged records after them.
void FinishLog();

}  // namespace vek
