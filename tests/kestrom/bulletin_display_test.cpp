// The standings bulletins are ordinary display files: the door finds
// VEKTOP.ANS for an ANSI caller and VEKTOP.ASC for another in the board's
// text file directory, sends each as it is, and its local screen shows the
// bulletin's rows in its window, without a page prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestrom/display_file.h"
#include "kestrom/door_state.h"
#include "maint/bulletin_layout.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

class BulletinDisplay : public testing_support::DoorFixture {
 protected:
  BulletinDisplay() {
    exit_info.User().SetScreenLength(24);
    std::vector<StandingUser> users;
    for (int i = 0; i < 12; ++i)
      users.push_back({std::string(35, static_cast<char>('A' + i)), true, false, 100 * i, 10 * i, 50 * i, true, false});
    rows = LayOutBulletin(RankUsers(users), "Test Board", "Monday 4 March 1991");
    fs::create_directories(dir / "TXT");
    Put(dir / "TXT" / "VEKTOP.ANS", BulletinAsAnsi(rows));
    Put(dir / "TXT" / "VEKTOP.ASC", BulletinAsAscii(rows));
    config.SetTextFileDir((dir / "TXT").string());
    config.SetMorePrompt("More ? [Y/n/=] :");
  }

  void Put(const fs::path& path, const std::string& bytes) {
    testing_support::WriteFileBytes(path, bytes.data(), bytes.size());
  }

  // What the caller was sent, up to the colour the library puts back after
  // a display file.
  std::string Show(bool ansi) {
    StartLibraryOnBoard(true);
    Door().AnsiMode = ansi;
    Door().AvatarMode = false;
    line.ClearSent();
    EXPECT_TRUE(ShowFile("VEKTOP", true, true, true, ""));
    return line.Sent();
  }

  std::string RowText(std::size_t i, bool ascii) const {
    std::string text;
    for (const BulletinPiece& p : rows[i])
      for (char ch : p.text) text += ascii ? AsciiOfBulletinChar(ch) : ch;
    return text + std::string(platform::TextScreen::kColumns - text.size(), ' ');
  }

  std::vector<BulletinRow> rows;
};

TEST_F(BulletinDisplay, AnAnsiCallerGetsTheAnsiFileAndTheScreenShowsItsRows) {
  const std::string sent = Show(true);
  EXPECT_EQ(sent.find(BulletinAsAnsi(rows)), 0u) << "the file goes to the caller as it is";
  EXPECT_EQ(sent.find("More ?"), std::string::npos) << "21 rows take no page prompt";
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(testing_support::ScreenRow(static_cast<int>(i) + 1), RowText(i, false)) << "row " << i + 1;
  // The board's name in its colour, the frame in its own.
  const int name_column = static_cast<int>(RowText(1, false).find("Test Board")) + 1;
  EXPECT_EQ(platform::VideoMemory().Attr(name_column, 2), 0x0E);
  EXPECT_EQ(platform::VideoMemory().Attr(1, 1), 0x09);
  EXPECT_EQ(platform::VideoMemory().Char(1, 1), 0xC9);
}

TEST_F(BulletinDisplay, AnotherCallerGetsTheAsciiFile) {
  const std::string sent = Show(false);
  EXPECT_EQ(sent.find(BulletinAsAscii(rows)), 0u);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(testing_support::ScreenRow(static_cast<int>(i) + 1), RowText(i, true)) << "row " << i + 1;
}

}  // namespace
}  // namespace vek
