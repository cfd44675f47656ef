// Direct video on the platform's text screen.
#include "window/direct_video.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

// Character codes of the PC set. FrameStyle fills the fields by position, so their order must not
// change. One horizontal serves top and bottom, one vertical both sides.
struct FrameChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// 0 is a frame of blanks, 1 single lines, 2 double lines, 3 double sides with single top and
// bottom, 4 the reverse. Any other number is itself the character to draw with: 219 gives a frame
// of solid blocks.
FrameChars FrameStyle(uint8_t style) {
  switch (style) {
    case 0: return {32, 32, 32, 32, 32, 32};
    case 1: return {218, 191, 192, 217, 196, 179};
    case 2: return {201, 187, 200, 188, 205, 186};
    case 3: return {214, 183, 211, 189, 196, 186};
    case 4: return {213, 184, 212, 190, 205, 179};
    default: return {style, style, style, style, style, style};
  }
}

// CursorStart and CursorEnd are plain numbers until this runs, so call it after each change to
// them.
void ApplyCursorShape() {
  ScreenSettings& s = Screen();
  // Start line above end line is the BIOS way of switching the cursor off.
  platform::VideoMemory().cursor_visible = s.CursorStart <= s.CursorEnd;
}

}  // namespace

// One shared object, built on first use; the reference lets callers change it in place.
ScreenSettings& Screen() {
  static ScreenSettings settings;
  return settings;
}

// Run this before ShowCursor, which picks the cursor lines by the VideoSegment set here. Without
// VEK_VIDEO=mono the screen is colour.
void ScreenStart() {
  ScreenSettings& s = Screen();
  platform::TextScreen& video = platform::VideoMemory();
  if (platform::GetEnv("VEK_VIDEO") == "mono") {
    video.adapter = platform::VideoAdapter::Monochrome;
    video.video_mode = 7;
  } else {
    video.adapter = platform::VideoAdapter::ColourVga;
    video.video_mode = 3;
  }
  s.VideoSegment = video.video_mode == 7 ? 0xB000 : 0xB800;
  // Mode 7 never snows, and the emulated colour adapter is a VGA.
  s.SnowSafe = false;
  s.ExplodeDelay = 200;
}

void MouseReset() {}

// Background in the high four bits, foreground in the low: 7 on 1 gives 0x17. A foreground above
// 15 would spill into the background bits.
uint8_t MakeAttr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>((bg << 4) | fg); }

// Columns and rows count from 1. Text is not cut at the right edge but runs on into the next row:
// four characters at column 79 of row 1 put the last two at the start of row 2. Callers that must
// stay in their row limit the length themselves.
void FastWrite(int column, int row, uint8_t attr, std::string_view text) {
  if (text.empty()) return;
  platform::TextScreen& video = platform::VideoMemory();
  uint16_t* words = video.Words().data();
  long cell = static_cast<long>(row - 1) * platform::TextScreen::kColumns + (column - 1);
  // Clip once to the cells that exist, so the copy itself has no branch.
  long first = 0, last = static_cast<long>(text.size());
  // At cell -3 the first three characters are skipped. At the other end, five characters at cell
  // 1998 of 2000 leave last at 2. Text wholly outside leaves first at or above last, and the loop
  // does not run.
  if (cell < 0) first = -cell;
  if (cell + last > platform::TextScreen::kCells) last = platform::TextScreen::kCells - cell;
  // A screen word holds the attribute above the character: 0x17 and 'A' make 0x1741. The text is
  // read as unsigned below, since a negative char would set attribute bits for codes above 127.
  const uint16_t high = static_cast<uint16_t>(attr << 8);
  const auto* chars = reinterpret_cast<const unsigned char*>(text.data());
  for (long i = first; i < last; ++i) words[cell + i] = static_cast<uint16_t>(chars[i] | high);
  video.Touch();
}

// The limit of 80 counts characters, not the room left in the row.
void WriteAt(int column, int row, uint8_t fg, uint8_t bg, std::string_view text) {
  FastWrite(column, row, MakeAttr(fg, bg), text.substr(0, std::min<std::size_t>(text.size(), 80)));
}

void WriteCentred(int row, uint8_t fg, uint8_t bg, std::string_view text) {
  // Ten characters start at column 35 and end at 44; eleven start at 35 as well, as the half is
  // rounded down.
  Text t = LeftPart(text, 80);
  FastWrite(40 - static_cast<int>(t.size() / 2), row, MakeAttr(fg, bg), t);
}

