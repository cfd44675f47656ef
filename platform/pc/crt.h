// The CRT: the BIOS-style text output on the video memory, a current
// window, a cursor relative to it, a current attribute, teletype writing
// with CR, LF, BS, wrap and scroll, clears, and inserting and deleting rows,
// as a PC's screen behaves under its BIOS. The local terminal and the door's
// status line draw through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/text_screen.h"

namespace vek::platform {

struct CrtWindow {
  int left = 1, top = 1, right = 80, bottom = 25;  // screen coordinates, inclusive
};

// The CRT's state, visible here only so that the per-byte calls below
// can be inlined; everything else goes through the functions. The cursor is
// the video memory's hardware cursor, in screen coordinates, as the BIOS
// keeps it.
namespace crt_detail {
struct CrtState {
  CrtWindow window;
  uint8_t attr = 0x07;
  int screen_columns = 80;
  TextScreen* screen = nullptr;  // VideoMemory(), bound on first use
};
inline CrtState g_state;
TextScreen& BindScreen();
void WriteSlow(uint8_t ch);
void WriteGlyphsSlow(const uint8_t* glyphs, size_t n);
inline TextScreen& Screen() {
  TextScreen* screen = g_state.screen;
  return screen ? *screen : BindScreen();
}
}  // namespace crt_detail

// Whole screen as the window, cursor at (1,1), attribute 7, text mode 3.
// The cells are left as they are.
void CrtReset();

inline CrtWindow CrtGetWindow() { return crt_detail::g_state.window; }
// Sets the window and puts the cursor at its (1,1); reversed or off-screen
// corners leave window and cursor as they were.
void CrtSetWindow(int left, int top, int right, int bottom);

// The cursor, relative to the window's top-left corner.
inline int CrtWhereX() {
  return crt_detail::Screen().cursor_column - crt_detail::g_state.window.left + 1;
}
inline int CrtWhereY() {
  return crt_detail::Screen().cursor_row - crt_detail::g_state.window.top + 1;
}
// Outside the window the cursor stays where it is.
inline void CrtGotoXY(int column, int row) {
  const CrtWindow& w = crt_detail::g_state.window;
  if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  TextScreen& screen = crt_detail::Screen();
  screen.cursor_column = w.left + column - 1;
  screen.cursor_row = w.top + row - 1;
}

inline uint8_t CrtTextAttr() { return crt_detail::g_state.attr; }
inline void CrtSetTextAttr(uint8_t attr) { crt_detail::g_state.attr = attr; }

// Teletype output of one byte at the cursor in the current attribute:
// CR to column 1, LF one row down (scrolling the window on its last row),
// BS one column left (not past column 1), every other byte as its glyph,
// wrapping at the window's right edge. A glyph that needs no wrap is
// written here; the rest goes out of line.
inline void CrtWrite(uint8_t ch) {
  crt_detail::CrtState& s = crt_detail::g_state;
  TextScreen* screen = s.screen;
  if (screen && ch != 13 && ch != 10 && ch != 8) {
    const int column = screen->cursor_column;
    const int row = screen->cursor_row;
    if (column >= s.window.left && column < s.window.right && row >= s.window.top &&
        row <= s.window.bottom) {
      screen->Words()[(row - 1) * TextScreen::kColumns + (column - 1)] =
          static_cast<uint16_t>(ch | (s.attr << 8));
      screen->cursor_column = column + 1;
      screen->Touch();
      return;
    }
  }
  crt_detail::WriteSlow(ch);
}
// CrtWrite for each of n glyphs (bytes that are neither CR, LF nor BS), a
// row's worth of cells at a time: what a screen mostly receives is runs of
// text. A run that ends before the window's last column is written here.
inline void CrtWriteGlyphs(const uint8_t* glyphs, size_t n) {
  crt_detail::CrtState& s = crt_detail::g_state;
  TextScreen* screen = s.screen;
  if (screen) {
    const int column = screen->cursor_column;
    const int row = screen->cursor_row;
    if (column >= s.window.left && static_cast<std::ptrdiff_t>(n) < s.window.right - column && row >= s.window.top &&
        row <= s.window.bottom) {
      uint16_t* cell = screen->Words().data() + (row - 1) * TextScreen::kColumns + (column - 1);
      const uint16_t attr = static_cast<uint16_t>(s.attr << 8);
      for (size_t i = 0; i < n; ++i) cell[i] = static_cast<uint16_t>(glyphs[i] | attr);
      screen->cursor_column = column + static_cast<int>(n);
      screen->Touch();
      return;
    }
  }
  crt_detail::WriteGlyphsSlow(glyphs, n);
}
void CrtClearWindow();         // current attribute, cursor to (1,1)
void CrtClearToEndOfLine();    // cursor unchanged
void CrtInsertRow();           // at the cursor's row, within the window
void CrtDeleteRow();
// n rows at once, as n single inserts or deletes would leave them.
void CrtInsertRows(int n);
void CrtDeleteRows(int n);
// Every cell of the rectangle (screen coordinates) becomes a space in the
// current attribute; an empty or reversed rectangle clears nothing, and the
// rectangle is cut to the screen. Window and cursor are unchanged.
void CrtClearRect(int left, int top, int right, int bottom);
// Text modes 0..3: clears the screen, the whole screen becomes the window.
// Modes 0 and 1 are 40 columns wide (the left half of the buffer); other
// values change nothing.
void CrtSetTextMode(int mode);
// Columns of the current text mode: 80, or 40 in modes 0 and 1.
int CrtScreenColumns();

}  // namespace vek::platform
