// PC console fonts (PSF 1 and 2, their Unicode tables, gzip, what is no
// font), the screen drawn in the PC's colours with blinking cells in their
// on phase, the PNG read back, and vek_render --png on corpus files: the
// picture's size, cells' colours and glyphs against the screen the
// interpreter made of the same file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/pc_font.h"
#include "localterm/screen_picture.h"
#include "localterm/screen_render.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "tests/localterm/local_screen_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using platform::TextScreen;

// A glyph whose row y is the byte y * 16 + n, different for every glyph n
// of 256 and every row.
uint8_t Row(int glyph, int y) { return static_cast<uint8_t>(glyph * 7 + y * 31 + 1); }

std::string Glyphs(int count) {
  std::string b;
  for (int g = 0; g < count; ++g)
    for (int y = 0; y < 16; ++y) b += static_cast<char>(Row(g, y));
  return b;
}

void Put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>(v >> 8);
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
}

// PSF 1 in reverse order: glyph g stands for CP437 byte 255 - g (its
// Unicode character), and a sequence after 0xFFFE names nothing alone.
std::string Psf1Reversed() {
  std::string b = "\x36\x04\x02\x10";
  b += Glyphs(256);
  for (int g = 0; g < 256; ++g) {
    Put16(b, static_cast<uint16_t>(platform::Cp437Glyph(static_cast<uint8_t>(255 - g))));
    Put16(b, 0xFFFE);
    Put16(b, 0x0041);  // "A" only as part of a sequence: no glyph of its own
    Put16(b, 0xFFFF);
  }
  return b;
}

std::string Psf2(bool table) {
  std::string b;
  Put32(b, 0x864AB572u);
  Put32(b, 0);
  Put32(b, 32);
  Put32(b, table ? 1 : 0);
  Put32(b, 256);
  Put32(b, 16);
  Put32(b, 16);
  Put32(b, 8);
  b += Glyphs(256);
  if (table) {
    // Glyph g names the character of CP437 byte (g + 1) % 256, in UTF-8.
    for (int g = 0; g < 256; ++g) {
      std::string utf8;
      platform::AppendUtf8(utf8, platform::Cp437Glyph(static_cast<uint8_t>((g + 1) % 256)));
      b += utf8;
      b += '\xFF';
    }
  }
  return b;
}

