// A PC console font (PSF 1 or 2, as Debian's console font packages ship
// them, gzip-compressed or not): the glyph the local screen shows for each
// CP437 byte, found through the font's Unicode table where it has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_order.h"

namespace vek {

// The head of a PSF 1 font: its magic, the mode bits (512 glyphs; a
// Unicode table follows the glyphs) and the bytes of a glyph, one a row.
struct Psf1HeaderTable {
  std::size_t Size;
  FieldAt Magic, Mode, CharSize;
};
inline constexpr Psf1HeaderTable kPsf1Header = {.Size = 4, .Magic = {0, 2}, .Mode = {2, 1}, .CharSize = {3, 1}};
inline constexpr uint32_t kPsf1Magic = 0x0436;

// The head of a PSF 2 font: HeaderSize is where the glyphs start, Flags
// bit 0 says a Unicode table (in UTF-8) follows them, Length is the
// number of glyphs and CharSize the bytes of each.
struct Psf2HeaderTable {
  std::size_t Size;
  FieldAt Magic, Version, HeaderSize, Flags, Length, CharSize, Height, Width;
};
inline constexpr Psf2HeaderTable kPsf2Header = {.Size = 32,
                                                .Magic = {0, 4},
                                                .Version = {4, 4},
                                                .HeaderSize = {8, 4},
                                                .Flags = {12, 4},
                                                .Length = {16, 4},
                                                .CharSize = {20, 4},
                                                .Height = {24, 4},
                                                .Width = {28, 4}};
inline constexpr uint32_t kPsf2Magic = 0x864AB572;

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
