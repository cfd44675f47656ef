// Real display files from real boards through the previewer's path: every
// one renders without a fault, and the AVATAR and ANSI forms of one screen
// look the same.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/screen_render.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using platform::TextScreen;
using platform::VideoMemory;

fs::path CorpusDir() { return fs::path(VEK_CORPUS_DIR); }

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no display-file corpus at " << CorpusDir();
    platform::SetClock(&clock_);
    platform::SetSpeaker(&speaker_);
  }
  void TearDown() override {
    platform::SetSpeaker(nullptr);
    platform::SetClock(nullptr);
    platform::CrtReset();
    StartLocalTerminal();
  }
  std::array<uint16_t, TextScreen::kCells> Render(const std::string& bytes) {
    platform::CrtReset();
    VideoMemory().Clear(0x07);
    StartMusic();
    StartLocalTerminal();
    FeedDisplayFile(bytes);
    return VideoMemory().Snapshot();
  }
  platform::FakeClock clock_;
  platform::SilentSpeaker speaker_;
};

TEST_F(CorpusTest, EveryFileRenders) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir())) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".ans" && ext != ".avt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = testing_support::ReadFile(entry.path());
    Render(bytes);
    EXPECT_EQ(ScreenAsPlainText().size() > 0, true);
    EXPECT_FALSE(ScreenAsColourText().empty());
    // The cursor stays inside the screen, whatever the file did.
    EXPECT_GE(VideoMemory().cursor_column, 1);
    EXPECT_LE(VideoMemory().cursor_column, 80);
    EXPECT_GE(VideoMemory().cursor_row, 1);
    EXPECT_LE(VideoMemory().cursor_row, 25);
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST_F(CorpusTest, FeedingStopsAtCtrlZOutsideASequence) {
  // LD-AF1.ANS ends in a Ctrl-Z and a SAUCE record, which is never shown.
  const std::string ansi = testing_support::ReadFile(CorpusDir() / "LD-AF1.ANS");
  ASSERT_FALSE(ansi.empty());
  platform::CrtReset();
  StartLocalTerminal();
  const size_t fed = FeedDisplayFile(ansi);
  ASSERT_LT(fed, ansi.size());
  EXPECT_EQ(ansi[fed], '\x1a');
  EXPECT_EQ(ansi.compare(fed + 1, 5, "SAUCE"), 0);
  // Members01.avt's Ctrl-Z bytes are repeat counts inside sequences: data.
  const std::string avatar = testing_support::ReadFile(CorpusDir() / "Members01.avt");
  ASSERT_NE(avatar.find('\x1a'), std::string::npos);
  platform::CrtReset();
  StartLocalTerminal();
  EXPECT_EQ(FeedDisplayFile(avatar), avatar.size());
}

// What a viewer sees of a cell: the glyph, the background of a blank, the
// foreground of a full block, both colours of anything else.
uint16_t Visible(uint16_t cell) {
  const uint8_t ch = static_cast<uint8_t>(cell);
  if (ch == ' ' || ch == 0 || ch == 255) return static_cast<uint16_t>(' ' | (cell & 0xF000));
  if (ch == 0xDB) return static_cast<uint16_t>(cell & 0x0FFF);
  return cell;
}

TEST_F(CorpusTest, MembersScreenIsTheSameInAvatarAndAnsi) {
  const auto avt = Render(testing_support::ReadFile(CorpusDir() / "Members01.avt"));
  const auto ans = Render(testing_support::ReadFile(CorpusDir() / "Members01.ans"));
  for (size_t i = 0; i < avt.size(); ++i) {
    // The two files colour some cells differently where it cannot show
    // (the foreground of a blank, the background of a full block).
    EXPECT_EQ(Visible(avt[i]), Visible(ans[i]))
        << "column " << i % 80 + 1 << " row " << i / 80 + 1 << std::hex << ": " << avt[i] << " vs "
        << ans[i];
  }
}

}  // namespace
}  // namespace vek
