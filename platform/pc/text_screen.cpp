// The process's video memory.
#include "platform/pc/text_screen.h"

#include <cstring>

namespace vek::platform {

void TextScreen::ScrollRowsUp(int top, int bottom, int n, uint16_t blank) {
  const int rows = bottom - top + 1;
  if (n <= 0 || rows <= 0) return;
  if (n > rows) n = rows;
  const int kept = rows - n;
  const int outside = (top - 1) + (kRows - bottom);
  constexpr std::size_t kRowBytes = kColumns * sizeof(uint16_t);
  uint16_t* screen = Words().data();
  if (outside <= kept) {
    if (origin_ + static_cast<std::size_t>(n) * kColumns > static_cast<std::size_t>(kSpareRows) * kColumns) {
      std::memmove(store_.data(), screen, kCells * sizeof(uint16_t));
      origin_ = 0;
      screen = store_.data();
    }
    uint16_t* const before = screen;
    origin_ += static_cast<std::size_t>(n) * kColumns;
    screen = Words().data();
    // The start moved down n rows: the rows above `top` are put back from
    // where they were, the rows below `bottom` from n rows up.
    std::memmove(screen, before, static_cast<std::size_t>(top - 1) * kRowBytes);
    std::memmove(screen + bottom * kColumns, screen + (bottom - n) * kColumns,
                 static_cast<std::size_t>(kRows - bottom) * kRowBytes);
  } else {
    std::memmove(screen + (top - 1) * kColumns, screen + (top - 1 + n) * kColumns,
                 static_cast<std::size_t>(kept) * kRowBytes);
  }
  std::fill(screen + (bottom - n) * kColumns, screen + bottom * kColumns, blank);
  ++generation_;
}

TextScreen& VideoMemory() {
  static TextScreen screen;
  return screen;
}

}  // namespace vek::platform
