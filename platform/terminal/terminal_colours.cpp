// PC attributes to terminal colours and attributes.
#include "platform/terminal/terminal_colours.h"

namespace vek::platform {

uint8_t TerminalColourOfPc(uint8_t pc_colour) {
  // The PC counts blue, green, red as bits 0, 1, 2; ANSI counts red, green,
  // blue.
  static constexpr uint8_t kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<uint8_t>(kBase[pc_colour & 7] + (pc_colour & 8));
}

namespace {

// A look in the chosen depth from a foreground of 0..15 and a background of
// 0..7 (terminal numbers).
CellLook InDepth(uint8_t fg, uint8_t bg, ColourDepth depth) {
  CellLook look;
  look.bg = bg;
  look.fg = fg;
  if (depth == ColourDepth::Sixteen) return look;
  look.bold = fg >= 8;
  look.fg = static_cast<uint8_t>(fg & 7);
  if (depth == ColourDepth::None) {
    // Dark text on a light background reads as reverse video.
    look.reverse = bg != 0 && look.fg == 0;
    look.fg = 7;
    look.bg = 0;
  }
  return look;
}

// The monochrome adapter draws only grey on black, black on grey, nothing,
// and underline; bit 3 makes the foreground bright.
CellLook Monochrome(uint8_t attr, ColourDepth depth) {
  uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
  bool bright = (attr & 8) != 0;
  CellLook look;
  if (bg == 7 && fg == 0) {
    look = InDepth(0, 7, depth);  // reverse
  } else if (fg == 0 && bg == 0) {
    look = InDepth(0, 0, depth);  // invisible
  } else {
    look = InDepth(bright ? 15 : 7, 0, depth);
    look.underline = fg == 1;
  }
  return look;
}

}  // namespace

CellLook LookOfAttribute(uint8_t attr, VideoAdapter adapter, ColourDepth depth) {
  CellLook look = adapter == VideoAdapter::Monochrome
                      ? Monochrome(attr, depth)
                      : InDepth(TerminalColourOfPc(attr & 15), TerminalColourOfPc((attr >> 4) & 7), depth);
  look.blink = (attr & 0x80) != 0;
  return look;
}

char AsciiStandIn(uint8_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<char>(ch);
  if (ch == 0) return ' ';
  if (ch >= 0xB0 && ch <= 0xB2) return '#';  // shades
  if (ch >= 0xDB && ch <= 0xDF) return '#';  // blocks
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  if (ch >= 0xB4 && ch <= 0xDA) return '+';  // corners and crossings
  if (ch == 0xFE) return '#';
  if (ch == 0xFF) return ' ';
  return '?';
}

}  // namespace vek::platform
