// Drawing the screen's cells and writing the PNG with libpng.
#include "localterm/screen_picture.h"

#include <png.h>

namespace vek {

Rgb PcColour(uint8_t c) {
  // The VGA palette of text mode: 0xAA for a colour's bit, 0x55 more for
  // bright ones, brown's green halved.
  static const Rgb kPalette[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                                   {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                                   {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                   {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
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
      const Rgb fg = PcColour(attr & 15), bg = PcColour((attr >> 4) & 7);
      for (int y = 0; y < font.Height(); ++y) {
        Rgb* line = &p.pixels[static_cast<std::size_t>((row - 1) * font.Height() + y) * static_cast<std::size_t>(p.width) +
                              static_cast<std::size_t>((column - 1) * font.Width())];
        for (int x = 0; x < font.Width(); ++x) line[x] = font.Pixel(ch, x, y) ? fg : bg;
      }
    }
  }
  return p;
}

namespace {

void Append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void NoFlush(png_structp) {}

}  // namespace

std::optional<std::string> PngBytes(const ScreenPicture& picture, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return std::nullopt;
  }
  std::string out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  // libpng reports its errors by a long jump back here; nothing that
  // needs a destructor is made after this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng failed to write the picture";
    return std::nullopt;
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  static_assert(sizeof(Rgb) == 3, "a pixel is its three bytes");
  for (int y = 0; y < picture.height; ++y)
    rows[static_cast<std::size_t>(y)] =
        reinterpret_cast<png_bytep>(const_cast<Rgb*>(&picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)]));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace vek
