// How a PC text attribute looks on a terminal: the PC's 16 foreground and 8
// background colours (blink in bit 7) in the terminal's colour numbers, with
// bold standing in for bright where the terminal has only 8 colours, and the
// monochrome adapter's underline, bright and reverse.
#pragma once

#include <cstdint>

#include "platform/pc/text_screen.h"

namespace vek::platform {

enum class ColourDepth : uint8_t {
  None,     // no colours: bold, underline and reverse only
  Eight,    // ANSI 0..7; bright foregrounds as bold
  Sixteen,  // ANSI 0..15; bright foregrounds as colours 8..15
};

struct CellLook {
  uint8_t fg = 7;  // terminal colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue...)
  uint8_t bg = 0;  // 0..7
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;  // only with ColourDepth::None
};

// The terminal colour number of a PC colour (0 black, 1 blue, 2 green, 3
// cyan, 4 red, 5 magenta, 6 brown, 7 light grey; 8..15 their bright forms).
uint8_t TerminalColourOfPc(uint8_t pc_colour);

CellLook LookOfAttribute(uint8_t attr, VideoAdapter adapter, ColourDepth depth);

// A stand-in for a CP437 byte on a terminal that is not UTF-8: ASCII as it
// is, lines and corners as - | +, shades and blocks as #, the rest as ?.
char AsciiStandIn(uint8_t ch);

}  // namespace vek::platform
