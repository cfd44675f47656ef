// The BIOS-style console on the one video memory: window, cursor, attribute
// and teletype writing, kept here so that every writer sees the same state.
#include "platform/crt_console.h"

#include <cstring>

#include "platform/text_screen.h"

namespace vek::platform {
namespace {

constexpr int kStride = TextScreen::kColumns;

// The console's state. The cursor is kept in screen coordinates, which is
// what the cell writes need; WhereX/WhereY translate.
struct CrtState {
  CrtWindow window;
  int column = 1;  // screen column of the cursor
  int row = 1;     // screen row of the cursor
  uint8_t attr = 0x07;
  int screen_columns = 80;
};

CrtState g_crt;

TextScreen& Screen() {
  static TextScreen& screen = VideoMemory();
  return screen;
}

uint16_t Blank() { return static_cast<uint16_t>(' ' | (g_crt.attr << 8)); }

void SyncHardwareCursor() {
  TextScreen& screen = Screen();
  screen.cursor_column = g_crt.column;
  screen.cursor_row = g_crt.row;
}

// Fills columns [left, right] of one screen row with the blank cell.
void FillRow(int row, int left, int right, uint16_t cell) {
  uint16_t* line = Screen().Words().data() + (row - 1) * kStride;
  for (int c = left; c <= right; ++c) line[c - 1] = cell;
}

// Moves the window's rows [from, bottom] up by one (a blank row comes in at
// the bottom), or down by one from `from` (the last row is lost).
void ScrollUpFrom(int from) {
  const CrtWindow& w = g_crt.window;
  uint16_t* cells = Screen().Words().data();
  const size_t width = static_cast<size_t>(w.right - w.left + 1);
  for (int r = from; r < w.bottom; ++r)
    std::memmove(cells + (r - 1) * kStride + (w.left - 1), cells + r * kStride + (w.left - 1),
                 width * sizeof(uint16_t));
  FillRow(w.bottom, w.left, w.right, Blank());
  Screen().Touch();
}

void ScrollDownFrom(int from) {
  const CrtWindow& w = g_crt.window;
  uint16_t* cells = Screen().Words().data();
  const size_t width = static_cast<size_t>(w.right - w.left + 1);
  for (int r = w.bottom; r > from; --r)
    std::memmove(cells + (r - 1) * kStride + (w.left - 1), cells + (r - 2) * kStride + (w.left - 1),
                 width * sizeof(uint16_t));
  FillRow(from, w.left, w.right, Blank());
  Screen().Touch();
}

void LineFeed() {
  if (g_crt.row < g_crt.window.bottom)
    ++g_crt.row;
  else
    ScrollUpFrom(g_crt.window.top);
}

}  // namespace

void CrtReset() {
  g_crt = CrtState{};
  Screen().video_mode = 3;
  SyncHardwareCursor();
}

CrtWindow CrtGetWindow() { return g_crt.window; }

void CrtSetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > g_crt.screen_columns || bottom > TextScreen::kRows) return;
  if (left > right || top > bottom) return;
  g_crt.window = CrtWindow{left, top, right, bottom};
  g_crt.column = left;
  g_crt.row = top;
  SyncHardwareCursor();
}

int CrtWhereX() { return g_crt.column - g_crt.window.left + 1; }
int CrtWhereY() { return g_crt.row - g_crt.window.top + 1; }

void CrtGotoXY(int column, int row) {
  const CrtWindow& w = g_crt.window;
  if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  g_crt.column = w.left + column - 1;
  g_crt.row = w.top + row - 1;
  SyncHardwareCursor();
}

uint8_t CrtTextAttr() { return g_crt.attr; }
void CrtSetTextAttr(uint8_t attr) { g_crt.attr = attr; }

void CrtWrite(uint8_t ch) {
  switch (ch) {
    case 13:
      g_crt.column = g_crt.window.left;
      break;
    case 10:
      LineFeed();
      break;
    case 8:
      if (g_crt.column > g_crt.window.left) --g_crt.column;
      break;
    default: {
      TextScreen& screen = Screen();
      screen.Words()[(g_crt.row - 1) * kStride + (g_crt.column - 1)] =
          static_cast<uint16_t>(ch | (g_crt.attr << 8));
      screen.Touch();
      if (++g_crt.column > g_crt.window.right) {
        g_crt.column = g_crt.window.left;
        LineFeed();
      }
      break;
    }
  }
  SyncHardwareCursor();
}

void CrtClearWindow() {
  const CrtWindow& w = g_crt.window;
  const uint16_t blank = Blank();
  for (int r = w.top; r <= w.bottom; ++r) FillRow(r, w.left, w.right, blank);
  Screen().Touch();
  g_crt.column = w.left;
  g_crt.row = w.top;
  SyncHardwareCursor();
}

void CrtClearToEndOfLine() {
  FillRow(g_crt.row, g_crt.column, g_crt.window.right, Blank());
  Screen().Touch();
}

void CrtInsertRow() { ScrollDownFrom(g_crt.row); }
void CrtDeleteRow() { ScrollUpFrom(g_crt.row); }

void CrtClearRect(int left, int top, int right, int bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > TextScreen::kColumns) right = TextScreen::kColumns;
  if (bottom > TextScreen::kRows) bottom = TextScreen::kRows;
  if (right < left || bottom < top) return;
  const uint16_t blank = Blank();
  for (int r = top; r <= bottom; ++r) FillRow(r, left, right, blank);
  Screen().Touch();
}

void CrtSetTextMode(int mode) {
  if (mode < 0 || mode > 3) return;
  TextScreen& screen = Screen();
  screen.video_mode = static_cast<uint8_t>(mode);
  screen.Clear(0x07);
  g_crt.screen_columns = mode <= 1 ? 40 : 80;
  g_crt.window = CrtWindow{1, 1, g_crt.screen_columns, TextScreen::kRows};
  g_crt.column = 1;
  g_crt.row = 1;
  SyncHardwareCursor();
}

int CrtScreenColumns() { return g_crt.screen_columns; }

}  // namespace vek::platform