std::string Gzip(const std::string& bytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(bytes.size() + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool Lit(uint8_t row, int x) { return (row >> (7 - x) & 1) != 0; }

TEST(PcFont, GlyphsByTheUnicodeTableOrInTheirOwnPlace) {
  const struct {
    const char* what;
    std::string bytes;
    int (*glyph_of)(int cp437);
  } cases[] = {
      {"PSF 1, reversed by its table", Psf1Reversed(), [](int c) { return 255 - c; }},
      {"PSF 1 gzip-compressed", Gzip(Psf1Reversed()), [](int c) { return 255 - c; }},
      {"PSF 2 with a UTF-8 table", Psf2(true), [](int c) { return (c + 255) % 256; }},
      {"PSF 2 without a table: the PC's order", Psf2(false), [](int c) { return c; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto font = PcFont::FromBytes(c.bytes, why);
    ASSERT_TRUE(font) << why;
    EXPECT_EQ(font->Width(), 8);
    EXPECT_EQ(font->Height(), 16);
    // (0 is drawn as the blank of 32, which a table cannot tell apart.)
    for (int ch : {0x41, 0xC4, 0xDB, 0x01, 0xFF, 0x20}) {
      EXPECT_EQ(font->GlyphOf(static_cast<uint8_t>(ch)), c.glyph_of(ch)) << ch;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(font->Pixel(static_cast<uint8_t>(ch), x, y), Lit(Row(c.glyph_of(ch), y), x)) << ch << " " << x << "," << y;
    }
  }
}

TEST(PcFont, WhatIsNoFontIsSaidSo) {
  std::string psf1_8x8 = std::string("\x36\x04\x00\x08", 4) + std::string(256 * 8, '\0');
  std::string psf1_short = std::string("\x36\x04\x00\x10", 4) + std::string(100 * 16, '\0');
  std::string psf2_12 = Psf2(false);
  psf2_12[28] = 12;  // 12 pixels wide, and a glyph size that no longer adds up
  const struct {
    const char* what;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"a text", "hello, world", "not a PSF console font"},
      {"nothing", "", "not a PSF console font"},
      {"8 x 8 glyphs", psf1_8x8, "glyphs of 8 x 8"},
      {"100 glyphs", psf1_short, "fewer than the 256 glyphs"},
      {"a PSF 2 header that does not add up", psf2_12, "does not add up"},
      {"a gzip file cut short", Gzip(Psf1Reversed()).substr(0, 200), "not a whole gzip file"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(PcFont::FromBytes(c.bytes, why)) << c.what;
    EXPECT_NE(why.find(c.said), std::string::npos) << c.what << ": " << why;
  }
}

// The heads' tables against the offsets of the PSF format as the console
// font tools write it (the fixtures above put their fields there too), and
// each field read from bytes put at its offset by hand.
TEST(PcFont, HeaderTablesReadTheRawOffsets) {
  const struct {
    const char* name;
    FieldAt field;
    std::size_t at, width;
  } fields[] = {
      {"PSF 1 magic", kPsf1Header.Magic, 0, 2},         {"PSF 1 mode", kPsf1Header.Mode, 2, 1},
      {"PSF 1 glyph bytes", kPsf1Header.CharSize, 3, 1}, {"PSF 2 magic", kPsf2Header.Magic, 0, 4},
      {"PSF 2 version", kPsf2Header.Version, 4, 4},     {"PSF 2 header size", kPsf2Header.HeaderSize, 8, 4},
      {"PSF 2 flags", kPsf2Header.Flags, 12, 4},        {"PSF 2 glyphs", kPsf2Header.Length, 16, 4},
      {"PSF 2 glyph bytes", kPsf2Header.CharSize, 20, 4}, {"PSF 2 height", kPsf2Header.Height, 24, 4},
      {"PSF 2 width", kPsf2Header.Width, 28, 4},
  };
  std::array<uint8_t, 32> raw{};
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(0x11 * (i % 15) + i / 15);
  for (const auto& f : fields) {
    EXPECT_EQ(f.field.at, f.at) << f.name;
    EXPECT_EQ(f.field.width, f.width) << f.name;
    uint32_t by_hand = 0;
    for (std::size_t i = 0; i < f.width; ++i) by_hand |= uint32_t{raw[f.at + i]} << (8 * i);
    EXPECT_EQ(LoadNumber(raw.data(), f.field), by_hand) << f.name;
  }
  EXPECT_EQ(kPsf1Header.Size, 4u);
  EXPECT_EQ(kPsf2Header.Size, 32u);
  const uint8_t psf1[] = {0x36, 0x04}, psf2[] = {0x72, 0xB5, 0x4A, 0x86};
  EXPECT_EQ(LoadNumber(psf1, kPsf1Header.Magic), kPsf1Magic);
  EXPECT_EQ(LoadNumber(psf2, kPsf2Header.Magic), kPsf2Magic);
}

// A PNG's pixels, read back with libpng.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Png ReadPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return png;
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return {};
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

TEST(ScreenPicture, CellsInTheirColoursAndBlinkingOnesInTheOnPhase) {
  std::string why;
  const auto font = PcFont::FromBytes(Psf2(false), why);
  ASSERT_TRUE(font) << why;
  TextScreen screen;
  screen.Clear(0x07);
  screen.SetCell(1, 1, 'A', 0x1E);         // yellow on blue
  screen.SetCell(80, 25, 0xDB, 0xCA);      // blinking light green on red
  screen.SetCell(40, 12, 0xB1, 0xF0);      // blinking black on light grey
  const ScreenPicture picture = DrawScreen(screen, *font);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  const struct {
    int column, row;
    uint8_t ch;
    Rgb fg, bg;
  } cells[] = {{1, 1, 'A', PcColour(14), PcColour(1)},
               {80, 25, 0xDB, PcColour(10), PcColour(4)},
               {40, 12, 0xB1, PcColour(0), PcColour(7)},
               {2, 1, ' ', PcColour(7), PcColour(0)}};
  for (const auto& c : cells)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(picture.At((c.column - 1) * 8 + x, (c.row - 1) * 16 + y), Lit(Row(c.ch, y), x) ? c.fg : c.bg)
            << c.column << "," << c.row << " pixel " << x << "," << y;
  EXPECT_EQ(PcColour(6), (Rgb{0xAA, 0x55, 0x00})) << "brown, not dark yellow";

  const auto png = PngBytes(picture, why);
  ASSERT_TRUE(png) << why;
  const Png back = ReadPng(*png);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(back.At(x, y), picture.At(x, y)) << x << "," << y;
}

using testing_support::ReadFile;

class RenderPng : public testing_support::LocalScreenFixture<platform::SilentSpeaker> {
 protected:
  void SetUp() override {
    if (!fs::is_directory(VEK_CORPUS_DIR)) GTEST_SKIP() << "no display-file corpus at " << VEK_CORPUS_DIR;
    std::string why;
    const std::string bytes = ReadFile(kDefaultPcFont);
    ASSERT_FALSE(bytes.empty()) << kDefaultPcFont << " is missing: scripts/install-deps installs console-data";
    font_ = PcFont::FromBytes(bytes, why);
    ASSERT_TRUE(font_) << why;
    dir_ = testing_support::MakeTempDir("vek-png");
    LocalScreenFixture::SetUp();
  }
  void TearDown() override {
    LocalScreenFixture::TearDown();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // The screen the interpreter makes of a file, as vek_render feeds it.
  TextScreen Interpret(const std::string& bytes) {
    // A fresh screen for each file, as vek_render starts with.
    platform::CrtReset();
    platform::VideoMemory().Clear(0x07);
    StartLocalTerminal();
    FeedDisplayFile(bytes);
    return platform::VideoMemory();
  }
  Png Render(const std::string& file) {
    const fs::path out = dir_ / (file + ".png");
    const std::string cmd = testing_support::Quote(VEK_RENDER) + " --png " + testing_support::Quote(out.string()) + " " +
                            testing_support::Quote(std::string(VEK_CORPUS_DIR) + "/" + file);
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return ReadPng(ReadFile(out));
  }
  // Every pixel of a cell against its glyph in the font and the colours of
  // its attribute.
  void ExpectCell(const Png& png, const TextScreen& screen, int column, int row) {
    const uint8_t ch = screen.Char(column, row), attr = screen.Attr(column, row);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(png.At((column - 1) * 8 + x, (row - 1) * 16 + y),
                  font_->Pixel(ch, x, y) ? PcColour(attr & 15) : PcColour((attr >> 4) & 7))
            << "cell " << column << "," << row << " (char " << int(ch) << ", attribute " << int(attr) << ") pixel "
            << x << "," << y;
  }
  std::optional<PcFont> font_;
  fs::path dir_;
};

TEST_F(RenderPng, CorpusFilesAsTheInterpreterDrewThem) {
  for (const char* file : {"parrot2.avt", "GRMAIN.AVT", "LD-AF1.ANS", "Members01.ans", "blink.ans"}) {
    SCOPED_TRACE(file);
    const Png png = Render(file);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 400);
    const TextScreen screen = Interpret(ReadFile(fs::path(VEK_CORPUS_DIR) / file));
    // The first cell drawn in two colours, a blinking one where there is
    // one, and the corners.
    int two = 0, blinking = 0;
    for (int i = 0; i < TextScreen::kCells; ++i) {
      const int column = i % 80 + 1, row = i / 80 + 1;
      const uint8_t attr = screen.Attr(column, row);
      const bool inked = (attr & 15) != ((attr >> 4) & 7) && screen.Char(column, row) > ' ';
      if (!two && inked) two = i + 1;
      if (!blinking && (attr & 0x80) && inked) blinking = i + 1;
    }
    ASSERT_NE(two, 0) << "a cell with a glyph in two colours";
    for (int cell : {two, blinking, 1, TextScreen::kCells}) {
      if (cell) ExpectCell(png, screen, (cell - 1) % 80 + 1, (cell - 1) / 80 + 1);
    }
    if (std::string(file) == "blink.ans") {
      EXPECT_NE(blinking, 0) << "blink.ans has blinking cells";
    }
  }
}

TEST_F(RenderPng, AScreenImageIsDrawnAsItIs) {
  // Cells no display file would leave where they are: ESC, a form feed
  // and a Ctrl-Z are characters here, and the last cell is written.
  std::string image;
  for (int i = 0; i < TextScreen::kCells; ++i) {
    image += static_cast<char>(i % 256);
    image += static_cast<char>((i * 37) % 256);
  }
  for (const std::size_t bytes : {image.size(), std::size_t{160 * 3 + 1}}) {
    SCOPED_TRACE(bytes);
    const fs::path bin = dir_ / "SCREEN.BIN", out = dir_ / "screen.png";
    testing_support::WriteFile(bin, image.substr(0, bytes));
    const std::string cmd = testing_support::Quote(VEK_RENDER) + " --png " + testing_support::Quote(out.string()) + " " +
                            testing_support::Quote(bin.string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Png png = ReadPng(ReadFile(out));
    ASSERT_EQ(png.width, 640);
    TextScreen expected;
    expected.Clear(0x07);
    for (std::size_t i = 0; i < bytes / 2; ++i)
      expected.SetCell(static_cast<int>(i % 80) + 1, static_cast<int>(i / 80) + 1, static_cast<uint8_t>(image[2 * i]),
                       static_cast<uint8_t>(image[2 * i + 1]));
    for (const auto& [column, row] : {std::pair{1, 1}, {28, 1}, {27, 1}, {13, 1}, {80, 3}, {1, 4}, {80, 25}, {40, 13}})
      ExpectCell(png, expected, column, row);
  }
}

TEST_F(RenderPng, WhatCannotBeDoneIsSaid) {
  const std::string render = testing_support::Quote(VEK_RENDER);
  const std::string art = testing_support::Quote(std::string(VEK_CORPUS_DIR) + "/test1.ans");
  const fs::path out = dir_ / "x.png";
  const std::string notfont = (dir_ / "notfont").string();
  testing_support::WriteFile(notfont, "plain text");
  const struct {
    std::string args;
    int code;
  } cases[] = {
      {"--png " + out.string() + " --font " + notfont + " " + art, 1},
      {"--png " + out.string() + " --font " + (dir_ / "nofont").string() + " " + art, 1},
      {"--png " + (dir_ / "no" / "dir.png").string() + " " + art, 1},
      {"--png " + out.string() + " --text " + art, 2},
  };
  for (const auto& c : cases) {
    const int status = std::system((render + " " + c.args + " 2>/dev/null").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.args;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

}  // namespace
}  // namespace vek
