// The caller's download account: the figures, the eight report lines, the
// verdict with the immediate raise, and the Enter prompt.
#pragma once

#include <cstdint>

#include "common/lenstr.h"
#include "board/board_records.h"
#include "rules/control_file.h"
#include "rules/door_account.h"
#include "rules/ratio_account.h"

namespace vek {

// The door's colour strings (raw ANSI sequences, or empty).
struct DoorColours {
  Text FrameColour, TitleColour, TextColour, HiddenColour, ValueColour;
};

// The figures, in signed 32 bits with wrap-around.
struct ReportFigures {
  int32_t UploadsK = 0, DownloadsK = 0, FreeDownloadK = 0;
  int32_t DistanceK = 0;  // the distance between DownloadsK and FreeDownloadK
  bool WithinFreeDownload = false;
};

ReportFigures WorkOutFigures(const ControlFile& ctl, int32_t uploads_k, int32_t downloads_k);

// Blanks in front of a figure for a width of 5: by its value, or by the
// length of its text.
Text JustifyByValue(int32_t value);
Text JustifyByLength(std::string_view text);

// The report and the verdict of the call, on the door's records and the
// library.
void ShowReport(const DoorColours& colours, const DoorAccount& account);
void GiveVerdict(const ControlFile& ctl, const DoorColours& colours, const DoorAccount& account);
void AskForEnter();

}  // namespace vek
