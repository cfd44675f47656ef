// The CRT on the video memory: teletype writing, wrap and scroll in the
// window, clears, rows, windows and text modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/text_screen.h"

namespace vek::platform {
namespace {

class CrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CrtReset();
    VideoMemory().Clear(0x07);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) VideoMemory().SetCell(c, r, '.', 0x5A);
  }
  void TearDown() override {
    CrtReset();
    VideoMemory().Clear(0x07);
  }
  static void Write(std::string_view s) {
    for (char c : s) CrtWrite(static_cast<uint8_t>(c));
  }
  static uint8_t Ch(int c, int r) { return VideoMemory().Char(c, r); }
};

TEST_F(CrtTest, WritesInTheCurrentAttributeAndMovesTheHardwareCursor) {
  CrtSetWindow(11, 6, 30, 10);
  CrtSetTextAttr(0x1E);
  Write("ab");
  EXPECT_EQ(Ch(11, 6), 'a');
  EXPECT_EQ(VideoMemory().Attr(12, 6), 0x1E);
  EXPECT_EQ(CrtWhereX(), 3);
  EXPECT_EQ(CrtWhereY(), 1);
  EXPECT_EQ(VideoMemory().cursor_column, 13);
  EXPECT_EQ(VideoMemory().cursor_row, 6);
}

TEST_F(CrtTest, CarriageReturnLineFeedAndBackspace) {
  CrtSetWindow(11, 6, 30, 10);
  Write("abc\rX");
  EXPECT_EQ(Ch(11, 6), 'X');
  EXPECT_EQ(CrtWhereX(), 2);
  Write("\n");
  EXPECT_EQ(CrtWhereX(), 2);  // a line feed keeps the column
  EXPECT_EQ(CrtWhereY(), 2);
  Write("\b\b\b");
  EXPECT_EQ(CrtWhereX(), 1);  // not past column 1
  EXPECT_EQ(Ch(11, 7), '.');  // backspace alone does not blank
}

TEST_F(CrtTest, WrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  CrtSetWindow(11, 6, 15, 7);
  Write("12345");
  EXPECT_EQ(CrtWhereX(), 1);  // wrapped at once
  EXPECT_EQ(CrtWhereY(), 2);
  Write("67890A");
  // The second row filled, wrapped and scrolled: "67890" moved up, "A" new.
  EXPECT_EQ(Ch(11, 6), '6');
  EXPECT_EQ(Ch(11, 7), 'A');
  EXPECT_EQ(Ch(12, 7), ' ');
  EXPECT_EQ(Ch(16, 6), '.');  // outside the window untouched
  EXPECT_EQ(Ch(11, 5), '.');
  EXPECT_EQ(Ch(11, 8), '.');
}

TEST_F(CrtTest, LineFeedOnTheLastRowScrollsInTheCurrentAttribute) {
  CrtSetWindow(1, 1, 80, 23);
  CrtGotoXY(1, 23);
  CrtSetTextAttr(0x30);
  Write("Z\n");
  EXPECT_EQ(Ch(1, 22), 'Z');
  EXPECT_EQ(VideoMemory().Attr(1, 23), 0x30);
  EXPECT_EQ(Ch(1, 24), '.');
}

TEST_F(CrtTest, ControlCodesShowAsGlyphs) {
  Write(std::string_view("\x00\x07\x1b\x1a\x09", 5));
  EXPECT_EQ(Ch(1, 1), 0);
  EXPECT_EQ(Ch(2, 1), 7);
  EXPECT_EQ(Ch(3, 1), 27);
  EXPECT_EQ(Ch(4, 1), 26);
  EXPECT_EQ(Ch(5, 1), 9);
  EXPECT_EQ(CrtWhereX(), 6);
}

TEST_F(CrtTest, GotoOutsideTheWindowStays) {
  CrtSetWindow(11, 6, 30, 10);
  CrtGotoXY(3, 2);
  const struct {
    int x, y;
  } outside[] = {{0, 1}, {1, 0}, {21, 1}, {1, 6}, {-5, 3}};
  for (const auto& p : outside) {
    CrtGotoXY(p.x, p.y);
    EXPECT_EQ(CrtWhereX(), 3) << p.x << "," << p.y;
    EXPECT_EQ(CrtWhereY(), 2) << p.x << "," << p.y;
  }
  CrtGotoXY(20, 5);
  EXPECT_EQ(VideoMemory().cursor_column, 30);
  EXPECT_EQ(VideoMemory().cursor_row, 10);
}