void ClearArea(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg) {
  // Both edges are included, and the right one is held to 80 so that the blanks do not run into
  // the next row: 70 to 90 gives 11.
  const int width = std::min(right, 80) - left + 1;
  if (width <= 0) return;
  Text blanks = RepeatChar(' ', width);
  for (int row = top; row <= bottom; ++row) FastWrite(left, row, MakeAttr(fg, bg), blanks);
}

// The corners lie on the given coordinates, and the cells inside are left as they were.
void DrawFrame(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style) {
  const FrameChars f = FrameStyle(style);
  const uint8_t attr = MakeAttr(fg, bg);
  // Takes a reference because the view points at the character itself; a parameter by value would
  // be gone before FastWrite reads it.
  auto one = [](const uint8_t& c) { return std::string_view(reinterpret_cast<const char*>(&c), 1); };
  const Text run = RepeatChar(static_cast<char>(f.horizontal), right - left - 1);
  FastWrite(left, top, attr, one(f.top_left));
  FastWrite(left + 1, top, attr, run);
  FastWrite(right, top, attr, one(f.top_right));
  for (int row = top + 1; row <= bottom - 1; ++row) {
    FastWrite(left, row, attr, one(f.vertical));
    FastWrite(right, row, attr, one(f.vertical));
  }
  FastWrite(left, bottom, attr, one(f.bottom_left));
  FastWrite(left + 1, bottom, attr, run);
  FastWrite(right, bottom, attr, one(f.bottom_right));
}

// Only the inside is cleared, so the border stays. A frame two columns wide has no inside, and
// ClearArea returns at once.
void FillFrame(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style) {
  DrawFrame(left, top, right, bottom, fg, bg, style);
  ClearArea(left + 1, top + 1, right - 1, bottom - 1, fg, bg);
}

// Lists the growing rectangles of an opening window. For 31,10 to 50,15 they start at 39,11 to
// 42,14 and end at 32,10 to 49,15: eight frames, without the full size. Only a window of at most 4
// by 4 has its full size listed, as the single frame.
std::vector<WindowRect> WindowFrames(int left, int top, int right, int bottom) {
  const int step = 2 * (bottom - top + 1) > (right - left + 1) ? 2 : 1;
  int l = left + (right - left) / 2 - 1, r = l + 3;
  int t = top + (bottom - top) / 2 - 1, b = t + 3;
  // The starting square is four cells each way; a narrower or lower window would be overdrawn, so
  // it takes its full extent in that direction from the start.
  if (right - left < 3) {
    l = left;
    r = right;
  }
  if (bottom - top < 3) {
    t = top;
    b = bottom;
  }
  std::vector<WindowRect> frames;
  do {
    frames.push_back({l, t, r, b});
    // Each edge stops at its limit instead of stepping past it: with left 1, l 2 and step 2 the
    // result is 1. The loop can end only because every edge lands exactly on its limit.
    l = left + step > l ? left : l - step;
    if (t > top) --t;
    r = r + step > right ? right : r + step;
    if (b + 1 <= bottom) ++b;
  } while (!(l == left && t == top && r == right && b == bottom));
  return frames;
}

// 200 gives 5 ms a frame: the run window takes about a sixth of a second.
uint32_t ExplodePauseMs() {
  // A negative delay becomes 0; cast unsigned, it would be an enormous wait. Delays below 40 give
  // no pause.
  return static_cast<uint32_t>(std::max<int32_t>(0, Screen().ExplodeDelay) / 40);
}

void OpenWindow(int left, int top, int right, int bottom, uint8_t fg, uint8_t bg, uint8_t style) {
  for (const WindowRect& f : WindowFrames(left, top, right, bottom)) {
    FillFrame(f.left, f.top, f.right, f.bottom, fg, bg, style);
    platform::GetClock().WaitMs(ExplodePauseMs());
  }
  // Needed because the list normally stops one step short of the full window.
  FillFrame(left, top, right, bottom, fg, bg, style);
}

void HideCursor() {
  // Start 14 above end 0 is what ApplyCursorShape takes as hidden.
  Screen().CursorStart = 14;
  Screen().CursorEnd = 0;
  ApplyCursorShape();
}

void ShowCursor() {
  ScreenSettings& s = Screen();
  // Monochrome text has taller character cells than the old colour modes, so its underline cursor
  // sits on lower lines.
  if (s.VideoSegment == 0xB000) {
    s.CursorStart = 12;
    s.CursorEnd = 13;
  } else {
    s.CursorStart = 6;
    s.CursorEnd = 7;
  }
  ApplyCursorShape();
}

void ClearVideoMemory(uint8_t attr) {
  platform::TextScreen& video = platform::VideoMemory();
  // The cursor goes home to 1,1, but its visibility is left as it was.
  video.Clear(attr);
  video.cursor_column = 1;
  video.cursor_row = 1;
}

}  // namespace vek
