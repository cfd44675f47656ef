// The sysop's terminal without a terminal: key decoding fed as the terminal
// would report keys, PC attributes as terminal colours, the screen as text
// and its dump.
#include "platform/terminal/sysop_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/clock_wait_hook.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/pc/text_screen.h"
#include "tests/support/temp_dir.h"

namespace vek::platform {
namespace {

// One input from the terminal at a moment: a character, a named key, a
// Meta character, or only time passing.
struct Input {
  // The kind says how to read value: a code point for Char and Meta, a NamedKey cast to a number
  // for Named, and nothing for Tick, where T() leaves it 0.
  enum Kind { Char, Named, Meta, Tick } kind;
  uint32_t value;
  uint64_t at_ms;
};
// The time defaults to 0, so rows without times feed all their keys at one moment and no held ESC
// can run out between them.
Input C(uint32_t cp, uint64_t at = 0) { return {Input::Char, cp, at}; }
Input N(NamedKey key, uint64_t at = 0) { return {Input::Named, static_cast<uint32_t>(key), at}; }
Input M(uint32_t cp, uint64_t at = 0) { return {Input::Meta, cp, at}; }
Input T(uint64_t at) { return {Input::Tick, 0, at}; }

// Runs one decoder over the whole list, because a held ESC is state that the next input settles.
// The queue is emptied after each input, so bytes come out in the order they were released. An ESC
// still held at the end leaves no byte, which is what the "held back" row expects.
std::vector<int> Decode(const std::vector<Input>& inputs) {
  PcKeyDecoder decoder;
  std::vector<int> out;
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::Char: decoder.FeedChar(in.value, in.at_ms); break;
      case Input::Named: decoder.FeedNamed(static_cast<NamedKey>(in.value), in.at_ms); break;
      case Input::Meta: decoder.FeedMeta(in.value, in.at_ms); break;
      case Input::Tick: decoder.Tick(in.at_ms); break;
    }
    while (decoder.HasByte()) out.push_back(decoder.TakeByte());
  }
  return out;
}

// Extended keys arrive as two bytes, 0 and then a code, so F1 is {0, 59}. The timed rows fix how
// long an ESC is held: fed at 100, it is still withheld at 149 and comes out as 27 at 150, which
// makes the delay 50 ms. A letter or digit inside that time merges with it into an Alt pair. Any
// other key in the table, such as '.' or Up, releases the 27 first and then adds its own bytes.
TEST(PcKeyDecoder, TranslatesTerminalKeysToThePcStream) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<int> bytes;
  } cases[] = {
      {"plain letter", {C('a')}, {'a'}},
      {"enter as CR", {C(13)}, {13}},
      {"enter reported by name", {N(NamedKey::Enter)}, {13}},
      {"DEL from the backspace key is BS", {C(0x7F)}, {8}},
      {"backspace by name", {N(NamedKey::Backspace)}, {8}},
      {"F1", {N(NamedKey::F1)}, {0, 59}},
      {"F2", {N(NamedKey::F2)}, {0, 60}},
      {"F10", {N(NamedKey::F10)}, {0, 68}},
      {"F11 and F12", {N(NamedKey::F11), N(NamedKey::F12)}, {0, 133, 0, 134}},
      {"Shift-F1", {N(NamedKey::ShiftF1)}, {0, 84}},
      {"arrows", {N(NamedKey::Up), N(NamedKey::Down), N(NamedKey::Left), N(NamedKey::Right)},
       {0, 72, 0, 80, 0, 75, 0, 77}},
      {"editing keys",
       {N(NamedKey::Home), N(NamedKey::End), N(NamedKey::PageUp), N(NamedKey::PageDown),
        N(NamedKey::Insert), N(NamedKey::Delete)},
       {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      {"ESC then a letter at once is Alt", {C(27, 100), C('h', 100)}, {0, 35}},
      {"ESC then a capital letter is the same Alt", {C(27, 100), C('H', 120)}, {0, 35}},
      {"ESC then a digit is Alt-digit", {C(27, 0), C('1', 1), C(27, 2), C('0', 3)}, {0, 120, 0, 129}},
      {"ESC held back until its time is up", {C(27, 100), T(149)}, {}},
      {"ESC alone once its time is up", {C(27, 100), T(150)}, {27}},
      {"ESC then a late letter is ESC and the letter", {C(27, 100), C('h', 200)}, {27, 'h'}},
      {"ESC ESC is one ESC and another pending", {C(27, 0), C(27, 1), T(100)}, {27, 27}},
      {"ESC then a non-letter is both", {C(27, 0), C('.', 1)}, {27, '.'}},
      {"ESC then a named key is both", {C(27, 0), N(NamedKey::Up, 1)}, {27, 0, 72}},
      {"Meta letter is Alt", {M('x')}, {0, 45}},
      {"CP437 upper half from Unicode", {C(0x2588), C(0x00E9), C(0x2550)}, {0xDB, 0x82, 0xCD}},
      {"unmappable character dropped", {C(0x4E2D), C('z')}, {'z'}},
      {"Ctrl-@ is extended 3, never a lone 0", {C(0), C('P')}, {0, 3, 'P'}},
      {"two arrows at once stay two pairs", {N(NamedKey::Down, 5), N(NamedKey::Down, 5)}, {0, 80, 0, 80}},
  };
  // The row's name goes into the failure message, since the byte lists alone would not tell which
  // row broke.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.inputs), c.bytes) << c.name;
}

TEST(PcKeyDecoder, EveryAltLetterFollowsThePcTable) {
  // The letters stand in keyboard order so that they run parallel to scans: ten from q at 16, nine
  // from a at 30, seven from z at 44. The jumps between the rows are why the codes are listed and
  // not computed.
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < letters.size(); ++i) {
    // The letter follows 10 ms after the ESC, well inside the 50 ms delay. For 'h', index 15, the
    // expected pair is {0, 35}, the same as in the table above.
    EXPECT_EQ(Decode({C(27, 0), C(static_cast<uint8_t>(letters[i]), 10)}),
              (std::vector<int>{0, scans[i]}))
        << letters[i];
  }
}

