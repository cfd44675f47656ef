// The CRT on the one video memory: window, cursor, attribute and teletype
// writing, kept here so that every writer sees the same state.
#include "platform/pc/crt.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/text_screen.h"

namespace vek::platform {

namespace crt_detail {
TextScreen& BindScreen() {
  g_state.screen = &VideoMemory();
  return *g_state.screen;
}
}  // namespace crt_detail

namespace {

using crt_detail::Screen;
constexpr int kStride = TextScreen::kColumns;
crt_detail::CrtState& g_crt = crt_detail::g_state;

// The cursor lives in the video memory's hardware cursor, so there is no
// second copy to keep in step on every write.
int& CursorColumn() { return Screen().cursor_column; }
int& CursorRow() { return Screen().cursor_row; }

uint16_t Blank() { return static_cast<uint16_t>(' ' | (g_crt.attr << 8)); }

// Fills columns [left, right] of one screen row with the blank cell, four
// cells a store.
void FillRow(int row, int left, int right, uint16_t cell) {
  uint16_t* at = Screen().Words().data() + (row - 1) * kStride + (left - 1);
  uint16_t* const end = at + (right - left + 1);
  const uint64_t four = cell * 0x0001000100010001ull;
  for (; end - at >= 4; at += 4) std::memcpy(at, &four, sizeof four);
  for (; at < end; ++at) *at = cell;
}

// Moves the window's rows [from, bottom] up by n (blank rows come in at the
// bottom), or down by n from `from` (the last rows are lost); n is at most
// the number of rows moved. A window as wide as the buffer goes up by the
// video memory's own scroll and down as one block.
void MoveRows(int from, int n, bool up) {
  const CrtWindow& w = g_crt.window;
  const int rows = w.bottom - from + 1;
  if (n > rows) n = rows;
  const int kept = rows - n;
  const size_t width = static_cast<size_t>(w.right - w.left + 1);
  if (width == static_cast<size_t>(kStride) && up) {
    Screen().ScrollRowsUp(from, w.bottom, n, Blank());
    return;
  }
  uint16_t* first = Screen().Words().data() + (from - 1) * kStride + (w.left - 1);
  if (kept > 0) {
    if (width == static_cast<size_t>(kStride)) {
      uint16_t* dst = up ? first : first + n * kStride;
      const uint16_t* src = up ? first + n * kStride : first;
      std::memmove(dst, src, static_cast<size_t>(kept) * kStride * sizeof(uint16_t));
    } else if (up) {
      for (int r = 0; r < kept; ++r)
        std::memmove(first + r * kStride, first + (r + n) * kStride, width * sizeof(uint16_t));
    } else {
      for (int r = kept - 1; r >= 0; --r)
        std::memmove(first + (r + n) * kStride, first + r * kStride, width * sizeof(uint16_t));
    }
  }
  const uint16_t blank = Blank();
  const int blank_from = up ? w.bottom - n + 1 : from;
  for (int r = blank_from; r < blank_from + n; ++r) FillRow(r, w.left, w.right, blank);
  Screen().Touch();
}

void LineFeed() {
  if (CursorRow() < g_crt.window.bottom)
    ++CursorRow();
  else
    MoveRows(g_crt.window.top, 1, true);
}

// Others may place the hardware cursor directly; one outside the window is
// brought back to the window's nearest cell before it is written at.
void KeepCursorInWindow() {
  const CrtWindow& w = g_crt.window;
  int& c = CursorColumn();
  int& r = CursorRow();
  if (c < w.left || c > w.right || r < w.top || r > w.bottom) {
    c = c < w.left ? w.left : (c > w.right ? w.right : c);
    r = r < w.top ? w.top : (r > w.bottom ? w.bottom : r);
  }
}

}  // namespace

void CrtReset() {
  g_crt = crt_detail::CrtState{};
  Screen().video_mode = 3;
  CursorColumn() = 1;
  CursorRow() = 1;
}

void CrtSetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > g_crt.screen_columns || bottom > TextScreen::kRows) return;
  if (left > right || top > bottom) return;
  g_crt.window = CrtWindow{left, top, right, bottom};
  CursorColumn() = left;
  CursorRow() = top;
}

void crt_detail::WriteSlow(uint8_t ch) {
  KeepCursorInWindow();
  switch (ch) {
    case 13:
      CursorColumn() = g_crt.window.left;
      break;
    case 10:
      LineFeed();
      break;
    case 8:
      if (CursorColumn() > g_crt.window.left) --CursorColumn();
      break;
    default: {
      TextScreen& screen = Screen();
      screen.Words()[(CursorRow() - 1) * kStride + (CursorColumn() - 1)] =
          static_cast<uint16_t>(ch | (g_crt.attr << 8));
      screen.Touch();
      if (++CursorColumn() > g_crt.window.right) {
        CursorColumn() = g_crt.window.left;
        LineFeed();
      }
      break;
    }
  }
}

void crt_detail::WriteGlyphsSlow(const uint8_t* glyphs, size_t n) {
  TextScreen& screen = Screen();
  const CrtWindow& w = g_crt.window;
  while (n > 0) {
    const int column = screen.cursor_column;
    const int row = screen.cursor_row;
    if (column >= w.left && column < w.right && row >= w.top && row <= w.bottom) {
      const size_t cells = std::min(n, static_cast<size_t>(w.right - column));
      uint16_t* cell = screen.Words().data() + (row - 1) * kStride + (column - 1);
      const uint16_t attr = static_cast<uint16_t>(g_crt.attr << 8);
      for (size_t i = 0; i < cells; ++i) cell[i] = static_cast<uint16_t>(glyphs[i] | attr);
      screen.cursor_column = column + static_cast<int>(cells);
      screen.Touch();
      glyphs += cells;
      n -= cells;
      if (n == 0) return;
    }
    // The window's last column wraps; a cursor placed outside the window is
    // brought back first.
    crt_detail::WriteSlow(*glyphs++);
    --n;
  }
}

void CrtClearWindow() {
  const CrtWindow& w = g_crt.window;
  const uint16_t blank = Blank();
  for (int r = w.top; r <= w.bottom; ++r) FillRow(r, w.left, w.right, blank);
  Screen().Touch();
  CursorColumn() = w.left;
  CursorRow() = w.top;
}

void CrtClearToEndOfLine() {
  KeepCursorInWindow();
  FillRow(CursorRow(), CursorColumn(), g_crt.window.right, Blank());
  Screen().Touch();
}

void CrtInsertRow() { CrtInsertRows(1); }
void CrtDeleteRow() { CrtDeleteRows(1); }
void CrtInsertRows(int n) {
  KeepCursorInWindow();
  if (n > 0) MoveRows(CursorRow(), n, false);
}
void CrtDeleteRows(int n) {
  KeepCursorInWindow();
  if (n > 0) MoveRows(CursorRow(), n, true);
}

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
  CursorColumn() = 1;
  CursorRow() = 1;
}

int CrtScreenColumns() { return g_crt.screen_columns; }

}  // namespace vek::platform