TEST_F(CrtTest, SetWindowIgnoresReversedOrOffScreenCorners) {
  CrtSetWindow(11, 6, 30, 10);
  CrtGotoXY(4, 4);
  const CrtWindow bad[] = {{31, 6, 30, 10}, {11, 11, 30, 10}, {0, 1, 80, 25},
                           {1, 1, 81, 25},  {1, 1, 80, 26},   {1, 0, 80, 25}};
  for (const CrtWindow& w : bad) {
    CrtSetWindow(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(CrtGetWindow().left, 11);
    EXPECT_EQ(CrtGetWindow().bottom, 10);
    EXPECT_EQ(CrtWhereX(), 4);
    EXPECT_EQ(CrtWhereY(), 4);
  }
  CrtSetWindow(5, 5, 5, 5);  // one cell is a window
  EXPECT_EQ(CrtWhereX(), 1);
  EXPECT_EQ(VideoMemory().cursor_column, 5);
}

TEST_F(CrtTest, ClearsStayInTheWindow) {
  CrtSetWindow(11, 6, 30, 10);
  CrtSetTextAttr(0x1F);
  CrtGotoXY(5, 3);
  CrtClearToEndOfLine();
  EXPECT_EQ(Ch(14, 8), '.');
  EXPECT_EQ(Ch(15, 8), ' ');
  EXPECT_EQ(VideoMemory().Attr(30, 8), 0x1F);
  EXPECT_EQ(Ch(31, 8), '.');
  EXPECT_EQ(CrtWhereX(), 5);
  CrtClearWindow();
  EXPECT_EQ(Ch(11, 6), ' ');
  EXPECT_EQ(Ch(30, 10), ' ');
  EXPECT_EQ(Ch(10, 6), '.');
  EXPECT_EQ(Ch(11, 11), '.');
  EXPECT_EQ(CrtWhereX(), 1);
  EXPECT_EQ(CrtWhereY(), 1);
}

TEST_F(CrtTest, ClearRectIsCutAndIgnoresReversedRectangles) {
  CrtClearRect(5, 5, 4, 5);
  CrtClearRect(5, 5, 5, 4);
  EXPECT_EQ(Ch(5, 5), '.');
  CrtClearRect(79, 24, 200, 200);
  EXPECT_EQ(Ch(80, 25), ' ');
  EXPECT_EQ(Ch(78, 25), '.');
}

TEST_F(CrtTest, InsertAndDeleteRowsWithinTheWindow) {
  CrtSetWindow(11, 6, 30, 10);
  for (int r = 1; r <= 5; ++r) {
    CrtGotoXY(1, r);
    CrtWrite(static_cast<uint8_t>('0' + r));
  }
  CrtGotoXY(7, 2);
  CrtSetTextAttr(0x20);
  CrtInsertRow();
  EXPECT_EQ(Ch(11, 6), '1');
  EXPECT_EQ(Ch(11, 7), ' ');
  EXPECT_EQ(VideoMemory().Attr(11, 7), 0x20);
  EXPECT_EQ(Ch(11, 8), '2');
  EXPECT_EQ(Ch(11, 10), '4');  // "5" was lost at the bottom
  EXPECT_EQ(Ch(10, 7), '.');   // left of the window untouched
  EXPECT_EQ(Ch(11, 11), '.');  // below it too
  EXPECT_EQ(CrtWhereX(), 7);
  EXPECT_EQ(CrtWhereY(), 2);
  CrtDeleteRow();
  CrtDeleteRow();
  EXPECT_EQ(Ch(11, 7), '3');
  EXPECT_EQ(Ch(11, 9), ' ');
  EXPECT_EQ(Ch(11, 10), ' ');
  EXPECT_EQ(Ch(11, 11), '.');
}

TEST_F(CrtTest, SeveralRowsAtOnceMatchSingleSteps) {
  // Rows 1..5 of a narrow window and of a full-width one, moved by 2.
  for (int right : {30, 80}) {
    for (bool insert : {true, false}) {
      SetUp();
      CrtSetWindow(right == 80 ? 1 : 11, 6, right, 10);
      for (int r = 1; r <= 5; ++r) {
        CrtGotoXY(1, r);
        CrtWrite(static_cast<uint8_t>('0' + r));
      }
      CrtGotoXY(1, 2);
      if (insert)
        CrtInsertRows(2);
      else
        CrtDeleteRows(2);
      const int left = right == 80 ? 1 : 11;
      const char* expect = insert ? "1  23" : "145  ";
      for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Ch(left, 6 + r), expect[r]) << "right " << right << (insert ? " insert" : " delete")
                                              << " row " << r + 1;
      EXPECT_EQ(Ch(left, 11), '.');
      CrtInsertRows(99);  // more than the window holds: all blank from the cursor
      EXPECT_EQ(Ch(left, 10), ' ');
      EXPECT_EQ(Ch(left, 6), '1');
    }
  }
}

TEST_F(CrtTest, ACursorPlacedOutsideTheWindowIsBroughtBack) {
  CrtSetWindow(11, 6, 30, 10);
  VideoMemory().cursor_column = 200;  // someone wrote the hardware cursor
  VideoMemory().cursor_row = -3;
  CrtWrite('x');
  EXPECT_EQ(Ch(30, 6), 'x');
  EXPECT_EQ(CrtWhereX(), 1);
  EXPECT_EQ(CrtWhereY(), 2);
}