TEST(PcKeyDecoder, ReportsWhenAPendingEscapeFallsDue) {
  PcKeyDecoder decoder;
  decoder.FeedChar(27, 1000);
  EXPECT_TRUE(decoder.EscapePending());
  EXPECT_FALSE(decoder.HasByte());
  // The deadline is absolute, the time of the ESC plus the delay. This check follows the constant
  // if it changes, but the rows with 149 and 150 above have the 50 ms written in and would need
  // changing too.
  EXPECT_EQ(decoder.EscapeDeadline(), 1000 + PcKeyDecoder::kAltDelayMs);
}

// In a PC attribute the low four bits are the foreground, the next three the background and the
// top bit blink. PC and ANSI colours swap the red and blue bits, so 0x1E has foreground 14, which
// becomes 11, and background 1, which becomes 4. With eight colours brightness turns into bold:
// 0x0C gives 1 and bold, not 9. Without colours the look stays 7 on 0 and only bold or reverse
// tells cells apart.
TEST(TerminalColours, MapsPcAttributes) {
  struct Case {
    const char* name;
    uint8_t attr;
    VideoAdapter adapter;
    ColourDepth depth;
    CellLook look;
  };
  using A = VideoAdapter;
  using D = ColourDepth;
  const Case cases[] = {
      // name, attr, adapter, depth, {fg, bg, bold, blink, underline, reverse}
      {"grey on black", 0x07, A::ColourVga, D::Sixteen, {7, 0, false, false, false, false}},
      {"blue is ANSI 4", 0x01, A::ColourVga, D::Sixteen, {4, 0, false, false, false, false}},
      {"brown is ANSI 3", 0x06, A::ColourVga, D::Sixteen, {3, 0, false, false, false, false}},
      {"bright yellow on blue", 0x1E, A::ColourVga, D::Sixteen, {11, 4, false, false, false, false}},
      {"bright red with 8 colours is bold", 0x0C, A::ColourVga, D::Eight, {1, 0, true, false, false, false}},
      {"blink bit blinks, bg stays dark", 0xCF, A::ColourVga, D::Sixteen, {15, 1, false, true, false, false}},
      {"dark grey", 0x08, A::ColourVga, D::Sixteen, {8, 0, false, false, false, false}},
      {"no colours: black on grey is reverse", 0x70, A::ColourVga, D::None, {7, 0, false, false, false, true}},
      {"no colours: bright is bold", 0x0F, A::ColourVga, D::None, {7, 0, true, false, false, false}},
      {"mono: 07 normal", 0x07, A::Monochrome, D::Sixteen, {7, 0, false, false, false, false}},
      {"mono: 01 underline", 0x01, A::Monochrome, D::Sixteen, {7, 0, false, false, true, false}},
      {"mono: 09 bright underline", 0x09, A::Monochrome, D::Sixteen, {15, 0, false, false, true, false}},
      {"mono: 0F bright", 0x0F, A::Monochrome, D::Eight, {7, 0, true, false, false, false}},
      {"mono: 70 reverse", 0x70, A::Monochrome, D::Sixteen, {0, 7, false, false, false, false}},
      {"mono: 00 invisible", 0x00, A::Monochrome, D::Sixteen, {0, 0, false, false, false, false}},
      {"mono: 1F colour bg ignored", 0x1F, A::Monochrome, D::Sixteen, {15, 0, false, false, false, false}},
      {"mono: 87 blinks", 0x87, A::Monochrome, D::Sixteen, {7, 0, false, true, false, false}},
  };
  for (const Case& c : cases) {
    // The fields are compared one by one so that a failure names the field as well as the row.
    CellLook got = LookOfAttribute(c.attr, c.adapter, c.depth);
    EXPECT_EQ(got.fg, c.look.fg) << c.name;
    EXPECT_EQ(got.bg, c.look.bg) << c.name;
    EXPECT_EQ(got.bold, c.look.bold) << c.name;
    EXPECT_EQ(got.blink, c.look.blink) << c.name;
    EXPECT_EQ(got.underline, c.look.underline) << c.name;
    EXPECT_EQ(got.reverse, c.look.reverse) << c.name;
  }
}

