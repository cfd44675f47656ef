// The maintenance window's direct video: attributes, positioned and centred
// writing, frames of every style and the growing window, on the platform's
// video memory.
#include "window/direct_video.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/clock.h"
#include "platform/pc/text_screen.h"
#include "tests/support/scoped_env.h"

namespace vek {
namespace {

using platform::VideoMemory;

class DirectVideoTest : public ::testing::Test {
 protected:
  // A VEK_VIDEO inherited from the environment could change the adapter, so it goes before
  // ScreenStart reads the settings. The clear then gives each test blanks in attribute 0x07, which
  // several tests expect in cells they did not write.
  void SetUp() override {
    unsetenv("VEK_VIDEO");
    ScreenStart();
    ClearVideoMemory(0x07);
  }
  // The characters of a row from column `from`, `n` of them.
  static std::string RowText(int row, int from, int n) {
    std::string s;
    for (int c = from; c < from + n; ++c) s += static_cast<char>(VideoMemory().Char(c, row));
    return s;
  }
};

TEST_F(DirectVideoTest, Attributes) {
  // The background sits in the high four bits and the foreground in the low four: 1 * 16 + 14 =
  // 0x1E.
  EXPECT_EQ(MakeAttr(14, 1), 0x1E);
  EXPECT_EQ(MakeAttr(7, 0), 0x07);
  EXPECT_EQ(MakeAttr(15, 7), 0x7F);
}

TEST_F(DirectVideoTest, WriteAtPutsCharacterAndAttributeAndCutsAt80) {
  WriteAt(5, 3, 14, 1, "Hello");
  EXPECT_EQ(RowText(3, 5, 5), "Hello");
  // A cell is one word, attribute in the high byte and character in the low: 0x1E00 | 0x48 =
  // 0x1E48.
  EXPECT_EQ(VideoMemory().Cell(5, 3), 0x1E00 | 'H');
  EXPECT_EQ(VideoMemory().Char(4, 3), ' ');

  WriteAt(1, 10, 7, 0, std::string(100, 'x'));
  EXPECT_EQ(RowText(10, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(VideoMemory().Char(1, 11), ' ') << "only the first 80 characters";
}

TEST_F(DirectVideoTest, FastWriteGoesOnAtTheNextRowAndStopsAtTheEnd) {
  FastWrite(78, 4, 0x07, "abcde");
  // Columns 78, 79 and 80 take "abc", and "de" goes on at column 1 of row 5. WriteAt, by contrast,
  // cuts its text and does not wrap.
  EXPECT_EQ(RowText(4, 78, 3), "abc");
  EXPECT_EQ(RowText(5, 1, 2), "de");
  FastWrite(79, 25, 0x07, "wxyz");  // nothing beyond the last cell
  EXPECT_EQ(RowText(25, 79, 2), "wx");
}

TEST_F(DirectVideoTest, WriteCentred) {
  WriteCentred(6, 7, 0, "12345678901");
  // Eleven characters centred on column 40 fill columns 35 to 45, so 34 is the last blank before
  // them.
  EXPECT_EQ(VideoMemory().Char(34, 6), ' ');
  EXPECT_EQ(RowText(6, 35, 11), "12345678901");
  // The generation counter shows that nothing was written at all; comparing cells would miss a
  // write that left the same contents.
  const uint64_t before = VideoMemory().Generation();
  WriteCentred(7, 7, 0, "");
  EXPECT_EQ(VideoMemory().Generation(), before) << "an empty text writes nothing";
}

TEST_F(DirectVideoTest, ClearAreaStopsAtColumn80AndSkipsReversedRows) {
  WriteAt(1, 2, 7, 0, std::string(80, '#'));
  // The right edge of 95 is cut to 80, so columns 70 to 80 are cleared: 11 cells.
  ClearArea(70, 2, 95, 2, 14, 1);
  EXPECT_EQ(RowText(2, 60, 10), std::string(10, '#'));
  EXPECT_EQ(RowText(2, 70, 11), std::string(11, ' '));
  EXPECT_EQ(VideoMemory().Attr(80, 2), 0x1E);
  EXPECT_EQ(VideoMemory().Char(1, 3), ' ');
  EXPECT_EQ(VideoMemory().Attr(1, 3), 0x07) << "nothing wrapped onto the next row";

  const uint64_t before = VideoMemory().Generation();
  // Top row 9 lies below bottom row 8, so there is no row to clear.
  ClearArea(1, 9, 10, 8, 14, 1);
  EXPECT_EQ(VideoMemory().Generation(), before);
}

TEST_F(DirectVideoTest, SingleLineFrameOfTheRunWindow) {
  DrawFrame(3, 2, 74, 22, 14, 1, 1);
  auto& v = VideoMemory();
  EXPECT_EQ(v.Char(3, 2), 218);
  // The horizontal edges run between the corners, columns 4 to 73. ASSERT stops at the first wrong
  // cell instead of reporting up to 70 of them.
  for (int c = 4; c <= 73; ++c) ASSERT_EQ(v.Char(c, 2), 196) << c;
  EXPECT_EQ(v.Char(74, 2), 191);
  for (int r = 3; r <= 21; ++r) {
    ASSERT_EQ(v.Char(3, r), 179) << r;
    ASSERT_EQ(v.Char(74, r), 179) << r;
    ASSERT_EQ(v.Attr(4, r), 0x07) << "the inside is not touched";
  }
  EXPECT_EQ(v.Char(3, 22), 192);
  for (int c = 4; c <= 73; ++c) ASSERT_EQ(v.Char(c, 22), 196) << c;
  EXPECT_EQ(v.Char(74, 22), 217);
  EXPECT_EQ(v.Attr(3, 2), 0x1E);
}

TEST_F(DirectVideoTest, EveryFrameStyle) {
  struct Case {
    uint8_t style;
    uint8_t tl, tr, bl, br, h, v;
  };
  // Styles 1 to 4 have line-drawing characters of code page 437, and style 0 draws blanks. The
  // other two, 5 and 177, use the style number itself as the character for every piece of the
  // frame.
  const Case cases[] = {
      {0, 32, 32, 32, 32, 32, 32},       {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186}, {3, 214, 183, 211, 189, 196, 186},
      {4, 213, 184, 212, 190, 205, 179}, {177, 177, 177, 177, 177, 177, 177},
      {5, 5, 5, 5, 5, 5, 5},
  };
  auto& v = VideoMemory();
  for (const Case& c : cases) {
    // Each style starts on a cleared screen, so a piece left over from the previous case cannot
    // pass for this one's.
    ClearVideoMemory(0x00);
    DrawFrame(10, 5, 20, 9, 7, 0, c.style);
    EXPECT_EQ(v.Char(10, 5), c.tl) << int(c.style);
    EXPECT_EQ(v.Char(20, 5), c.tr) << int(c.style);
    EXPECT_EQ(v.Char(10, 9), c.bl) << int(c.style);
    EXPECT_EQ(v.Char(20, 9), c.br) << int(c.style);
    EXPECT_EQ(v.Char(15, 5), c.h) << int(c.style);
    EXPECT_EQ(v.Char(15, 9), c.h) << int(c.style);
    EXPECT_EQ(v.Char(10, 7), c.v) << int(c.style);
    EXPECT_EQ(v.Char(20, 7), c.v) << int(c.style);
  }
}

TEST_F(DirectVideoTest, AHorizontalRunBeyond80IsOneCharacter) {
  // The top edge would need columns 2 to 89, which is 88 characters. As that is more than 80, only
  // one is drawn, at column 2, and column 3 stays blank.
  DrawFrame(1, 1, 90, 3, 7, 0, 2);
  EXPECT_EQ(VideoMemory().Char(2, 1), 205);
  EXPECT_EQ(VideoMemory().Char(3, 1), ' ');
}

TEST_F(DirectVideoTest, FillFrameClearsTheInside) {
  WriteAt(1, 6, 7, 0, std::string(80, '#'));
  FillFrame(10, 5, 20, 8, 14, 1, 1);
  EXPECT_EQ(RowText(6, 11, 9), std::string(9, ' '));
  EXPECT_EQ(VideoMemory().Attr(11, 6), 0x1E);
  EXPECT_EQ(VideoMemory().Char(21, 6), '#');
}

TEST_F(DirectVideoTest, RunWindowGrowsIn34FramesFromItsCentre) {
  std::vector<WindowRect> frames = WindowFrames(3, 2, 74, 22);
  ASSERT_EQ(frames.size(), 34u);
  // The left edge moves one column a frame, from 37 to 4, which makes 34 frames. The rows reach 2
  // and 22 much sooner and stay there. The last frame is still one column short of the window on
  // each side, so OpenWindow has to draw the full-size frame itself.
  EXPECT_EQ(frames.front(), (WindowRect{37, 11, 40, 14}));
  EXPECT_EQ(frames[1], (WindowRect{36, 10, 41, 15}));
  EXPECT_EQ(frames.back(), (WindowRect{4, 2, 73, 22}));

  // With the fake clock in use the pauses are added up instead of slept. The total must be exactly
  // one pause per frame, with none added for the final full-size window.
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  OpenWindow(3, 2, 74, 22, 14, 1, 1);
  EXPECT_EQ(clock.TotalWaitedMs(), 34u * ExplodePauseMs());
  EXPECT_GT(ExplodePauseMs(), 0u);
  EXPECT_EQ(VideoMemory().Char(3, 2), 218);
  EXPECT_EQ(VideoMemory().Char(74, 22), 217);
  EXPECT_EQ(VideoMemory().Attr(40, 12), 0x1E);
  EXPECT_EQ(VideoMemory().Char(40, 12), ' ');
}

TEST_F(DirectVideoTest, NarrowOrLowWindowsStartAtFullSizeInThatDimension) {
  std::vector<WindowRect> narrow = WindowFrames(10, 2, 12, 20);
  ASSERT_FALSE(narrow.empty());
  EXPECT_EQ(narrow.front().left, 10);
  EXPECT_EQ(narrow.front().right, 12);
  std::vector<WindowRect> low = WindowFrames(10, 5, 60, 7);
  ASSERT_FALSE(low.empty());
  EXPECT_EQ(low.front().top, 5);
  EXPECT_EQ(low.front().bottom, 7);
  // A tall window steps two columns at a time.
  std::vector<WindowRect> tall = WindowFrames(30, 1, 45, 25);
  // Both subscripts below need two frames, so the test stops here if there are fewer.
  ASSERT_GE(tall.size(), 2u);
  EXPECT_EQ(tall[0].left - tall[1].left, 2);
}

TEST_F(DirectVideoTest, AdapterAndCursorShape) {
  ScreenStart();
  EXPECT_EQ(Screen().VideoSegment, 0xB800);
  EXPECT_FALSE(Screen().SnowSafe);
  EXPECT_EQ(Screen().ExplodeDelay, 200);
  HideCursor();
  EXPECT_EQ(Screen().CursorStart, 14);
  EXPECT_EQ(Screen().CursorEnd, 0);
  EXPECT_FALSE(VideoMemory().cursor_visible);
  ShowCursor();
  EXPECT_EQ(Screen().CursorStart, 6);
  EXPECT_EQ(Screen().CursorEnd, 7);
  EXPECT_TRUE(VideoMemory().cursor_visible);

  {
    // The variable is needed only while ScreenStart runs: the adapter it chose still holds for the
    // checks below, after the guard has put the environment back.
    testing_support::ScopedEnv mono("VEK_VIDEO", "mono");
    ScreenStart();
  }
  EXPECT_EQ(Screen().VideoSegment, 0xB000);
  EXPECT_EQ(VideoMemory().adapter, platform::VideoAdapter::Monochrome);
  EXPECT_FALSE(Screen().SnowSafe);
  ShowCursor();
  EXPECT_EQ(Screen().CursorStart, 12);
  EXPECT_EQ(Screen().CursorEnd, 13);
}

}  // namespace
}  // namespace vek