TEST_F(CrtTest, GlyphRunsLeaveWhatSingleWritesLeave) {
  // Runs that fit, that end on the edge, that wrap and scroll, in windows
  // narrow and wide, and from a cursor someone placed outside the window.
  struct Start {
    CrtWindow window;
    int column, row;  // the hardware cursor, in screen coordinates
  } starts[] = {
      {{1, 1, 80, 25}, 1, 1},  {{1, 1, 80, 25}, 75, 25}, {{11, 6, 15, 7}, 11, 6},
      {{11, 6, 15, 7}, 15, 7}, {{5, 3, 5, 4}, 5, 3},     {{21, 4, 60, 20}, 70, 2},
      {{21, 4, 60, 20}, 1, 25},
  };
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(33 + i % 200);
  for (const Start& start : starts)
    for (size_t n : {size_t{1}, size_t{4}, size_t{5}, size_t{39}, size_t{40}, size_t{41}, size_t{300}}) {
      SCOPED_TRACE("window at " + std::to_string(start.window.left) + "," + std::to_string(start.window.top) +
                   ", " + std::to_string(n) + " glyphs");
      auto prepare = [&] {
        SetUp();
        CrtSetWindow(start.window.left, start.window.top, start.window.right, start.window.bottom);
        VideoMemory().cursor_column = start.column;
        VideoMemory().cursor_row = start.row;
        CrtSetTextAttr(0x1E);
      };
      prepare();
      Write(text.substr(0, n));
      const auto singly = VideoMemory().Snapshot();
      const int column = VideoMemory().cursor_column, row = VideoMemory().cursor_row;
      prepare();
      CrtWriteGlyphs(reinterpret_cast<const uint8_t*>(text.data()), n);
      EXPECT_EQ(VideoMemory().Snapshot(), singly);
      EXPECT_EQ(VideoMemory().cursor_column, column);
      EXPECT_EQ(VideoMemory().cursor_row, row);
    }
}

// Whole-row scrolls move the screen's start in a larger store; many in a
// row (past the store's end) must leave exactly what moving each row would.
TEST(TextScreenScroll, ManyScrollsLeaveWhatMovingEveryRowLeaves) {
  struct Window {
    int top, bottom, n;
  };
  const Window windows[] = {{1, 25, 1}, {1, 23, 1}, {1, 24, 3}, {2, 25, 1}, {3, 20, 2},
                            {12, 14, 1}, {1, 25, 25}, {5, 5, 1}, {1, 23, 40}};
  for (const Window& w : windows) {
    SCOPED_TRACE("rows " + std::to_string(w.top) + ".." + std::to_string(w.bottom) + " by " + std::to_string(w.n));
    TextScreen screen;
    TextScreen::Cells model;
    for (int i = 0; i < TextScreen::kCells; ++i) model[i] = static_cast<uint16_t>(i * 7 + 1);
    std::ranges::copy(model, screen.Words().begin());
    const int n = std::min(w.n, w.bottom - w.top + 1);
    for (int step = 0; step < 250; ++step) {
      const uint16_t blank = static_cast<uint16_t>(0x2000 + step);
      screen.ScrollRowsUp(w.top, w.bottom, w.n, blank);
      for (int r = w.top; r <= w.bottom; ++r)
        for (int c = 0; c < TextScreen::kColumns; ++c)
          model[(r - 1) * 80 + c] = r + n <= w.bottom ? model[(r - 1 + n) * 80 + c] : blank;
      // A cell written after a scroll must stay where it was written.
      screen.SetCell(1 + step % 80, 1 + step % 25, 'x', static_cast<uint8_t>(step));
      model[(step % 25) * 80 + step % 80] = static_cast<uint16_t>('x' | (step & 0xFF) << 8);
      ASSERT_EQ(screen.Snapshot(), model) << "after scroll " << step;
    }
  }
}

TEST_F(CrtTest, TextModes) {
  CrtSetWindow(1, 1, 80, 23);
  CrtSetTextMode(1);
  EXPECT_EQ(CrtScreenColumns(), 40);
  EXPECT_EQ(CrtGetWindow().right, 40);
  EXPECT_EQ(CrtGetWindow().bottom, 25);
  EXPECT_EQ(Ch(80, 25), ' ');  // cleared
  EXPECT_EQ(VideoMemory().video_mode, 1);
  CrtSetWindow(1, 1, 41, 25);  // off this screen
  EXPECT_EQ(CrtGetWindow().right, 40);
  CrtSetTextMode(4);  // not a text mode here: nothing changes
  EXPECT_EQ(VideoMemory().video_mode, 1);
  CrtSetTextMode(3);
  EXPECT_EQ(CrtScreenColumns(), 80);
  EXPECT_EQ(CrtGetWindow().right, 80);
}

}  // namespace
}  // namespace vek::platform
