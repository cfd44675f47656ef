// The BIOS-style text console on the video memory: a current window, a
// cursor relative to it, a current attribute, teletype writing with CR, LF,
// BS, wrap and scroll, clears, and inserting and deleting rows, as a PC's
// console behaves. The local terminal and the door's status line draw
// through it.
#pragma once

#include <cstdint>

namespace vek::platform {

struct CrtWindow {
  int left = 1, top = 1, right = 80, bottom = 25;  // screen coordinates, inclusive
};

// Whole screen as the window, cursor at (1,1), attribute 7, text mode 3.
// The cells are left as they are.
void CrtReset();

CrtWindow CrtGetWindow();
// Sets the window and puts the cursor at its (1,1); reversed or off-screen
// corners leave window and cursor as they were.
void CrtSetWindow(int left, int top, int right, int bottom);

// The cursor, relative to the window's top-left corner.
int CrtWhereX();
int CrtWhereY();
// Outside the window the cursor stays where it is.
void CrtGotoXY(int column, int row);

uint8_t CrtTextAttr();
void CrtSetTextAttr(uint8_t attr);

// Teletype output of one byte at the cursor in the current attribute:
// CR to column 1, LF one row down (scrolling the window on its last row),
// BS one column left (not past column 1), every other byte as its glyph,
// wrapping at the window's right edge.
void CrtWrite(uint8_t ch);
void CrtClearWindow();         // current attribute, cursor to (1,1)
void CrtClearToEndOfLine();    // cursor unchanged
void CrtInsertRow();           // at the cursor's row, within the window
void CrtDeleteRow();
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
