// The saved screen: every cell comes back, the status rows included, and the
// monochrome adapter's segment is the one used when MonoMode is set.
#include <gtest/gtest.h>

#include "localterm/screen_save.h"
#include "localterm/terminal_flags.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

using platform::VideoMemory;

void Paint() {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      VideoMemory().SetCell(c, r, static_cast<uint8_t>(c * 3 + r), static_cast<uint8_t>(c + r * 7));
}

class ScreenSaveTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeScreen();
    SharedTerminalFlags() = TerminalFlags{};
    VideoMemory().Clear(0x07);
  }
};

TEST_F(ScreenSaveTest, RestoreBringsBackEveryCell) {
  for (bool snow : {false, true}) {
    SharedTerminalFlags().UseSnowCheck = snow;
    Paint();
    const auto before = VideoMemory().Snapshot();
    SaveScreen();
    EXPECT_TRUE(ScreenSaved());
    VideoMemory().Clear(0x1F);
    SharedTerminalFlags().UseSnowCheck = !snow;  // the restore uses the copy taken at save
    RestoreScreen();
    EXPECT_EQ(VideoMemory().Snapshot(), before) << "snow " << snow;
    FreeScreen();
    EXPECT_FALSE(ScreenSaved());
  }
}

TEST_F(ScreenSaveTest, SegmentFollowsMonoMode) {
  SaveScreen();
  EXPECT_EQ(SavedVideoSegment(), 0xB800);
  FreeScreen();
  SharedTerminalFlags().MonoMode = true;
  Paint();
  const auto before = VideoMemory().Snapshot();
  SaveScreen();
  EXPECT_EQ(SavedVideoSegment(), 0xB000);
  SharedTerminalFlags().MonoMode = false;  // the restore keeps the segment taken at save
  VideoMemory().Clear(0x07);
  RestoreScreen();
  EXPECT_EQ(SavedVideoSegment(), 0xB000);
  EXPECT_EQ(VideoMemory().Snapshot(), before);
}

TEST_F(ScreenSaveTest, RestoreWithoutAnImageLeavesTheScreen) {
  Paint();
  const auto before = VideoMemory().Snapshot();
  RestoreScreen();
  FreeScreen();
  EXPECT_EQ(VideoMemory().Snapshot(), before);
  EXPECT_EQ(SavedVideoSegment(), 0);
}

TEST_F(ScreenSaveTest, ASecondSaveReplacesTheFirst) {
  Paint();
  SaveScreen();
  VideoMemory().Clear(0x2A);
  const auto second = VideoMemory().Snapshot();
  SaveScreen();
  Paint();
  RestoreScreen();
  EXPECT_EQ(VideoMemory().Snapshot(), second);
}

}  // namespace
}  // namespace vek
