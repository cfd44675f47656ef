// vek_prg as a program on 1.x and 2.x boards built in temporary directories:
// the worked cases give the same levels, log and letters on both layouts,
// only the level bytes of a record change, and a user file of the other
// layout than CONFIG.RA's stops the run with nothing written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/hudson_records.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"

namespace vek {
namespace {

using testing_support::Quote;

namespace fs = std::filesystem;
using testing_support::Board;
using testing_support::ReadFile;
using testing_support::TestUser;
using testing_support::WriteFile;

// Set from the first argument in main before the tests start. Run changes into the board's
// directory before starting it, so a relative path would be looked up from there.
std::string g_prg;

struct RunResult {
  // Stays outside the 0 to 255 of a real exit status, so a run that gave no status can't pass for
  // success or for a refusal.
  int code = -1;
  std::string out;
};

// The order counts: the dossier numbers in the log and the record offsets in the tests follow it,
// so JOHN is dossier 1 at record 0 and ANNE dossier 3 at record 2. The number of users counts too,
// as five records make the 790 and 5080 bytes named in the expected errors.
const std::vector<TestUser> kWorkedUsers = {
    {"JOHN SMITH", 20, 10, 150},   // lowered to 10
    {"PETER BROWN", 10, 10, 150},  // stays: has to upload 7 K
    {"ANNE BLACK", 10, 0, 80},     // raised to 20
    {"SAM SYSOP", 0, 0, 500},      // level 0
    {"KATE GREEN", 20, 0, 40},     // highest level, fine
};

// A dossier line as the log holds it: 50 characters.
std::string L(const std::string& s) { return s + std::string(50 - s.size(), ' '); }

// Gives each test its own boards and runs the program on them through a shell.
class LayoutBoards : public ::testing::Test {
 protected:
  // Each directory is noted in dirs_ as it is made, so a test may build several boards and
  // TearDown still finds them all.
  fs::path MakeDir(const std::string& name) {
    fs::path d = testing_support::MakeTempDir("vek-lay-" + name);
    dirs_.push_back(d);
    return d;
  }
  void TearDown() override {
    // After a failure the boards stay on disk, so the files that differ can be looked at.
    if (!HasFailure())
      for (const fs::path& d : dirs_) fs::remove_all(d);
  }
  // Runs the program inside the board's directory and waits for it; both output streams come back
  // as one text.
  static RunResult Run(const fs::path& dir, const std::string& params) {
    const std::string out = (dir / "run.out").string();
    // The three variables are unset so that the caller's environment can't change the run,
    // LC_ALL=C fixes the locale, and RA points at the board under test. Input comes from
    // /dev/null, so a read from the keyboard meets end of file instead of hanging the test.
    const std::string cmd = "cd " + Quote(dir.string()) +
                            " && env -u VEK_SCREEN_DUMP -u VEK_VIDEO -u VEK_SPEAKER LC_ALL=C RA=" +
                            Quote(dir.string()) + " " + Quote(g_prg) + " " + params + " >" + Quote(out) +
                            " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    // The output file lies in the board's directory, so it has to go before a test lists that
    // directory and compares it with the listing from before the run.
    fs::remove(out);
    return r;
  }
  // The worked board of the layout with letters into board 2.
  Board WorkedBoard(BoardLayout layout) {
    Board b{MakeDir(std::string(LayoutName(layout))), "MSGBASE", layout};
    b.WriteAll(kWorkedUsers);
    b.WriteTemplates(" Dear @B,\r\n your level is @S again.\r\n",
                     " Dear @B,\r\n down from @R to @S, upload @Q K.\r\n");
    return b;
  }
  std::vector<fs::path> dirs_;
};

class BothLayouts : public LayoutBoards, public ::testing::WithParamInterface<BoardLayout> {};

TEST_P(BothLayouts, WorkedCasesLevelsLogAndOnlyTheLevelBytes) {
  const BoardLayout layout = GetParam();
  Board b = WorkedBoard(layout);
  // Taken before the run, since the program rewrites this file in place of the old levels.
  const std::string before = ReadFile(b.MsgBaseDir() / "USERS.BBS");
  ASSERT_EQ(before.size(), 5 * UserRecordSize(layout));
  RunResult r = Run(b.dir, "/L /M2");
  ASSERT_EQ(r.code, 0) << r.out;

  std::vector<UserRecord> users = testing_support::ReadUsers(b.MsgBaseDir() / "USERS.BBS", layout);
  ASSERT_EQ(users.size(), 5u);
  // In the order of kWorkedUsers: only the first and the third differ from the starting levels 20,
  // 10, 10, 0, 20.
  const uint16_t levels[] = {10, 10, 20, 0, 20};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(users[i].Security(), levels[i]) << users[i].Name().str();
  // The level word sits at 132 of a 1.x record and at 450 of a 2.x one.
  const std::size_t record = layout == BoardLayout::Ra2x ? 1016 : 158;
  const std::size_t level_at = layout == BoardLayout::Ra2x ? 450 : 132;
  const std::string after = ReadFile(b.MsgBaseDir() / "USERS.BBS");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The remainder gives the place within a record: ANNE's level on a 2.x board is at byte 2 *
    // 1016 + 450 = 2482 of the file, and 2482 % 1016 is 450 again. Both bytes of the 16-bit level
    // are let through, all others must be as before.
    const std::size_t in_record = i % record;
    if (in_record != level_at && in_record != level_at + 1) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // The low byte comes first in the record, and a level below 256 fits in it whole.
  EXPECT_EQ(static_cast<uint8_t>(after[level_at]), 10) << "John, lowered";
  EXPECT_EQ(static_cast<uint8_t>(after[2 * record + level_at]), 20) << "Anne, raised";

  const std::string log = ReadFile(b.dir / "VEK_PRG.LOG");
  for (const std::string& line :
       {L(" Dossier    : 1        Name   : JOHN SMITH"), L(" Conclusion : Still 20 K too much"),
        L(" Ratio not correct, Acceslevel lowered !"), L(" Dossier    : 3        Name   : ANNE BLACK"),
        L(" Uploaded enough, Acceslevel upgraded"), L(" Posting msg in Letters")})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line;
  // Searched as one string, so the two totals must follow each other directly; unlike the dossier
  // lines they are not padded to 50.
  EXPECT_NE(log.find(" Total upgraded  : 1\r\n Total downgraded: 1\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Layouts, BothLayouts, ::testing::Values(BoardLayout::Ra1x, BoardLayout::Ra2x),
                         [](const auto& info) { return info.param == BoardLayout::Ra2x ? "Ra2x" : "Ra1x"; });

TEST_F(LayoutBoards, The2xBoardGivesTheSameLogAndLettersAsThe1xBoard) {
  Board one = WorkedBoard(BoardLayout::Ra1x);
  Board two = WorkedBoard(BoardLayout::Ra2x);
  ASSERT_EQ(Run(one.dir, "/L /M2").code, 0);
  RunResult r = Run(two.dir, "/L /M2");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadFile(two.dir / "VEK_PRG.LOG"), ReadFile(one.dir / "VEK_PRG.LOG"));
  // The letters: the same texts, index and addressees; headers differ only
  // in the time and date of posting.
  for (const char* file : {"msgtxt.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs"})
    EXPECT_EQ(ReadFile(two.MsgBaseDir() / file), ReadFile(one.MsgBaseDir() / file)) << file;
  const std::string h1 = ReadFile(one.MsgBaseDir() / "msghdr.bbs");
  const std::string h2 = ReadFile(two.MsgBaseDir() / "msghdr.bbs");
  // Two letters, one for the lowered user and one for the raised one. The size is asserted because
  // the copies below read two whole headers from each string.
  ASSERT_EQ(h1.size(), 2u * MsgHeader::kSize);
  ASSERT_EQ(h2.size(), h1.size());
  for (std::size_t p = 0; p < 2; ++p) {
    MsgHeader a, b;
    std::copy_n(h1.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, a.bytes.begin());
    std::copy_n(h2.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, b.bytes.begin());
    EXPECT_EQ(b.MsgNum(), a.MsgNum());
    EXPECT_EQ(b.WhoTo(), a.WhoTo());
    EXPECT_EQ(b.WhoFrom(), a.WhoFrom());
    EXPECT_EQ(b.Subject(), a.Subject());
    EXPECT_EQ(b.Board(), a.Board());
    EXPECT_EQ(b.StartBlock(), a.StartBlock());
    EXPECT_EQ(b.NumBlocks(), a.NumBlocks());
  }
}

// What the run says to do after a file of the other layout, on a line of its own.
const std::string kLayoutNextStep =
    "set RA to the system directory of the board this file belongs to: a board's CONFIG.RA, USERS.BBS, MESSAGES.RA "
    "and EXITINFO.BBS are of one layout\n";

TEST_F(LayoutBoards, AUserFileOfTheOtherLayoutStopsTheRunWithNothingWritten) {
  // The sizes leave no doubt about the layout: 790 is 5 * 158 and no multiple of 1016, 5080 is 5 *
  // 1016 and leaves 24 when divided by 158.
  struct Case {
    BoardLayout config, users;
    std::string out;
  } cases[] = {
      {BoardLayout::Ra2x, BoardLayout::Ra1x,
       "\xFE ERROR: users.bbs is 790 bytes, whole 158-byte records of the 1.x layout, not the 1016-byte records "
       "of the RemoteAccess 2.x layout that CONFIG.RA (version 0250h) names\n"},
      {BoardLayout::Ra1x, BoardLayout::Ra2x,
       "\xFE ERROR: users.bbs is 5080 bytes, whole 1016-byte records of the 2.x layout, not the 158-byte records "
       "of the RemoteAccess 1.x layout that CONFIG.RA (version 0000h) names\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.config)) + " CONFIG.RA");
    Board b{MakeDir("mixed"), "", c.config};
    b.WriteAll({});
    // Written after WriteAll, so that this user file is the one left on a board whose CONFIG.RA is
    // of the other layout.
    WriteFile(b.dir / "USERS.BBS", testing_support::UsersBytes(kWorkedUsers, c.users));
    // An earlier log makes it visible if the refused run truncates or appends to it.
    WriteFile(b.dir / "VEK_PRG.LOG", "the last run's log\r\n");
    const std::string users = ReadFile(b.dir / "USERS.BBS");
    std::vector<fs::path> files_before;
    for (const auto& e : fs::directory_iterator(b.dir)) files_before.push_back(e.path());
    RunResult r = Run(b.dir, "/L /M2");
    EXPECT_EQ(r.code, 1);
    // Compared whole, so any further line on either stream fails the test too.
    EXPECT_EQ(r.out, c.out + kLayoutNextStep);
    EXPECT_EQ(ReadFile(b.dir / "USERS.BBS"), users);
    EXPECT_EQ(ReadFile(b.dir / "VEK_PRG.LOG"), "the last run's log\r\n");
    std::vector<fs::path> files_after;
    for (const auto& e : fs::directory_iterator(b.dir)) files_after.push_back(e.path());
    // A directory iterator gives its entries in no fixed order, so both lists are sorted before
    // they are compared.
    std::sort(files_before.begin(), files_before.end());
    std::sort(files_after.begin(), files_after.end());
    EXPECT_EQ(files_after, files_before) << "no message base, no staging file";
  }
}

// MESSAGES.RA of the other layout (RemoteAccess 1.x's 200 records of 128
// bytes on a 2.x board, or 2.x records on a 1.x board) would be read as
// records of the wrong size: no board name found and letters to a board of
// no name. The run stops, naming the file, with nothing written.
TEST_F(LayoutBoards, AMessageAreaFileOfTheOtherLayoutStopsTheRunWithNothingWritten) {
  struct Case {
    BoardLayout config, areas;
    // Chosen so that the size fits one layout only: 200 * 128 = 25600 is no multiple of 224, and 5
    // * 224 = 1120 is no multiple of 128.
    int records;
    std::string out;
  } cases[] = {
      {BoardLayout::Ra2x, BoardLayout::Ra1x, 200,
       "\xFE ERROR: MESSAGES.RA is 25600 bytes, whole 128-byte records of the 1.x layout, not the 224-byte "
       "records of the RemoteAccess 2.x layout that CONFIG.RA (version 0250h) names\n"},
      {BoardLayout::Ra1x, BoardLayout::Ra2x, 5,
       "\xFE ERROR: MESSAGES.RA is 1120 bytes, whole 224-byte records of the 2.x layout, not the 128-byte "
       "records of the RemoteAccess 1.x layout that CONFIG.RA (version 0000h) names\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.config)) + " CONFIG.RA");
    // The user file matches CONFIG.RA here, so the area file alone is of the other layout.
    Board b = WorkedBoard(c.config);
    std::vector<std::string> names;
    for (int n = 1; n <= c.records; ++n) names.push_back("Board " + std::to_string(n));
    // A second Board over the same directory, differing only in layout, writes the area file;
    // CONFIG.RA keeps the layout of b.
    Board{b.dir, "MSGBASE", c.areas}.WriteBoards(names);
    WriteFile(b.dir / "VEK_PRG.LOG", "the last run's log\r\n");
    const std::string users = ReadFile(b.MsgBaseDir() / "USERS.BBS");
    // Goes into subdirectories, because this board keeps its message base in MSGBASE and a new
    // file there must show as well.
    auto listing = [&b] {
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(b.dir)) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      return files;
    };
    const std::vector<fs::path> files_before = listing();
    // The second run must be refused with the same words, which shows that the first left nothing
    // behind that changes the outcome.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      RunResult r = Run(b.dir, "/L /M2");
      EXPECT_EQ(r.code, 1) << "run " << attempt;
      EXPECT_EQ(r.out, c.out + kLayoutNextStep) << "run " << attempt;
    }
    EXPECT_EQ(ReadFile(b.MsgBaseDir() / "USERS.BBS"), users);
    EXPECT_EQ(ReadFile(b.dir / "VEK_PRG.LOG"), "the last run's log\r\n");
    EXPECT_EQ(listing(), files_before) << "no message base, no staging file";
  }
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Checked after InitGoogleTest, which takes its own flags out of argv, so that argv[1] is the
  // program even when test flags were given.
  if (argc < 2) {
    std::fprintf(stderr, "usage: maint_layouts_e2e_tests VEK_PRG\n");
    return 2;
  }
  vek::g_prg = argv[1];
  return RUN_ALL_TESTS();
}
