// The PC font reader on any bytes, plain or gzip-compressed: a font it
// takes has the screen's 8 x 16 cells, every CP437 byte finds a glyph
// inside it, and every pixel of it can be read.
#include <cstdint>
#include <string>
#include <string_view>

#include "localterm/pc_font.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto font = PcFont::FromBytes(bytes, why);
  VEK_FUZZ_CHECK(font.has_value() == why.empty());
  if (!font) return 0;
  VEK_FUZZ_CHECK(font->Width() == 8 && font->Height() == 16);
  int lit = 0;
  for (int ch = 0; ch < 256; ++ch) {
    VEK_FUZZ_CHECK(font->GlyphOf(static_cast<uint8_t>(ch)) >= 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) lit += font->Pixel(static_cast<uint8_t>(ch), x, y) ? 1 : 0;
  }
  VEK_FUZZ_CHECK(lit <= 256 * 128);
  return 0;
}