TEST(TerminalColours, StandInsForTerminalsWithoutUtf8) {
  EXPECT_EQ(AsciiStandIn('A'), 'A');
  EXPECT_EQ(AsciiStandIn(0xC9), '+');  // double top-left corner
  EXPECT_EQ(AsciiStandIn(0xCD), '-');
  EXPECT_EQ(AsciiStandIn(0xBA), '|');
  EXPECT_EQ(AsciiStandIn(0xDB), '#');
  // Code 1 has a picture on the PC screen but no ASCII likeness here, so it becomes a question
  // mark and not a raw control code.
  EXPECT_EQ(AsciiStandIn(0x01), '?');
}

// Shared between the hook and the test, so it is cleared before each wait that is to be judged.
std::vector<uint32_t> g_hook_calls;
uint32_t RecordingHook(uint32_t remaining_ms) {
  g_hook_calls.push_back(remaining_ms);
  // Handing back the full remainder asks for no earlier wake-up, so the hook watches the wait
  // without shortening it.
  return remaining_ms;
}

TEST(ClockWaitHook, RealWaitsCallItWithWhatIsLeft) {
  g_hook_calls.clear();
  SetClockWaitHook(RecordingHook);
  RealClock clock;
  // Even a wait of no length calls the hook, exactly once and with 0, so a program that polls this
  // way still gives the hook its turn.
  clock.WaitMs(0);
  ASSERT_EQ(g_hook_calls.size(), 1u);
  EXPECT_EQ(g_hook_calls[0], 0u);
  g_hook_calls.clear();
  clock.WaitMs(3);
  // Taken out before the next ASSERT, which would return from the test on failure and leave the
  // hook in place for later tests.
  SetClockWaitHook(nullptr);
  ASSERT_GE(g_hook_calls.size(), 2u);  // before the sleep, and once it is over
  // At most 3 and not exactly 3, because time may pass between the start of the wait and the first
  // call.
  EXPECT_LE(g_hook_calls.front(), 3u);
  EXPECT_EQ(g_hook_calls.back(), 0u);
  g_hook_calls.clear();
  clock.WaitMs(1);  // no hook: a plain sleep
  EXPECT_TRUE(g_hook_calls.empty());
}

// The video memory and the environment belong to the whole process, so both are put back around
// each test. TearDown also runs when an ASSERT ends a test early, which code at the end of the
// test body would not.
class ScreenText : public ::testing::Test {
 protected:
  void SetUp() override { VideoMemory().Clear(0x07); }
  void TearDown() override {
    VideoMemory().Clear(0x07);
    unsetenv("VEK_SCREEN_DUMP");
    unsetenv("VEK_SCREEN_IMAGE");
  }
  static void Put(int column, int row, const std::string& cp437) {
    for (size_t i = 0; i < cp437.size(); ++i) {
      // Columns and rows count from 1. The cast keeps CP437 bytes from 0x80 up from turning
      // negative where char is signed, and 0x1F differs from the 0x07 of a cleared screen, so
      // written cells can be recognised.
      VideoMemory().SetCell(column + static_cast<int>(i), row, static_cast<uint8_t>(cp437[i]), 0x1F);
    }
  }
};

