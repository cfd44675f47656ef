// Drawing the screen's cells, and the picture as a PNG.
#include "localterm/screen_picture.h"

#include "platform/image/png_image.h"

namespace vek {

Rgb PcColour(uint8_t c) {
  // The VGA palette of text mode: 0xAA for a colour's bit, 0x55 more for
  // bright ones, brown's green halved.
  static const Rgb kPalette[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                                   {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                                   {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                   {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  // The mask keeps the index inside the table for any byte.
  return kPalette[c & 15];
}

ScreenPicture DrawScreen(const platform::TextScreen& screen, const PcFont& font) {
  using platform::TextScreen;
  ScreenPicture p;
  p.width = TextScreen::kColumns * font.Width();
  p.height = TextScreen::kRows * font.Height();
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const uint8_t ch = screen.Char(column, row), attr = screen.Attr(column, row);
      // Attribute 0x1E gives foreground 14 (yellow) on background 1 (blue). The mask of 7 leaves
      // the blink bit out of the background, so 0x9E draws the same.
      const Rgb fg = PcColour(attr & 15), bg = PcColour((attr >> 4) & 7);
      for (int y = 0; y < font.Height(); ++y) {
        // Cells count from 1 and pixels from 0: with 8 x 16 glyphs and 80 columns, the cell at row
        // 2, column 3 starts at pixel 16 * 640 + 16. The pointer stays valid because the vector is
        // sized once, before the loops.
        Rgb* line = &p.pixels[static_cast<std::size_t>((row - 1) * font.Height() + y) * static_cast<std::size_t>(p.width) +
                              static_cast<std::size_t>((column - 1) * font.Width())];
        for (int x = 0; x < font.Width(); ++x) line[x] = font.Pixel(ch, x, y) ? fg : bg;
      }
    }
  }
  return p;
}

std::optional<std::string> PngBytes(const ScreenPicture& picture, std::string& error) {
  // The cast below hands the vector over as packed red, green and blue bytes; padding in Rgb would
  // shift every pixel after the first.
  static_assert(sizeof(Rgb) == 3, "a pixel is its three bytes");
  return platform::PngOfRgb(picture.width, picture.height, reinterpret_cast<const uint8_t*>(picture.pixels.data()),
                            error);
}

}  // namespace vek
