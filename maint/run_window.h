// The run window on the text screen: its frame and texts, the dossier's
// last lines, the counts, the progress bar (or a silent run's marks), the
// pause key, the word that the run waits for the message base, and the end
// screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/system_version.h"

namespace vek {

inline constexpr char kMaintBanner[] = "- THE VEKMARK SYSTEM  v" VEK_SYSTEM_VERSION " -";
inline constexpr char kMaintNotice[] = "Ratio maintenance: every user is weighed, lowered or raised";

// The window, or in a silent run the banner line on standard output.
void DrawRunWindow();
// The column of the counts for a USERS.BBS of `records` records: 72 while
// the count has at most two digits, one to the left for each further one
// (the frame's right edge is column 74).
int CountColumn(uint64_t records);
// Writes the counts into the window: raised, lowered and, once there is
// one, left on line (nothing in a silent run).
void ShowCounts();
// Says that the run waits for the message base another program holds
// (`waiting`), or that the wait is over: on the window's last row, and on
// standard output when no terminal shows the window.
void SayWaitingForBase(bool waiting);

void AddDossierLine(std::string_view text);
// A dossier line already laid out: its text from column 1 of the 50
// (the first is always a blank), blanks to the end.
void AddDossierLaidOut(std::string_view line);
// The space bar pauses the run for `ms` (nothing in a silent run).
void PauseCheck(uint32_t ms);

// Whether the progress cell is due after record `record_number`, with the
// whole product compared (no 16-bit wrap on big user files).
bool ProgressCellDue(int32_t cell, int32_t step, int32_t record_number);
// The progress of a pass over `records` records: the empty bar drawn; a
// cell of it (or a mark) after each twentieth of the records; the marks'
// line ended with the pass, whole or cut short.
void StartProgress(uint64_t records);
void DrawProgress();
void EndProgress();

// After a whole pass: the end screen (not in a silent run).
void ShowEndScreen();

}  // namespace vek
