// Input meant to break the interpreter: self-reproducing patterns, random
// bytes, unfinished sequences. After each the interpreter must come back to
// plain text and draw it where it belongs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"
#include "tests/localterm/interpreter_cases.h"
#include "tests/localterm/local_screen_fixture.h"

namespace vek {
namespace {

using platform::VideoMemory;

using testing_support::Bytes;
using testing_support::Repeat;

// A pattern that expands into copies of its own sequence.
std::string SelfReproducing() {
  const std::string head = Bytes({22, 25, 5});
  const std::string pattern = Bytes({22, 25, 5, 22, 25});
  return head + pattern + Bytes({255});
}

// The widest fan-out: one pattern whose expansion is 51 patterns of 255.
std::string FanOut() {
  const std::string inner = Bytes({22, 25, 1, 'x', 255});
  return Bytes({22, 25, 5}) + inner + Bytes({51});
}

// Three levels of fan-out: the deepest expansions lie beyond the bound.
std::string DeepFanOut() {
  const std::string middle = Bytes({22, 25, 5, 22, 25, 1, 'x', 255, 51});
  return Bytes({22, 25, 9}) + middle + Bytes({28});
}

// Ctrl-V Ctrl-Y pattern starts inside patterns: each expansion would begin
// the next pattern and take the following text as its data.
std::string NestedPatternStarts() { return Repeat(Bytes({22, 25, 0x33}), 3); }

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

std::string Unfinished() {
  const char* pieces[] = {
      "\x1b",  "\x1b[", "\x1b[1;2", "\x1b[\"abc", "\x1b[Mabc", "\x16", "\x19", "\x19x",
      "\x16\x08\x05", "\x16\x0d\x01\x02", ("\x16\x19\x05" "ab"), "\x16\x19", "\x16\x01", "\x1b[=",
  };
  std::string out;
  for (int i = 0; i < 2000; ++i)
    for (const char* p : pieces) out += p;
  return out;
}

struct HostileCase {
  const char* name;
  std::string input;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput
    : public testing_support::LocalScreenFixture<platform::SilentSpeaker,
                                                 ::testing::TestWithParam<HostileCase>> {};

TEST_P(HostileInput, ComesBackToPlainText) {
  EmulateText(GetParam().input);
  // At most 256 bytes finish any argument state; NUL is harmless in all of
  // them. ESC then leaves a quoted parameter or music text.
  EmulateText(std::string(300, '\0'));
  EmulateText("\x1b[0m");
  EXPECT_FALSE(SequenceActive());
  platform::CrtSetWindow(1, 1, 80, 23);
  EmulateText("\x1b[2J\x1b[12;30HStill here");
  EXPECT_EQ(VideoMemory().Char(30, 12), 'S');
  EXPECT_EQ(VideoMemory().Char(39, 12), 'e');
  EXPECT_EQ(VideoMemory().Attr(30, 12), 0x07);
  EXPECT_EQ(platform::CrtWhereX(), 40);
  EXPECT_EQ(platform::CrtWhereY(), 12);
}

// Printable text, not only NULs, must end whatever the input left open: a
// letter is a repeat count or pattern data as much as NUL is, and an
// expansion of letters may itself hold sequence starters.
TEST_P(HostileInput, PlainTextEndsAnySequence) {
  EmulateText(GetParam().input);
  EmulateText(std::string(300, 'x'));
  EmulateText("\x1bx");  // ESC leaves a quoted parameter or music text
  EXPECT_FALSE(SequenceActive());
  EXPECT_EQ(CurrentTerminalState(), TerminalState::Normal);
  platform::CrtSetWindow(1, 1, 80, 23);
  EmulateText("\x1b[2J\x1b[0mab");
  EXPECT_EQ(VideoMemory().Char(1, 1), 'a');
  EXPECT_EQ(VideoMemory().Char(2, 1), 'b');
  EXPECT_EQ(VideoMemory().Char(3, 1), ' ');
  EXPECT_EQ(platform::CrtWhereX(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, HostileInput,
    ::testing::Values(
        HostileCase{"self_reproducing_pattern", SelfReproducing()},   // expands into itself
        HostileCase{"self_reproducing_many", Repeat(SelfReproducing(), 200)},
        HostileCase{"fan_out", Repeat(FanOut(), 50)},                 // 51 x 255 per sequence
        HostileCase{"deep_fan_out", Repeat(DeepFanOut(), 5)},         // cut at the bound
        HostileCase{"random_megabyte", RandomBytes(1 << 20, 20240601)},
        HostileCase{"unfinished_sequences", Unfinished()},
        HostileCase{"endless_parameters", "\x1b[" + Repeat("9999;", 20000)},  // wraps, stays at ten
        HostileCase{"endless_quote", "\x1b[\"" + std::string(100000, 'q')},   // gathered text cut at 255
        HostileCase{"endless_music", "\x1b[M" + std::string(100000, 'C')},
        HostileCase{"pattern_length_then_Ctrl_V_m",                           // ParamIndex of 255
                    Bytes({22, 25, 255}) + std::string(255, 'p') + Bytes({0, 22, 'm'})},
        HostileCase{"huge_row_counts", Repeat("\x1b[65535L\x1b[65535M", 100)},
        HostileCase{"nested_pattern_starts", NestedPatternStarts()},
        HostileCase{"nested_pattern_starts_then_text", NestedPatternStarts() + std::string(2000, 'x')},
        HostileCase{"text_mode_switches", Repeat("\x1b[0h\x1b[1l\x1b[3h", 50)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