TEST_F(ScreenText, IsTwentyFiveTrimmedUtf8Lines) {
  Put(1, 1, "\xC9\xCD\xBB");
  Put(78, 2, "end");  // reaches the last column
  Put(5, 3, "a  ");   // trailing blanks go
  Put(1, 25, "\x01\xFE");
  std::string text = ScreenAsText();
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  // Checked on the text itself, because getline yields the same 25 lines whether or not the last
  // one ends in a newline.
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines[0], "\u2554\u2550\u2557");
  // Text placed at column 78 has 77 blanks before it, and its three letters fill columns 78 to 80.
  EXPECT_EQ(lines[1], std::string(77, ' ') + "end");
  EXPECT_EQ(lines[2], "    a");
  EXPECT_EQ(lines[3], "");
  // In screen cells 0x01 is a picture like any other, so it comes out as a face and not as a
  // control byte.
  EXPECT_EQ(lines[24], "\u263A\u25A0");
}

TEST_F(ScreenText, DumpIsWrittenAtStopEvenHeadless) {
  std::filesystem::path dir = testing_support::MakeTempDir("vek-dump");
  std::string path = (dir / "screen.txt").string();
  setenv("VEK_SCREEN_DUMP", path.c_str(), 1);
  Put(3, 2, "Ratio \xB3 ok");
  SysopTerminalOptions options;
  options.allowed = false;  // stay headless even when the test runs on a terminal
  // The start is refused, yet the stop further down must still write the dump.
  EXPECT_FALSE(StartSysopTerminal(options));
  EXPECT_FALSE(SysopTerminalActive());
  RefreshSysopTerminal(true);  // harmless without a terminal
  EXPECT_FALSE(SysopKeyboard().KeyWaiting());
  // With nothing to read from, ReadKey answers 0 at once and does not block. The two -1 results
  // below likewise mean no descriptor to wait on and no time at which attention is due.
  EXPECT_EQ(SysopKeyboard().ReadKey(), 0);
  EXPECT_EQ(SysopKeyboard().WaitDescriptor(), -1);
  EXPECT_EQ(SysopTerminalAttentionMs(), -1);
  StopSysopTerminal();
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  // Nothing draws between the stop and this line, so the screen read now must equal the file byte
  // for byte.
  EXPECT_EQ(got.str(), ScreenAsText());
  EXPECT_NE(got.str().find("  Ratio \u2502 ok\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(ScreenText, ImageHoldsEveryCellWithItsAttribute) {
  std::filesystem::path dir = testing_support::MakeTempDir("vek-image");
  const std::string path = (dir / "SCREEN.BIN").string();
  setenv("VEK_SCREEN_IMAGE", path.c_str(), 1);
  Put(3, 2, "Ratio \xB3 ok");
  VideoMemory().SetCell(80, 25, 0xDB, 0x8E);  // the last cell, blinking yellow
  SysopTerminalOptions options;
  options.allowed = false;
  EXPECT_FALSE(StartSysopTerminal(options));
  StopSysopTerminal();
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  const std::string image = got.str();
  // 80 columns by 25 rows at two bytes a cell make 4000. It is an ASSERT because the loop below
  // indexes the image without further checks.
  ASSERT_EQ(image.size(), 4000u);
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      // Cells lie row by row, character first and attribute second. Column 3 of row 2 is cell 82,
      // at offset 164, and the last cell starts at 3998.
      const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      ASSERT_EQ(static_cast<uint8_t>(image[at]), VideoMemory().Char(column, row)) << column << "," << row;
      ASSERT_EQ(static_cast<uint8_t>(image[at + 1]), VideoMemory().Attr(column, row)) << column << "," << row;
    }
  // The literal is split after \x1F because the letter a is a hex digit and would otherwise be
  // read as part of the escape.
  EXPECT_EQ(image.substr(2 * 82, 4), std::string("R\x1F" "a\x1F", 4));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vek::platform
