// The maintenance run's framed window, written straight into the text video
// memory cell by cell with an explicit colour for every text: adapter
// settings, attributes, positioned and centred writing, frames in five
// styles, a window that grows out of its centre, and the cursor shape.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vek {

struct ScreenSettings {
  uint16_t VideoSegment = 0xB800;  // B000h on a monochrome adapter
  bool SnowSafe = false;           // a plain colour adapter; never emulated here
  int32_t ExplodeDelay = 200;
  // The text cursor's shape as the BIOS keeps it: start and end scan line.
  uint8_t CursorStart = 6, CursorEnd = 7;
};

ScreenSettings& Screen();

// Colour VGA in text mode 3, or monochrome mode 7 with VEK_VIDEO=mono.
void ScreenStart();
// There is no mouse driver to reset on Linux.
void MouseReset();

uint8_t MakeAttr(uint8_t fg, uint8_t bg);
// Consecutive cells from (column, row); past column 80 the text goes on at
// column 1 of the next row. Nothing is written past the last cell.
void FastWrite(int column, int row, uint8_t attr, std::string_view text);
void WriteAt(int column, int row, uint8_t fg, uint8_t bg, std::string_view text);
void WriteCentred(int row, uint8_t fg, uint8_t bg, std::string_view text);
void ClearArea(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg);
void DrawFrame(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style);
void FillFrame(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style);

struct WindowRect {
  int left, top, right, bottom;
  bool operator==(const WindowRect&) const = default;
};
// The rectangles OpenWindow draws before its final one, smallest first.
std::vector<WindowRect> WindowFrames(int left, int top, int right, int bottom);
// The milliseconds of the pause after each growing frame.
uint32_t ExplodePauseMs();
void OpenWindow(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style);

void HideCursor();
void ShowCursor();

// The whole text screen in blanks of the attribute, written straight into
// video memory, the cursor home; nothing is sent anywhere.
void ClearVideoMemory(uint8_t attr = 0x07);

}  // namespace vek
