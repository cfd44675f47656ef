// The local screen as a picture: its 80 x 25 cells drawn 8 x 16 pixels
// each in the PC's sixteen colours with a PC console font, blinking cells
// in their on phase, and the picture as a PNG file's bytes. What vek_render
// --png writes, kept here so that tests draw with the same code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localterm/pc_font.h"
#include "platform/pc/text_screen.h"

namespace vek {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The VGA's colour of a PC colour number (0 black .. 15 white).
Rgb PcColour(uint8_t pc_colour);

struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // row by row from the top left
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// Every cell: the background of bits 4 to 6 of its attribute, the glyph's
// lit pixels in the foreground of bits 0 to 3 (bit 7, blink, draws the
// glyph as its on phase shows it).
ScreenPicture DrawScreen(const platform::TextScreen& screen, const PcFont& font);

// The picture as an 8-bit RGB PNG; the reason in `error` when libpng fails.
std::optional<std::string> PngBytes(const ScreenPicture& picture, std::string& error);

}  // namespace vek
