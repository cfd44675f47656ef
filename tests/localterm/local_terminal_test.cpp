// The local interpreter case by case: each case of the case table is fed
// whole and byte by byte and checked in the cells, attributes, cursor and
// saved position.
#include <gtest/gtest.h>

#include <cctype>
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
#include "tests/support/fake_speaker.h"

namespace vek {
namespace {

using platform::VideoMemory;
using testing_support::Bytes;
using testing_support::Case;
using testing_support::CellCheck;
using testing_support::InterpreterCases;
using testing_support::kAny;
using testing_support::PrepareCase;
using testing_support::Repeat;

// Runs each entry of the case table as two tests, one giving the whole input to EmulateText and
// one giving it byte by byte to EmulateChar, and puts both through the same Check, so a result
// that depends on how input is split shows up. The test parameter is an index into the table.
// Clock, speaker, screen and interpreter state are global, so each case has to be prepared before
// it is fed. The later tests use a second fixture and look at tones, shared flags and state kept
// between calls.
class LocalTerminalCases : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    platform::SetSpeaker(&speaker_);
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before the members are
    // destroyed.
    platform::SetSpeaker(nullptr);
    platform::SetClock(nullptr);
    StartLocalTerminal();
  }

  // Only what a case states is compared: a kAny field or an empty optional is skipped. The traces
  // put the case, the way of feeding and the cell into a failure message.
  void Check(const Case& c, const char* how) {
    SCOPED_TRACE(std::string(c.name) + " (" + how + ")");
    for (const CellCheck& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.col) + "," + std::to_string(cell.row));
      if (cell.ch != kAny) {
        EXPECT_EQ(VideoMemory().Char(cell.col, cell.row), cell.ch);
      }
      if (cell.attr != kAny) {
        EXPECT_EQ(VideoMemory().Attr(cell.col, cell.row), cell.attr);
      }
    }
    if (c.cursor) {
      EXPECT_EQ(platform::CrtWhereX(), c.cursor->x);
      EXPECT_EQ(platform::CrtWhereY(), c.cursor->y);
    }
    if (c.attr_after) {
      EXPECT_EQ(platform::CrtTextAttr(), *c.attr_after);
    }
    if (c.saved) {
      EXPECT_EQ(SavedColumn(), c.saved->x);
      EXPECT_EQ(SavedRow(), c.saved->y);
    }
    // Holds for each case, so a table input must not end in the middle of a sequence.
    EXPECT_FALSE(SequenceActive());
  }

  platform::FakeClock clock_;
  platform::FakeSpeaker speaker_;
};

TEST_P(LocalTerminalCases, FedWhole) {
  const Case& c = InterpreterCases()[GetParam()];
  PrepareCase(c);
  EmulateText(c.input);
  Check(c, "whole");
}

TEST_P(LocalTerminalCases, FedByteByByte) {
  const Case& c = InterpreterCases()[GetParam()];
  PrepareCase(c);
  for (char ch : c.input) {
    EmulateChar(static_cast<uint8_t>(ch));
    (void)SequenceActive();  // the display-file reader asks between bytes
  }
  Check(c, "byte by byte");
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores. The index in front keeps names unique when two cases then read alike.
std::string CaseName(const ::testing::TestParamInfo<int>& info) {
  std::string name;
  for (char ch : std::string(InterpreterCases()[info.param].name))
    name += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
  return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Interpreter, LocalTerminalCases,
                         ::testing::Range(0, static_cast<int>(InterpreterCases().size())), CaseName);

// The tests below need the speaker, the flags or a state between calls.
class LocalTerminalTest : public testing_support::LocalScreenFixture<platform::FakeSpeaker> {};

TEST_F(LocalTerminalTest, StartUpClearsTheSharedFlags) {
  // All four flags start as true, so a false afterwards can only come from the start-up.
  SharedTerminalFlags() = TerminalFlags{true, true, true, true};
  StartLocalTerminal();
  EXPECT_FALSE(SharedTerminalFlags().MonoMode);
  EXPECT_FALSE(SharedTerminalFlags().QuietMode);
  EXPECT_FALSE(SharedTerminalFlags().UseDirectVideo);
  EXPECT_FALSE(SharedTerminalFlags().UseSnowCheck);
  EXPECT_EQ(CurrentTerminalState(), TerminalState::Normal);
  EXPECT_EQ(SavedColumn(), 0);
  EXPECT_EQ(SavedRow(), 0);
}

TEST_F(LocalTerminalTest, TextModeSwitchesDirectVideoOnAndNarrowsForty) {
  SharedTerminalFlags().UseSnowCheck = true;
  EmulateText("\x1b[1h");
  EXPECT_TRUE(SharedTerminalFlags().UseDirectVideo);
  EXPECT_FALSE(SharedTerminalFlags().UseSnowCheck);
  EXPECT_EQ(platform::CrtGetWindow().right, 40);
  EmulateText("\x1b[2l");
  EXPECT_EQ(platform::CrtGetWindow().right, 80);
  EXPECT_EQ(platform::CrtGetWindow().bottom, 25);
}

TEST_F(LocalTerminalTest, BellRingsThreeTonesPerRepeat) {
  // Byte 0x19 repeats the bell (7) three times. At three tones a bell that makes nine, and tone 4,
  // for example, has 4 % 3 = 1 and so 800 Hz.
  EmulateText("\x19\x07\x03");
  const auto tones = speaker_.Tones();
  ASSERT_EQ(tones.size(), 9u);
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].hz, 600u + 200u * (i % 3));
    EXPECT_EQ(tones[i].length_ms, 40u);
  }
  EXPECT_EQ(speaker_.Events().back().hz, 0u);  // silent at the end
  EXPECT_EQ(VideoMemory().Char(1, 1), ' ');    // nothing written
  EXPECT_EQ(platform::CrtWhereX(), 1);
}

