// CP437 shown on a UTF-8 terminal.
#include "platform/charset.h"

#include <gtest/gtest.h>

namespace vek::platform {
namespace {

// Checks both readings of CP437: whole text to UTF-8, where CR, LF and 7 pass unchanged, and
// single codes as screen glyphs, where 0 turns into a space.
TEST(Charset, BoxesAndTheSmallSquareBecomeTheirGlyphs) {
  EXPECT_EQ(Cp437TextToUtf8("\xFE ERROR"), "\u25A0 ERROR");
  EXPECT_EQ(Cp437TextToUtf8("\xDA\xC4\xBF"), "\u250C\u2500\u2510");
  EXPECT_EQ(Cp437TextToUtf8("a\r\n\x07"), "a\r\n\x07") << "control codes stay controls in text";
  EXPECT_EQ(Cp437Glyph(1), 0x263Au) << "on screen they are glyphs";
  EXPECT_EQ(Cp437Glyph(0xDB), 0x2588u);
  EXPECT_EQ(Cp437Glyph(0), 0x20u);
}

}  // namespace
}  // namespace vek::platform
