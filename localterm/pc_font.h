// A PC console font (PSF 1 or 2, as Debian's console font packages ship
// them, gzip-compressed or not): the glyph the local screen shows for each
// CP437 byte, found through the font's Unicode table where it has one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class PcFont {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the pixel at (x, y) of the glyph for `cp437` is lit.
  bool Pixel(uint8_t cp437, int x, int y) const;
  // The glyph number a CP437 byte is drawn with.
  int GlyphOf(uint8_t cp437) const { return by_cp437_[cp437]; }

  // The font from a file's bytes; the reason in `error` when it is none.
  static std::optional<PcFont> FromBytes(std::string_view bytes, std::string& error);

 private:
  int width_ = 8, height_ = 16, row_bytes_ = 1, glyphs_ = 0;
  std::vector<uint8_t> bitmaps_;
  int by_cp437_[256] = {};
};

// The console font Debian's console-data package ships in the PC's own
// character set and 8 x 16 cells.
inline constexpr char kDefaultPcFont[] = "/usr/share/consolefonts/default8x16.psf.gz";

}  // namespace vek