TEST_F(LocalTerminalTest, QuietModeSilencesBellAndMusic) {
  SharedTerminalFlags().QuietMode = true;
  EmulateText("\x07\x19\x07\x03\x1b[MCDE\x0e");
  EXPECT_TRUE(speaker_.Events().empty());
  // Quiet mode must also skip the waiting, not just the sound.
  EXPECT_EQ(clock_.TotalWaitedMs(), 0u);
}

TEST_F(LocalTerminalTest, MusicPlaysWhenTheSequenceEnds) {
  EmulateText("\x1b[Mcde");
  EXPECT_TRUE(speaker_.Events().empty());
  EXPECT_TRUE(SequenceActive());
  EmulateChar(14);
  const auto tones = speaker_.Tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].hz, 523u);
  EXPECT_EQ(tones[1].hz, 587u);
  EXPECT_EQ(tones[2].hz, 659u);
  EXPECT_FALSE(SequenceActive());
}

TEST_F(LocalTerminalTest, CtrlCEndsMusicToo) {
  EmulateText("\x1b[MC\x03");
  EXPECT_EQ(speaker_.Tones().size(), 1u);
}

TEST_F(LocalTerminalTest, EscBeforeTheEndDropsTheMusic) {
  EmulateText("\x1b[Mcde\x1b[0m\x0e");
  EXPECT_TRUE(speaker_.Tones().empty());
}

TEST_F(LocalTerminalTest, MusicTextIsCutAt255) {
  // 300 notes gathered; only the first 255 characters can play.
  EmulateText("\x1b[MT255L64" + Repeat("C", 300) + "\x0e");
  // The seven characters of "T255L64" count towards the 255, which leaves room for 248 of the 300
  // notes.
  EXPECT_EQ(speaker_.Tones().size(), 255u - 7u);
}

TEST_F(LocalTerminalTest, SequenceActiveFollowsTheState) {
  // The steps form one stream: each row continues from the state the previous one left, so their
  // order matters.
  const struct {
    const char* input;
    bool active;
  } steps[] = {
      {"\x1b", true}, {"[", true}, {"1", true}, {";", true}, {"m", false}, {"\x16", true},
      {"\x08", true}, {"\x05", true}, {"\x05", false}, {"\x19", true}, {"\x1a", true}, {"\x00", false},
  };
  for (const auto& step : steps) {
    // Taking the first byte lets the zero count in the last row through, which would be an empty
    // string as text.
    EmulateChar(static_cast<uint8_t>(step.input[0]));
    EXPECT_EQ(SequenceActive(), step.active) << "after byte " << int(static_cast<uint8_t>(step.input[0]));
  }
}

TEST_F(LocalTerminalTest, PatternNestingStopsAtTheBound) {
  // A pattern whose expansion holds a pattern: the inner one is fed too.
  const std::string inner = Bytes({22, 25, 1, 'Z', 1});
  // The length byte counts the pattern's bytes: inner has 5, so two is 9 bytes long.
  const std::string two = Bytes({22, 25, static_cast<int>(inner.size())}) + inner + Bytes({1});
  EmulateText(two);
  EXPECT_EQ(VideoMemory().Char(1, 1), 'Z');
  // One level more: the innermost expansion lies beyond the bound.
  VideoMemory().Clear(0x07);
  platform::CrtGotoXY(1, 1);
  const std::string three = Bytes({22, 25, static_cast<int>(two.size())}) + two + Bytes({1});
  // The input named three is built for a bound of 2: it expands to two, that to inner, and the 'Z'
  // would need a third expansion. With another bound this test needs a different depth.
  static_assert(kMaxPatternNesting == 2);
  EmulateText(three);
  EXPECT_EQ(VideoMemory().Char(1, 1), ' ');
  EXPECT_FALSE(SequenceActive());
  EmulateText("ok");
  // The 'o' lands in the first cell, so the dropped expansion did not move the cursor either.
  EXPECT_EQ(VideoMemory().Char(1, 1), 'o');
}

}  // namespace
}  // namespace vek
