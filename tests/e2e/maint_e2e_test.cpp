// vek_prg run as a program on boards built in temporary directories: the
// worked cases in USERS.BBS, the log line by line, the Hudson files after
// letters into an empty and an existing base, every start-up error with its
// text and exit code, the silent output, the final screen, and a user file
// of more than 32767 records.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "msgbase/hudson_base.h"
#include "tests/board/ra1x_offsets.h"
#include "tests/msgbase/base_offsets.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"
#include "tests/support/wait_until.h"

namespace vek {
namespace {

using testing_support::Quote;

namespace fs = std::filesystem;
using testing_support::Board;
using testing_support::ReadFile;
using testing_support::TestUser;
using testing_support::WriteFile;

// Set by main from the command line before the tests run. Run and StartPrg change into the board's
// directory before they start g_prg, so its path has to be absolute; a relative one would be
// looked up from there.
std::string g_prg, g_mkboard, g_msgdump;

// What a finished run left: its exit code, or -1 when the wait status shows no normal exit, and
// what it wrote to standard output and standard error in the order it came.
struct RunResult {
  int code = -1;
  std::string out;
};

// Gives each test a directory of its own and a Board to fill it with. A test writes the board
// files, lets Run start the program on them, and then reads the files back as bytes or records, so
// a check rests on what reached the disk.
class MaintE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: CONFIG.RA has room for 60 characters of message base directory.
    dir_ = testing_support::MakeTempDir("vek-e2e");
    board_ = Board{dir_, ""};
  }
  // A failed test leaves its directory behind, so the board, log and message base it failed on can
  // be looked at.
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Runs vek_prg in the board's directory; stdout and stderr together.
  RunResult Run(const std::string& params, const std::string& env = "") {
    // The capture file lies inside the board's directory and is removed again below, before Run
    // returns. Tests that compare the whole directory before and after a run would otherwise count
    // it as a new file.
    std::string out = (dir_ / "run.out").string();
    // The caller's env text comes after RA=, and env lets a later assignment win: "RA=" in it
    // empties the variable, and VEK_SCREEN_DUMP= sets again what -u has just taken out. As env
    // runs whatever follows the assignments, the text may also end in a command that starts the
    // program, as the setpriv test does.
    std::string cmd = "cd " + Quote(dir_.string()) + " && env -u VEK_SCREEN_DUMP -u VEK_VIDEO -u VEK_SPEAKER RA=" +
                      Quote(dir_.string()) + " " + env + " " + Quote(g_prg) + " " + params + " >" +
                      Quote(out) + " 2>&1 </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    // std::system hands back a wait status, not an exit code. The -1 lies outside 0 to 255, so it
    // cannot be mistaken for a code the program chose.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    fs::remove(out);
    return r;
  }

  // Splits the log at CR LF and drops the two end bytes. "a\r\n\r\n" gives "a" and "": the search
  // finds 1, goes on at 3, finds 3 and stops at 5. An empty log gives no lines.
  std::vector<std::string> LogLines() const {
    std::string log = ReadFile(dir_ / "VEK_PRG.LOG");
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t end = log.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every log line ends in CR LF";
      // A tail without CR LF has already failed the test above. The loop has to end here, since
      // npos + 2 would wrap round and start near the beginning of the log again.
      if (end == std::string::npos) break;
      lines.push_back(log.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  fs::path dir_;
  Board board_;
};

// A dossier line as the log holds it: 50 characters.
std::string L(const std::string& s) { return s + std::string(50 - s.size(), ' '); }

// The numbers are level, K uploaded and K downloaded. With 100 K free and 3 K for each K uploaded,
// John is 150 - 100 = 50 K over, earns 10 x 3 = 30 K and is 20 K too much, so he goes down. Anne
// has 100 - 80 = 20 K left and goes up. Many tests count on this order: the changed users are at
// index 0 and 2, and John comes first.
const std::vector<TestUser> kWorkedUsers = {
    {"JOHN SMITH", 20, 10, 150},  // lowered to 10
    {"PETER BROWN", 10, 10, 150}, // stays: has to upload 7 K
    {"ANNE BLACK", 10, 0, 80},    // raised to 20
    {"SAM SYSOP", 0, 0, 500},     // level 0
    {"KATE GREEN", 20, 0, 40},    // highest level, fine
};

std::vector<std::string> LogHeader(int users, int up, int down) {
  return {"- THE VEKMARK SYSTEM  v2.51 -",
          "",
          "Ratio maintenance: every user is weighed, lowered or raised",
          std::string(60, '-'),
          "",
          " Total users     : " + std::to_string(users),
          " Total upgraded  : " + std::to_string(up),
          " Total downgraded: " + std::to_string(down),
          ""};
}

// Checks the same run from three sides: the levels as records, USERS.BBS byte by byte, and the log
// as a full list of lines. A stray write into a neighbouring field shows up in the second even if
// the levels are right.
TEST_F(MaintE2E, WorkedCasesLevelsAndTheLogExactly) {
  board_.WriteAll(kWorkedUsers);
  const std::string before = ReadFile(dir_ / "USERS.BBS");
  RunResult r = Run("/L");
  ASSERT_EQ(r.code, 0) << r.out;

  std::vector<UserRecord> users = testing_support::ReadUsers(dir_ / "USERS.BBS");
  ASSERT_EQ(users.size(), 5u);
  const uint16_t levels[] = {10, 10, 20, 0, 20};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(users[i].Security(), levels[i]) << users[i].Name().str();
  // Only the two level bytes of the changed users differ.
  std::string after = ReadFile(dir_ / "USERS.BBS");
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The place of the byte within its 158-byte record. Byte 475, for instance, is 475 - 3 x 158 =
    // 1, the second byte of the fourth user.
    std::size_t in_record = i % 158;
    bool level = in_record == user_field::Security || in_record == user_field::Security + 1;
    if (!level) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }

  // Two dossiers of eight lines follow the header: one line that depends on the user before, six
  // lines of figures, and an empty line. That first line is empty for John, who has nobody before
  // him, and 50 blanks for Anne, who comes after a user whose level stays.
  std::vector<std::string> expected = LogHeader(5, 1, 1);
  for (const std::string& line :
       {std::string(), L(" Dossier    : 1        Name   : JOHN SMITH"), L(" Level      : 20       Free K : 100"),
        L(" Download   : 150      Upload : 10"), L(" Too much   : 50       x 3    : 30"),
        L(" Conclusion : Still 20 K too much"), L(" Ratio not correct, Acceslevel lowered !"), std::string(),
        std::string(50, ' '), L(" Dossier    : 3        Name   : ANNE BLACK"), L(" Level      : 10       Free K : 100"),
        L(" Download   : 80       Upload : 0"), L(" Available  : 20       x 3    : 0"),
        L(" Conclusion : Still 20 K available"), L(" Uploaded enough, Acceslevel upgraded"), std::string()})
    expected.push_back(line);
  EXPECT_EQ(LogLines(), expected);
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.TMP"));
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
}

TEST_F(MaintE2E, TheLineBeforeADossierAfterALevelZeroUser) {
  board_.WriteAll({{"SAM SYSOP", 0, 0, 500}, {"JOHN SMITH", 20, 10, 150}});
  ASSERT_EQ(Run("/L").code, 0);
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 9u + 8u);
  EXPECT_EQ(log[9], L(" user has level 0, no comment"));
}

// Neither user changes: Kate is at the highest level and within her free K, and Sam has level 0.
// The log must then hold the nine header lines and nothing about either of them.
TEST_F(MaintE2E, NoChangeGivesHeaderAndTotalsOnly) {
  board_.WriteAll({{"KATE GREEN", 20, 0, 40}, {"SAM SYSOP", 0, 0, 1}});
  ASSERT_EQ(Run("/L").code, 0);
  EXPECT_EQ(LogLines(), LogHeader(2, 0, 0));
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.TMP"));
}

TEST_F(MaintE2E, WithoutLTheOldLogStaysAndASecondLogReplacesTheFirst) {
  board_.WriteAll(kWorkedUsers);
  WriteFile(dir_ / "VEK_PRG.LOG", "old log\r\n");
  ASSERT_EQ(Run("").code, 0);
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.LOG"), "old log\r\n");
  // The run without /L has already changed the levels. The users are put back so that the next run
  // again has John to lower and Anne to raise, and so two dossiers to log.
  board_.WriteUsers(kWorkedUsers);
  ASSERT_EQ(Run("/L").code, 0);
  EXPECT_EQ(LogLines().size(), 9u + 16u) << "two changed users";
  ASSERT_EQ(Run("/L").code, 0);  // the levels are settled now
  EXPECT_EQ(LogLines(), LogHeader(5, 0, 0)) << "the second log replaces the first";
}

// Reads the counters of the base in dir. At most one record's worth of bytes is copied, so a short
// file leaves the rest of info as it was constructed and a long one cannot run past its end.
MsgInfo InfoOf(const fs::path& dir) {
  MsgInfo info;
  std::string raw = ReadFile(dir / "msginfo.bbs");
  std::copy_n(raw.begin(), std::min(raw.size(), info.bytes.size()), info.bytes.begin());
  return info;
}

// The header at position p, counted from 0, so message number 1 of a new base is at 0. The file
// must hold p + 1 whole headers, as the copy takes a full record without looking at the size;
// callers compare the file size or count the headers first.
MsgHeader HeaderOf(const fs::path& dir, std::size_t p) {
  MsgHeader h;
  std::string raw = ReadFile(dir / "msghdr.bbs");
  std::copy_n(raw.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, h.bytes.begin());
  return h;
}

// Joins the text blocks that belong to one header: NumBlocks of them, from StartBlock on. Each
// takes 256 bytes in the file whatever its length, so block 6 starts at byte 1536, and Chars gives
// the used part.
std::string TextOf(const fs::path& dir, const MsgHeader& h) {
  std::string raw = ReadFile(dir / "msgtxt.bbs");
  std::string text;
  for (std::size_t b = h.StartBlock(); b < std::size_t{h.StartBlock()} + h.NumBlocks(); ++b) {
    MsgTextBlock block;
    std::copy_n(raw.begin() + static_cast<long>(b * 256), 256, block.bytes.begin());
    text += block.Chars().str();
  }
  return text;
}

TEST_F(MaintE2E, LettersIntoAnEmptyBase) {
  // Has to be set before WriteAll, which lays out the board by it: USERS.BBS and the message base
  // then belong in MSGBASE and not beside CONFIG.RA.
  board_.msgbase_sub = "MSGBASE";
  board_.WriteAll(kWorkedUsers);
  // The first text is for raised users, the second for lowered ones. For John @B gives his first
  // name, @R the old level 20, @S the new level 10 and @Q the K to upload: 20 K too much divided
  // by 3 is 6.67, and the letter says 6.
  board_.WriteTemplates(" Dear @B,\r\n your level is @S again.\r\n", " Dear @B,\r\n down from @R to @S, upload @Q K.\r\n");
  RunResult r = Run("/L /M2");
  ASSERT_EQ(r.code, 0) << r.out;
  const fs::path base = dir_ / "MSGBASE";
  // The files are plain arrays, so their sizes count their records: 3 bytes of index, 187 of
  // header and 36 of recipient index for each letter, 256 for each text block, and one counter
  // record of 406 whatever the number of letters.
  EXPECT_EQ(fs::file_size(base / "msgidx.bbs"), 2u * 3);
  EXPECT_EQ(fs::file_size(base / "msghdr.bbs"), 2u * 187);
  EXPECT_EQ(fs::file_size(base / "msgtoidx.bbs"), 2u * 36);
  EXPECT_EQ(fs::file_size(base / "msginfo.bbs"), 406u);
  EXPECT_EQ(fs::file_size(base / "msgtxt.bbs"), 2u * 256);
  MsgInfo info = InfoOf(base);
  EXPECT_EQ(info.LowMsg(), 0);
  EXPECT_EQ(info.HighMsg(), 2);
  EXPECT_EQ(info.TotalMsgs(), 2);
  // The counters are kept by board number, so both letters count for board 2, the one given with
  // /M2, and none for board 1.
  EXPECT_EQ(info.ActiveMsgs(2), 2);
  EXPECT_EQ(info.ActiveMsgs(1), 0);

  MsgHeader first = HeaderOf(base, 0), second = HeaderOf(base, 1);
  EXPECT_EQ(first.MsgNum(), 1);
  EXPECT_EQ(first.WhoTo(), "JOHN SMITH");
  EXPECT_EQ(first.WhoFrom(), "Sam Sysop");
  EXPECT_EQ(first.Subject(), "Your ratio");
  EXPECT_EQ(first.Board(), 2);
  EXPECT_EQ(first.MsgAttr(), 72);
  // The time and date come from the clock of the run, so just their length and separator can be
  // compared.
  EXPECT_EQ(first.PostTime().size(), 5u);
  EXPECT_EQ(first.PostTime()[2], ':');
  EXPECT_EQ(first.PostDate().size(), 8u);
  EXPECT_EQ(first.PostDate()[2], '-');
  EXPECT_EQ(first.StartBlock(), 0);
  EXPECT_EQ(first.NumBlocks(), 1);
  EXPECT_EQ(TextOf(base, first), " Dear JOHN,\r\n down from 20 to 10, upload 6 K.\r\n\r\n--- VEK v2.51\r\n\r\n");
  EXPECT_EQ(second.MsgNum(), 2);
  EXPECT_EQ(second.WhoTo(), "ANNE BLACK");
  EXPECT_EQ(second.StartBlock(), 1);
  EXPECT_EQ(TextOf(base, second), " Dear ANNE,\r\n your level is 20 again.\r\n\r\n--- VEK v2.51\r\n\r\n");
  std::string idx = ReadFile(base / "msgidx.bbs");
  // Two index records of three bytes: the message number with its low byte first, then the board.
  // The length 6 has to be given, since a string built from the literal alone would end at the
  // first zero byte, after one character.
  EXPECT_EQ(idx, std::string("\x01\x00\x02\x02\x00\x02", 6));

  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 9u + 16u);
  EXPECT_EQ(log[9], L(" Dossier    : 1        Name   : JOHN SMITH")) << "with /M the record starts with the user";
  EXPECT_EQ(log[15], L(" Posting msg in Letters"));
  EXPECT_EQ(log[16], "");

  // The dump tool reads the same letters.
  std::string dump_out = (dir_ / "dump.out").string();
  // The output goes to dir_, outside the MSGBASE directory that the tool is reading.
  ASSERT_EQ(std::system((Quote(g_msgdump) + " " + Quote(base.string()) + " >" + Quote(dump_out)).c_str()), 0);
  std::string dump = ReadFile(dump_out);
  EXPECT_NE(dump.find("To:   ANNE BLACK"), std::string::npos) << dump;
  EXPECT_NE(dump.find("down from 20 to 10"), std::string::npos) << dump;
  // A board that is no number is refused rather than read as "every board".
  EXPECT_NE(std::system((Quote(g_msgdump) + " --board x " + Quote(base.string()) + " >/dev/null 2>&1").c_str()), 0);
}

std::string PadTo(const std::string& s, std::size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }

// The figure after "Upload" and the one after "You downloaded" in a
// lowered user's letter of the sample template; -1 where missing.
std::pair<int, int> LetterFigures(const std::string& text) {
  auto after = [&](const std::string& head) {
    const std::size_t at = text.find(head);
    if (at == std::string::npos) return -1;
    std::size_t from = at + head.size();
    while (from < text.size() && (text[from] == ' ' || text[from] == '\r' || text[from] == '\n')) ++from;
    return std::atoi(text.c_str() + from);
  };
  return {after("You downloaded"), after("Upload")};
}

// The sample letters as shipped (examples/ and the ones vek_mkboard writes,
// which are the same) state true figures for every user of a table, run for
// real: the K downloaded past what the free download and the uploads allow,
// and K to upload such that uploading exactly that gives the level back at
// the next run while one K less does not.
TEST_F(MaintE2E, TheSampleLettersStateTrueFiguresForEveryUser) {
  const std::string up = ReadFile(fs::path(VEK_EXAMPLES_DIR) / "VEK_PRG.UP");
  const std::string down = ReadFile(fs::path(VEK_EXAMPLES_DIR) / "VEK_PRG.DOW");
  ASSERT_FALSE(down.empty());
  const fs::path sample = dir_ / "sample";
  ASSERT_EQ(std::system((Quote(g_mkboard) + " " + Quote(sample.string()) + " >/dev/null").c_str()), 0);
  EXPECT_EQ(ReadFile(sample / "VEK_PRG.UP"), up) << "vek_mkboard writes the letters examples/ ships";
  EXPECT_EQ(ReadFile(sample / "VEK_PRG.DOW"), down) << "vek_mkboard writes the letters examples/ ships";
  fs::remove_all(sample);

  struct Case {
    const char* name;
    TestUser user;   // at a rule's to-level, lowered by the first run
    uint16_t from;   // the level it is lowered to
    int over;        // K past what the free download and the uploads allow
    int to_upload;   // the least K that gives the level back
  };
  // 100 K free, 10 20 3, 30 40 2, 50 60 4 free=10.
  const std::vector<Case> cases = {
      {"20 K not covered at 1:3", {"JOHN SMITH", 20, 10, 150}, 10, 20, 7},
      {"a balance the ratio divides", {"EVEN STEVEN", 20, 10, 151}, 10, 21, 7},
      {"one K over", {"JUST OVER", 20, 0, 101}, 10, 1, 1},
      {"no uploads at 1:2", {"NEVER UPLOADS", 40, 0, 300}, 30, 200, 100},
      {"an odd balance at 1:2", {"ODD ONE", 40, 5, 211}, 30, 101, 51},
      {"a rule's own free download at 1:4", {"OWN FREE", 60, 3, 100}, 50, 78, 20},
      {"a long way to go", {"HEAVY USER", 20, 1000, 9000}, 10, 5900, 1967},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    board_.WriteAll({c.user});
    board_.WriteControl("100\r\n3\r\n10 20 3\r\n30 40 2\r\n50 60 4 free=10\r\n");
    board_.WriteTemplates(up, down);
    ASSERT_EQ(Run("/S /M2").code, 0);
    ASSERT_EQ(testing_support::ReadUsers(dir_ / "USERS.BBS")[0].Security(), c.from);
    const std::string letter = TextOf(dir_, HeaderOf(dir_, 0));
    const auto [over, to_upload] = LetterFigures(letter);
    EXPECT_EQ(over, c.over) << letter;
    EXPECT_EQ(to_upload, c.to_upload) << letter;
    // The next run, after uploads of one K less than the letter names, then of that K.
    for (const int more : {to_upload - 1, to_upload}) {
      TestUser after = c.user;
      after.security = c.from;
      after.uploads_k = static_cast<uint16_t>(c.user.uploads_k + more);
      board_.WriteUsers({after});
      ASSERT_EQ(Run("/S").code, 0);
      EXPECT_EQ(testing_support::ReadUsers(dir_ / "USERS.BBS")[0].Security(), more == to_upload ? c.user.security : c.from)
          << "after uploading " << more << " K";
    }
  }
}

// The dry run's summary names each user it would warn and each user in a
// grace already, with the day of the lowering; its end screen says that
// nothing was written.
TEST_F(MaintE2E, ADryRunNamesTheUsersItWouldWarnAndThoseInGrace) {
  board_.WriteAll({{"NEW WARNING", 20, 10, 150}, {"SECOND NIGHT", 20, 10, 150}, {"JUST FINE", 20, 100, 150}});
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  // SECOND NIGHT was warned two days ago.
  const auto day = [](int offset) {
    const std::time_t t = std::time(nullptr) + offset * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char iso[16], board[16];
    std::strftime(iso, sizeof iso, "%Y-%m-%d", &tm);
    std::strftime(board, sizeof board, "%m-%d-%y", &tm);
    return std::pair<std::string, std::string>{iso, board};
  };
  WriteFile(dir_ / "VEK_PRG.GRC", "2 " + day(-2).first + " SECOND NIGHT\r\n");
  const std::string before = ReadFile(dir_ / "USERS.BBS");
  const std::string dump = (dir_ / "screen.txt").string();
  const RunResult r = Run("/N", "LC_ALL=C VEK_SCREEN_DUMP=" + Quote(dump));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir_ / "USERS.BBS"), before);
  const std::string summary =
      "Under grace= it would warn 1 and leave 1 in grace, each lowered on the day given unless the ratio is kept by\n"
      "then (level now):\n"
      "  " + PadTo("NEW WARNING", 35) + " 20   warned: lowered on " + day(7).second + "\n" +
      "  " + PadTo("SECOND NIGHT", 35) + " 20   in grace: lowered on " + day(5).second + "\n";
  EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  const std::string screen = ReadFile(dump);
  EXPECT_NE(screen.find("Dry run: nothing was written, USERS.BBS is as it was."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("have their levels in USERS.BBS"), std::string::npos) << screen;
}

TEST_F(MaintE2E, LettersIntoAnExistingBaseWithTheBuiltInTexts) {
  board_.WriteAll(kWorkedUsers);
  SetHudsonBasePath(dir_.string());
  ASSERT_EQ(OpenHudsonBase().code, 0);
  for (int i = 0; i < 3; ++i) {
    MsgHeader h;
    h.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
    h.SetWhoTo("OLD READER");
    h.SetBoard(1);
    MsgText t;
    MsgTextAppend(t, std::string(200, 'o'));
    MsgTextAppend(t, std::string(200, 'p'));
    ASSERT_EQ(PostHudsonMessage(h, t).code, 0);
  }
  ASSERT_EQ(CloseHudsonBase().code, 0);

  RunResult r = Run("/M5");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, 49), "Cannot find VEK_PRG.UP!\nCannot find VEK_PRG.DOW!\n");
  EXPECT_EQ(fs::file_size(dir_ / "msgidx.bbs"), 5u * 3);
  EXPECT_EQ(fs::file_size(dir_ / "msghdr.bbs"), 5u * 187);
  EXPECT_EQ(fs::file_size(dir_ / "msgtoidx.bbs"), 5u * 36);
  MsgInfo info = InfoOf(dir_);
  EXPECT_EQ(info.HighMsg(), 5);
  EXPECT_EQ(info.TotalMsgs(), 5);
  EXPECT_EQ(info.ActiveMsgs(1), 3);
  EXPECT_EQ(info.ActiveMsgs(5), 2);
  MsgHeader fourth = HeaderOf(dir_, 3), fifth = HeaderOf(dir_, 4);
  EXPECT_EQ(fourth.MsgNum(), 4);
  EXPECT_EQ(fourth.StartBlock(), 6) << "after the 3 x 2 blocks already there";
  EXPECT_EQ(fifth.StartBlock(), 6 + fourth.NumBlocks());
  EXPECT_EQ(fs::file_size(dir_ / "msgtxt.bbs"), static_cast<std::uintmax_t>(fifth.StartBlock() + fifth.NumBlocks()) * 256);
  std::string lowered = TextOf(dir_, fourth);
  EXPECT_EQ(lowered.substr(0, 13), " Dear JOHN,\r\n");
  EXPECT_NE(lowered.find(" so that we prevent you of becoming too selfish.\r\n"), std::string::npos);
  EXPECT_EQ(lowered.substr(lowered.size() - 19), "\r\n--- VEK v2.51\r\n\r\n");
  EXPECT_EQ(fourth.NumBlocks(), (lowered.size() + 254) / 255);
  EXPECT_GE(fourth.NumBlocks(), 2);
  EXPECT_EQ(TextOf(dir_, HeaderOf(dir_, 0)), std::string(200, 'o') + std::string(200, 'p')) << "old text kept";
}

TEST_F(MaintE2E, BadBoardNumbers) {
  board_.WriteAll(kWorkedUsers);
  const std::string before = ReadFile(dir_ / "USERS.BBS");
  struct Case {
    const char* params;
    const char* out;
  };
  // The output is compared as a whole, so the small differences in wording belong to what is
  // checked: a missing number and a word both count as 0, and the runs with /S begin the message
  // with a capital.
  const Case cases[] = {
      {"/M", "Error: unknown msg board number 0\n"},
      {"/Mfive", "Error: unknown msg board number 0\n"},
      {"/M200", "Error: unknown msg board number 200\n"},
      {"/S /M0", "Error: Unknown msg board number 0\n"},
      {"/S /L /M300", "Error: Unknown msg board 300\n"},
  };
  // After each, what to do.
  const std::string next = "give /M the number of a message board of MESSAGES.RA, 1 to 199, with no blank: /M5 "
                           "(vek_prg --check lists them)\n";
  for (const Case& c : cases) {
    RunResult r = Run(c.params);
    EXPECT_EQ(r.code, 1) << c.params;
    EXPECT_EQ(r.out, c.out + next) << c.params;
  }
  // None of the refused runs may have changed a level, though the board has two users that a
  // normal run would change.
  EXPECT_EQ(ReadFile(dir_ / "USERS.BBS"), before);
  // The highest number accepted, to set the limit against the refused 200 above.
  EXPECT_EQ(Run("/M199").code, 0) << "board 199 is fine";
}

TEST_F(MaintE2E, StartUpErrors) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* params;
    std::string env;
    std::string out;
    int code;
  };
  const std::string mark = "\xE2\x96\xA0";  // CP437 254 as UTF-8 under a UTF-8 locale
  const std::vector<Case> cases = {
      {"RA missing", [](const fs::path&) {}, "", "RA=",
       "\xFE ERROR: RA environment variable not found\n"
       "set RA to the board's system directory, where CONFIG.RA is\n",
       1},
      {"CONFIG.RA missing", [](const fs::path& d) { fs::remove(d / "CONFIG.RA"); }, "", "",
       "\xFE ERROR: " + dir_.string() + "/CONFIG.RA not found\n"
       "CONFIG.RA is looked for in the current directory, then in the system directory RA names (" + dir_.string() +
           "/): set RA to the board's system directory, where CONFIG.RA is\n",
       1},
      {"CONFIG.RA short", [](const fs::path& d) { WriteFile(d / "CONFIG.RA", "short"); }, "", "",
       "\xFE ERROR: Cannot read " + dir_.string() + "/CONFIG.RA\n"
       "\xFE ERROR: CONFIG.RA is 5 bytes, not the 6331 of the RemoteAccess 2.x layout that its version 6873h names\n",
       1},
      {"MESSAGES.RA missing", [](const fs::path& d) { fs::remove(d / "MESSAGES.RA"); }, "/M2", "",
       "Error: " + dir_.string() + "/messages.ra not found\n"
       "MESSAGES.RA is looked for in the current directory, then in the system directory RA names (" + dir_.string() +
           "/)\n",
       1},
      {"message base cannot open", [](const fs::path& d) { fs::create_directory(d / "msgtxt.bbs"); }, "/M2", "",
       "Error: Cannot open message base\n" + dir_.string() + "/MSGTXT.BBS cannot be created: Is a directory\n", 1},
      {"vek.ctl missing", [](const fs::path& d) { fs::remove(d / "VEK.CTL"); }, "", "",
       "Error: vek.ctl not found !\n"
       "VEK.CTL is looked for in the current directory, then in the system directory RA names (" + dir_.string() +
           "/), then in CONFIG.RA's message base directory (" + dir_.string() + "/)\n",
       1},
      {"USERS.BBS missing", [](const fs::path& d) { fs::remove(d / "USERS.BBS"); }, "", "",
       "Error: " + dir_.string() + "/Users.bbs not found !\n"
       "USERS.BBS is looked for in the current directory, then in CONFIG.RA's message base directory (" +
           dir_.string() + "/)\n",
       1},
  };
  for (const Case& c : cases) {
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    board_.WriteAll(kWorkedUsers);
    c.spoil(dir_);
    RunResult r = Run(c.params, "LC_ALL=C " + c.env);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

TEST_F(MaintE2E, FileFailuresDuringTheRunStopItWithAnIoCode) {
  // The log on a full disk: the header cannot be written.
  board_.WriteAll(kWorkedUsers);
  // /dev/full can be opened but fails every write with "no space left", so the link lets the run
  // open its log as usual and fail at writing it.
  fs::create_symlink("/dev/full", dir_ / "VEK_PRG.LOG");
  RunResult r = Run("/L");
  // The number of the I/O error is also the exit code of the run.
  EXPECT_EQ(r.code, 101) << r.out;
  EXPECT_NE(r.out.find("I/O error 101 writing VEK_PRG.LOG"), std::string::npos) << r.out;
  fs::remove(dir_ / "VEK_PRG.LOG");
}

TEST_F(MaintE2E, ACutLastRecordIsNoUserAndTheRunCompletes) {
  // One byte short of a whole last record, and a few bytes of one.
  for (std::size_t cut : {std::size_t{157}, std::size_t{3}}) {
    board_.WriteAll(kWorkedUsers);
    std::string users = ReadFile(dir_ / "USERS.BBS");
    // The cut user has level 20 and 500 K down, far over the free 100 K. If the run took the
    // fragment for a record it would lower him, and the totals, the log or the tail's bytes would
    // show it.
    const std::string tail = testing_support::BytesOf(testing_support::MakeUser({"CUT OFF", 20, 0, 500})).substr(0, cut);
    WriteFile(dir_ / "USERS.BBS", users + tail);
    RunResult r = Run("/S /L", "LC_ALL=C");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "- THE VEKMARK SYSTEM  v2.51 -\nUSERS.BBS ends in " + std::to_string(cut) +
                         " bytes that are no whole record: ignored\n");
    std::string after = ReadFile(dir_ / "USERS.BBS");
    ASSERT_EQ(after.size(), users.size() + cut);
    EXPECT_EQ(after.substr(users.size()), tail) << "the tail is left as it was";
    std::vector<UserRecord> done = testing_support::ReadUsers(dir_ / "USERS.BBS");
    // Five whole records are read back even with the tail in the file, so the indexes 0 and 2
    // still mean John and Anne.
    ASSERT_EQ(done.size(), 5u);
    EXPECT_EQ(done[0].Security(), 10);
    EXPECT_EQ(done[2].Security(), 20);
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 9u + 16u) << "the log is complete";
    EXPECT_EQ(log[5], " Total users     : 5");
    EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.TMP"));
  }
}

TEST_F(MaintE2E, AnErrorAfterTheProgressMarksStartsOnANewLine) {
  // 40 users, the log on a full disk: the first changed user's record fails
  // after marks are out.
  std::vector<TestUser> users(40, TestUser{"SOME ONE", 20, 0, 10});
  users[30] = TestUser{"JOHN SMITH", 20, 10, 150};
  board_.WriteAll(users);
  RunResult r;
  {
    // The header fits, the first record does not: a log file that takes
    // the header and then fails is a pipe into a reader that stops.
    fs::create_symlink("/dev/full", dir_ / "VEK_PRG.TMP");
    r = Run("/S /L", "LC_ALL=C");
    fs::remove(dir_ / "VEK_PRG.TMP");
  }
  EXPECT_EQ(r.code, 101) << r.out;
  const std::string marks(15, '\xFE');
  EXPECT_EQ(r.out, "- THE VEKMARK SYSTEM  v2.51 -\n" + marks + "\nI/O error 101 writing VEK_PRG.TMP: No space left on device\n");
}

TEST_F(MaintE2E, TheControlFileIsFoundInTheSystemAndMessageBaseDirectories) {
  board_.msgbase_sub = "MSGBASE";
  board_.WriteAll(kWorkedUsers);
  // Moves the control file to the last place that is searched, and under a lower-case name. The
  // changed level checked below shows that the run really read it there.
  fs::rename(dir_ / "VEK.CTL", dir_ / "MSGBASE" / "vek.ctl");
  EXPECT_EQ(Run("").code, 0);
  EXPECT_EQ(testing_support::ReadUsers(dir_ / "MSGBASE" / "USERS.BBS")[0].Security(), 10);
}

// The banner, then 20 marks on a line of their own that ends with a line
// end; a board of fewer than 20 users gets no marks at all (as ever).
TEST_F(MaintE2E, SilentOutputIsTheBannerAndTheProgressMarks) {
  const std::string banner = "- THE VEKMARK SYSTEM  v2.51 -\n";
  const std::string marks = std::string(20, '\xFE') + "\n";
  const struct {
    int users;
    std::string out;
  } cases[] = {
      {1, banner}, {19, banner}, {20, banner + marks}, {21, banner + marks}, {40, banner + marks}, {57, banner + marks},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.users);
    const std::vector<TestUser> users(static_cast<std::size_t>(c.users), TestUser{"SOME ONE", 20, 0, 10});
    if (first) board_.WriteAll(users);
    else board_.WriteUsers(users);
    first = false;
    const RunResult r = Run("/S", "LC_ALL=C");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
  }

  board_.WriteUsers({});
  ASSERT_EQ(Run("/S /L").code, 0);
  EXPECT_EQ(LogLines(), LogHeader(0, 0, 0)) << "an empty user file";
}

TEST_F(MaintE2E, FinalScreenIsTheEndScreen) {
  board_.WriteAll(kWorkedUsers);
  const std::string dump = (dir_ / "screen.txt").string();
  RunResult r = Run("/L", "VEK_SCREEN_DUMP=" + Quote(dump));
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<std::string> rows;
  std::istringstream in(ReadFile(dump));
  // getline gives no extra row for a line end at the end of the file, so the count of 25 below is
  // the screen's own height.
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[1].substr(0, 30), "  The Vekmark System v2.51  - ");
  EXPECT_NE(rows[4].find("Every user has been weighed"), std::string::npos);
  EXPECT_NE(rows[7].find("Thank you for using The Vekmark System."), std::string::npos);
  EXPECT_EQ(rows[12], "");
}

TEST_F(MaintE2E, AUserFileOfMoreThan32767RecordsIsWrittenInPlace) {
  // Sparse: zero records are level-0 users; a few real users sit past
  // record 32767, where a 16-bit record number would wrap.
  board_.WriteAll({});
  const std::size_t records = 33010;
  const fs::path users = dir_ / "USERS.BBS";
  WriteFile(users, "");
  fs::resize_file(users, records * 158);
  {
    std::fstream f(users, std::ios::binary | std::ios::in | std::ios::out);
    for (std::size_t n : {std::size_t{32767}, std::size_t{32768}, std::size_t{33000}}) {
      f.seekp(static_cast<long>((n - 1) * 158));
      std::string bytes = testing_support::BytesOf(testing_support::MakeUser({"FAR USER " + std::to_string(n), 10, 0, 50}));
      f.write(bytes.data(), static_cast<long>(bytes.size()));
    }
  }
  RunResult r = Run("/S /L", "LC_ALL=C");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(fs::file_size(users), records * 158);
  std::vector<UserRecord> all = testing_support::ReadUsers(users);
  for (std::size_t n : {std::size_t{32767}, std::size_t{32768}, std::size_t{33000}}) {
    EXPECT_EQ(all[n - 1].Name(), "FAR USER " + std::to_string(n));
    EXPECT_EQ(all[n - 1].Security(), 20) << n;
  }
  EXPECT_EQ(all[32769].Security(), 0);
  EXPECT_EQ(all[32769].Name(), "");
  std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[5], " Total users     : 33010");
  EXPECT_EQ(log[6], " Total upgraded  : 3");
  EXPECT_EQ(log[9 + 8 + 8 + 1], L(" Dossier    : 33000    Name   : FAR USER 33000"));
  EXPECT_EQ(r.out, "- THE VEKMARK SYSTEM  v2.51 -\n" + std::string(20, '\xFE') + "\n");
}

TEST_F(MaintE2E, TheSampleBoardRunsEndToEnd) {
  const fs::path sample = dir_ / "board";
  // The seed fixes the generated users, so the levels expected below are the same at every run.
  ASSERT_EQ(std::system((Quote(g_mkboard) + " --users 40 --seed 7 " + Quote(sample.string()) + " >/dev/null").c_str()), 0);
  // The night's run with nobody on line: the sample's caller has logged off.
  fs::remove(sample / "USERON.BBS");
  std::string cmd = "cd " + Quote(sample.string()) + " && RA=" + Quote(sample.string()) + " " + Quote(g_prg) +
                    " /L /M2 >/dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  std::vector<UserRecord> users = testing_support::ReadUsers(sample / "MSGBASE" / "USERS.BBS");
  ASSERT_EQ(users.size(), 40u);
  // The sample's fixed first users: raised, lowered, stays, raised, level 0, fine.
  const uint16_t levels[] = {20, 10, 10, 20, 0, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(users[static_cast<std::size_t>(i)].Security(), levels[i]) << i;
  MsgInfo info = InfoOf(sample / "MSGBASE");
  // Three of the six fixed users change level, so at least three letters must be there; the other
  // 34 may add more.
  EXPECT_GE(info.HighMsg(), 3);
  EXPECT_EQ(info.ActiveMsgs(2), info.TotalMsgs());
  EXPECT_TRUE(fs::exists(sample / "VEK_PRG.LOG"));
}


// FNV-1a, 64 bits: a fingerprint of a run's bytes.
uint64_t Fingerprint(const std::string& bytes) {
  // The two constants are the FNV-1a starting value and prime for 64 bits, and the byte goes in
  // before the multiplication. Changing any of this makes the fingerprints recorded in the test
  // below useless.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The Hudson headers without their post time and date, which are the clock's.
std::string HeadersWithoutTime(const fs::path& dir) {
  std::string raw = ReadFile(dir / "msghdr.bbs");
  // Blanks the bytes from PostTime up to WhoTo in every whole header. The offsets come from the
  // record layout and a cut last header is left alone, so nothing outside the file is touched.
  for (std::size_t at = 0; at + MsgHeader::kSize <= raw.size(); at += MsgHeader::kSize)
    std::fill(raw.begin() + static_cast<long>(at + msghdr_field::PostTime),
              raw.begin() + static_cast<long>(at + msghdr_field::WhoTo), '\0');
  return raw;
}

// Output, log, letters and user file of runs on a generated board, as the
// run made them before its pass was made faster: every byte must stay (but
// for the line end the /S marks' line now ends with).
TEST_F(MaintE2E, ASampleBoardGivesTheSameBytesAsEver) {
  const uint64_t kNothing = Fingerprint("");  // no such file
  struct Case {
    const char* params;
    uint64_t out, log, users, hdr, txt, idx, toidx, info;
  };
  const Case cases[] = {
      // 0x56fe988daf4d5808 is the output of before (0x319581534e15f3d2) and one line end.
      {"/S /L /M2", 0x56fe988daf4d5808, 0x7edb57327e206c87, 0xd4a432a257f1ff5c, 0x8c131cc1d1247101,
       0xdbb357d863448afd, 0x2ecf5a7fef80f6ca, 0xe41feb6e0ff77ed3, 0x13fca5d6767d648},
      {"/L /M2", 0xc1455579ff592d8d, 0x7edb57327e206c87, 0xd4a432a257f1ff5c, 0x8c131cc1d1247101,
       0xdbb357d863448afd, 0x2ecf5a7fef80f6ca, 0xe41feb6e0ff77ed3, 0x13fca5d6767d648},
      {"/S", 0x56fe988daf4d5808, kNothing, 0xd4a432a257f1ff5c, kNothing, kNothing, kNothing, kNothing, kNothing},
  };
  for (const Case& c : cases) {
    const fs::path sample = dir_ / "board";
    fs::remove_all(sample);
    ASSERT_EQ(std::system((Quote(g_mkboard) + " --users 600 --seed 11 " + Quote(sample.string()) + " >/dev/null").c_str()), 0);
    fs::remove(sample / "USERON.BBS");  // nobody on line
    // The sample letter as it stood when these bytes were taken: the run's
    // bytes are what must stay, whatever the sample letter now says.
    WriteFile(sample / "VEK_PRG.DOW",
              " Dear @B,\r\n\r\n You downloaded @N K more than your uploads (@I K at 1:@O) allow,\r\n"
              " so your level went from @R to @S. Upload at least @Q K more and\r\n"
              " the next run gives your old level back.\r\n");
    const fs::path out = dir_ / "golden.out";
    std::string cmd = "cd " + Quote(sample.string()) + " && env -u VEK_SCREEN_DUMP -u VEK_VIDEO -u VEK_SPEAKER LC_ALL=C RA=" +
                      Quote(sample.string()) + " " + Quote(g_prg) + " " + c.params + " >" + Quote(out.string()) +
                      " 2>&1 </dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << c.params;
    const fs::path base = sample / "MSGBASE";
    const uint64_t got[] = {Fingerprint(ReadFile(out)),
                            Fingerprint(fs::exists(sample / "VEK_PRG.LOG") ? ReadFile(sample / "VEK_PRG.LOG") : ""),
                            Fingerprint(ReadFile(base / "USERS.BBS")),
                            Fingerprint(HeadersWithoutTime(base)),
                            Fingerprint(ReadFile(base / "msgtxt.bbs")),
                            Fingerprint(ReadFile(base / "msgidx.bbs")),
                            Fingerprint(ReadFile(base / "msgtoidx.bbs")),
                            Fingerprint(ReadFile(base / "msginfo.bbs"))};
    const uint64_t want[] = {c.out, c.log, c.users, c.hdr, c.txt, c.idx, c.toidx, c.info};
    const char* names[] = {"output", "log", "USERS.BBS", "msghdr", "msgtxt", "msgidx", "msgtoidx", "msginfo"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << c.params << ": " << names[i] << " 0x" << std::hex << got[i];
  }
}
// vek_prg started with its standard output on a pipe the test reads.
struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its standard output
};

// Returns while the program is still running, unlike Run, so a test can signal it, close its
// output or start a second run in the middle of its pass. Standard error goes to stderr.out in
// dir, apart from the pipe.
Child StartPrg(const fs::path& dir, const std::vector<std::string>& params) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(fds[1], 1);
    int err = open((dir / "stderr.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // The child must not keep the read end. As long as it held one itself, the pipe would still
    // have a reader after the test closed its own, and writing would not fail.
    close(fds[0]);
    // 120 and 121 tell a failed chdir or execv from the codes the tests expect of the program.
    // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
    // the test process.
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("RA", dir.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("VEK_SCREEN_DUMP");
    unsetenv("VEK_SPEAKER");
    // The pointers lead into g_prg and params, which both live until execv replaces the process.
    // execv needs the null pointer at the end to find the last argument.
    std::vector<char*> argv = {const_cast<char*>(g_prg.c_str())};
    for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
    argv.push_back(nullptr);
    execv(g_prg.c_str(), argv.data());
    _exit(121);
  }
  // With the write end still open here, ReadAll would wait for ever: the end of the output is seen
  // once the last writer has closed.
  close(fds[1]);
  c.out = fds[0];
  return c;
}

// Reads until `n` bytes have come (or the output ends); what came.
std::string ReadAtLeast(int fd, std::size_t n) {
  std::string got;
  char buffer[256];
  // One read may bring more than was asked for, up to a full buffer, and all of it is returned.
  // The end of the output and a read error both end the loop, so a caller has to check the size it
  // got.
  while (got.size() < n) {
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r <= 0) break;
    got.append(buffer, static_cast<std::size_t>(r));
  }
  return got;
}

// No string reaches SIZE_MAX bytes, so the loop ends when the program closes its output, which is
// normally at its exit.
std::string ReadAll(int fd) { return ReadAtLeast(fd, SIZE_MAX); }

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal gives 128 plus its number, as a shell reports it: 141 for SIGPIPE, 143 for SIGTERM.
  // The program's own code 3 thus stays distinct from being killed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// After a run cut short: the letters, the levels on disk and the log agree.
// Every user of the board is lowered by the run (level 20, 150 K down, 10 up).
void ExpectCutShortRunAgrees(const fs::path& dir, std::size_t users, const std::string& why) {
  // The lowered users must form one unbroken stretch from the start of the file. Its length,
  // counted from the levels on disk, is the measure for the rest: the letters, the base's counter,
  // the totals in the log and the dossiers must all come to the same number.
  std::vector<UserRecord> after = testing_support::ReadUsers(dir / "USERS.BBS");
  ASSERT_EQ(after.size(), users) << why;
  std::size_t lowered = 0;
  while (lowered < after.size() && after[lowered].Security() == 10) ++lowered;
  for (std::size_t i = lowered; i < after.size(); ++i) ASSERT_EQ(after[i].Security(), 20) << why << ": user " << i + 1;
  // At least one user done and at least one left. Without both limits a run that stopped at once
  // or went through to the end would pass the other checks.
  EXPECT_GT(lowered, 0u) << why;
  EXPECT_LT(lowered, users) << why << ": the run was not cut short";

  // One letter for each lowered user, to that user, in order.
  const std::size_t letters = fs::file_size(dir / "msghdr.bbs") / MsgHeader::kSize;
  EXPECT_EQ(letters, lowered) << why;
  // Goes by the smaller count: if the two differ, the test has already failed above and neither
  // the headers nor the users may be read past their end.
  for (std::size_t i = 0; i < std::min(letters, lowered); ++i)
    ASSERT_EQ(HeaderOf(dir, i).WhoTo(), after[i].Name()) << why;
  EXPECT_EQ(InfoOf(dir).TotalMsgs(), static_cast<int>(lowered)) << why;

  // The log: the totals of the users done, one record for each of them.
  std::string log = ReadFile(dir / "VEK_PRG.LOG");
  // A run cut short reports the users it has done, not the number of records in USERS.BBS.
  EXPECT_NE(log.find(" Total users     : " + std::to_string(lowered) + "\r\n"), std::string::npos) << why;
  EXPECT_NE(log.find(" Total downgraded: " + std::to_string(lowered) + "\r\n"), std::string::npos) << why;
  std::size_t records = 0;
  for (std::size_t at = log.find(" Dossier    : "); at != std::string::npos; at = log.find(" Dossier    : ", at + 1)) {
    // Every user on this board is lowered, so the dossier numbers must run 1, 2, 3 without a gap.
    std::string expected = " Dossier    : " + std::to_string(records + 1);
    EXPECT_EQ(log.substr(at, expected.size()), expected) << why;
    ++records;
  }
  EXPECT_EQ(records, lowered) << why;
  EXPECT_FALSE(fs::exists(dir / "VEK_PRG.TMP")) << why;
}

// Each user has John Smith's figures, 20 K too much at level 20, and so gets a letter, a new level
// and a dossier. The numbered names let a test see whether the letters come in the order of the
// users.
std::vector<TestUser> ManyLowered(std::size_t n) {
  std::vector<TestUser> users;
  for (std::size_t i = 1; i <= n; ++i) users.push_back({"USER " + std::to_string(i), 20, 10, 150});
  return users;
}

TEST_F(MaintE2E, AStopSignalEndsTheRunBetweenTwoUsers) {
  // Enough work to leave most of the pass still to do when the first mark is seen and the signal
  // is sent.
  const std::size_t users = 4000;
  const std::string banner = "- THE VEKMARK SYSTEM  v2.51 -\n";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    board_.WriteAll(ManyLowered(users));
    board_.WriteTemplates("up\r\n", "down @B\r\n");
    Child c = StartPrg(dir_, {"/S", "/L", "/M5"});
    // The first progress mark: the pass is under way.
    std::string out = ReadAtLeast(c.out, banner.size() + 1);
    ASSERT_EQ(out, banner + "\xFE");
    kill(c.pid, sig);
    // The output is read to its end before the process is waited for: it cannot block on a full
    // pipe then, and the line about the signal comes at the very end.
    out += ReadAll(c.out);
    close(c.out);
    const int code = WaitExit(c.pid);
    const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    // The run has to catch the signal and leave by itself with 3; a process killed by SIGTERM
    // would show as 143 here.
    EXPECT_EQ(code, 3) << name << " " << out;
    EXPECT_NE(out.find("\nRun cut short by " + name + " after "), std::string::npos) << out;
    ExpectCutShortRunAgrees(dir_, users, name);
  }
}

TEST_F(MaintE2E, AClosedStandardOutputEndsTheRunBetweenTwoUsers) {
  const std::size_t users = 4000;
  board_.WriteAll(ManyLowered(users));
    board_.WriteTemplates("up\r\n", "down @B\r\n");
  Child c = StartPrg(dir_, {"/S", "/L", "/M5"});
  std::string out = ReadAtLeast(c.out, 31 + 1);
  // The 32 bytes are the banner line of 30 and two progress marks, so the pass is under way when
  // the reader goes.
  ASSERT_EQ(out.size(), 32u);
  close(c.out);  // the reader goes away, as head -c 32 does
  // Being killed by SIGPIPE would give 128 + 13 = 141. The reason for the stop is looked for in
  // stderr.out, as the standard output has nobody reading it any more.
  EXPECT_EQ(WaitExit(c.pid), 3) << "not killed by SIGPIPE";
  EXPECT_NE(ReadFile(dir_ / "stderr.out").find("Run cut short by a closed standard output after "), std::string::npos);
  ExpectCutShortRunAgrees(dir_, users, "closed pipe");

  // The same through a shell pipeline into head.
  for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  board_.WriteAll(ManyLowered(users));
    board_.WriteTemplates("up\r\n", "down @B\r\n");
  const std::string cmd = "cd " + Quote(dir_.string()) + " && RA=" + Quote(dir_.string()) + " LC_ALL=C " +
                          Quote(g_prg) + " /S /L /M5 2>/dev/null </dev/null | head -c 32 >/dev/null";
  // A pipeline ends with the status of its last command, here head, so bash is asked for the first
  // one through PIPESTATUS; the plain sh that std::system starts need not know it. The shift takes
  // the exit code out of the wait status.
  ASSERT_EQ(std::system(("bash -c " + Quote(cmd + "; exit ${PIPESTATUS[0]}")).c_str()) >> 8, 3);
  ExpectCutShortRunAgrees(dir_, users, "head -c 32");
}

TEST_F(MaintE2E, ASecondRunRefusesWhileTheFirstHoldsTheBoard) {
  board_.WriteAll(kWorkedUsers);
  board_.WriteTemplates("up\r\n", "down\r\n");
  WriteFile(dir_ / "VEK_PRG.LOG", "the first run's log\r\n");
  const std::string users_before = ReadFile(dir_ / "USERS.BBS");
  // The first run holds its lock as a run does: flock on USERS.BBS.
  int held = open((dir_ / "USERS.BBS").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // An flock belongs to the opening of the file it was taken on. The program opens USERS.BBS by
  // itself and so meets this lock, though the test is what started it.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunResult r = Run("/S /L /M2", "LC_ALL=C");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Error: another run of vek_prg is in progress on users.bbs"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.LOG"), "the first run's log\r\n") << "the first run's log stays";
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.TMP"));
  EXPECT_EQ(ReadFile(dir_ / "USERS.BBS"), users_before);
  EXPECT_FALSE(fs::exists(dir_ / "msghdr.bbs")) << "the message base is not touched";
  // Closing the descriptor also gives up the lock.
  close(held);
  // The lock gone, the run goes ahead.
  r = Run("/S /L /M2", "LC_ALL=C");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(fs::file_size(dir_ / "msghdr.bbs"), 2u * MsgHeader::kSize);
}

TEST_F(MaintE2E, TwoRunsStartedTogetherMakeTheBaseAndLogOfOne) {
  // Many letters keep the first run busy while the second starts; it has to be still at work when
  // the second asks for the lock.
  const std::size_t users = 3000;
  board_.WriteAll(ManyLowered(users));
    board_.WriteTemplates("up\r\n", "down @B\r\n");
  Child first = StartPrg(dir_, {"/S", "/L", "/M5"});
  // The first is in its pass before the second starts.
  ASSERT_EQ(ReadAtLeast(first.out, 32).size(), 32u);
  RunResult second = Run("/S /L /M5", "LC_ALL=C");
  // Reads until the first run ends, so its exit code can be collected afterwards without either
  // side waiting on the other.
  ReadAll(first.out);
  close(first.out);
  EXPECT_EQ(WaitExit(first.pid), 0);
  EXPECT_EQ(second.code, 1) << second.out;
  EXPECT_NE(second.out.find("another run of vek_prg is in progress"), std::string::npos) << second.out;
  // Had the second run worked on the same board, there would be more headers than users.
  EXPECT_EQ(fs::file_size(dir_ / "msghdr.bbs"), users * MsgHeader::kSize) << "one letter for each user, once";
  EXPECT_EQ(InfoOf(dir_).TotalMsgs(), static_cast<int>(users));
  std::string log = ReadFile(dir_ / "VEK_PRG.LOG");
  EXPECT_NE(log.find(" Total users     : 3000\r\n"), std::string::npos) << "the first run's whole log";
  for (const UserRecord& u : testing_support::ReadUsers(dir_ / "USERS.BBS")) ASSERT_EQ(u.Security(), 10);
}

TEST_F(MaintE2E, ALogOnAFullDiskNeverLeavesALetterWithoutItsLevel) {
  board_.WriteAll(kWorkedUsers);
  board_.WriteTemplates("up\r\n", "down\r\n");
  // The log's header fits; the first dossier record does not.
  fs::create_symlink("/dev/full", dir_ / "VEK_PRG.TMP");
  RunResult r = Run("/S /L /M2", "LC_ALL=C");
  fs::remove(dir_ / "VEK_PRG.TMP");
  EXPECT_EQ(r.code, 101) << r.out;
  EXPECT_NE(r.out.find("I/O error 101 writing VEK_PRG.TMP"), std::string::npos) << r.out;
  // The dossier fails after the letter is posted, and the level must be on disk by then as well. A
  // letter whose level was lost would be sent again by the next run.
  ASSERT_EQ(fs::file_size(dir_ / "msghdr.bbs"), MsgHeader::kSize) << "the first lowered user's letter";
  EXPECT_EQ(HeaderOf(dir_, 0).WhoTo(), "JOHN SMITH");
  EXPECT_EQ(testing_support::ReadUsers(dir_ / "USERS.BBS")[0].Security(), 10) << "the letter's level is on disk";

  // The rerun goes on from there: no second letter to the same user.
  r = Run("/S /L /M2", "LC_ALL=C");
  // John is now at level 10 and stays there, so the rerun posts to Anne alone and the base ends
  // with two letters.
  EXPECT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(fs::file_size(dir_ / "msghdr.bbs"), 2 * MsgHeader::kSize);
  EXPECT_EQ(HeaderOf(dir_, 1).WhoTo(), "ANNE BLACK");
}

// Every file under a directory, by its path from there, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Directories are entered too, with a fixed text in place of bytes, so a directory made or
  // removed by a run counts as a difference.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadFile(e.path()) : "(directory)";
  return files;
}

// Names what differs, for the failure message: files of a that are gone from b or have other
// bytes, then files found in b alone. With A and B before, and A, a changed B and C after, it
// gives " B C(new)".
std::string Names(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string differ;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) differ += " " + name;
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) differ += " " + name + "(new)";
  return differ;
}

// One MSGINFO.BBS record with just these counters set. Total 0 agrees with a base that has no
// index yet, so Info(1, 32767) is refused for its number alone, while Info(0, 0, 2) counts two
// messages that are not there.
std::string Info(int16_t low, int16_t high, uint16_t total = 0) {
  MsgInfo info;
  info.SetLowMsg(low);
  info.SetHighMsg(high);
  info.SetTotalMsgs(total);
  return testing_support::BytesOf(info);
}

// A run that stops at its start leaves every file as it was: last night's
// log, USERS.BBS, the message base; no empty base files, no VEK_PRG.TMP.
// Before, the log was cut and an empty base made before USERS.BBS, the
// control file or the base itself were found wanting.
TEST_F(MaintE2E, ARunStoppedAtStartLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void(Board&)> make;
    std::string says;  // the beginning of what the run says
  };
  // WriteAll still puts USERS.BBS into MSGBASE, but the new CONFIG.RA no longer names that
  // directory, so the run cannot find it. The expected error therefore has no path before
  // Users.bbs.
  auto no_base_dir = [](Board& b) {
    b.msgbase_sub = "MSGBASE";
    b.WriteAll(kWorkedUsers);
    SystemConfig c(b.layout);
    c.SetSysopName("Sam Sysop");  // and no message base directory
    WriteFile(b.dir / "CONFIG.RA", testing_support::BytesOf(c));
  };
  const std::vector<Case> cases = {
      {"an empty message base directory", no_base_dir, "Error: Users.bbs not found !\n"},
      {"a 2.x CONFIG.RA full of 0xFF",
       [](Board& b) {
         // Set before WriteAll, so the other files have the 2.x layout too. The CONFIG.RA of FFh
         // bytes has the right size of 6331, so the run gets past reading it and fails at the
         // message base it names.
         b.layout = BoardLayout::Ra2x;
         b.WriteAll(kWorkedUsers);
         WriteFile(b.dir / "CONFIG.RA", std::string(6331, '\xFF'));
       },
       "Error: Cannot open message base\n"},
      {"no MESSAGES.RA",
       [](Board& b) {
         b.WriteAll(kWorkedUsers);
         fs::remove(b.dir / "MESSAGES.RA");
       },
       "Error: " + dir_.string() + "/messages.ra not found\n"},
      {"no VEK.CTL",
       [](Board& b) {
         b.WriteAll(kWorkedUsers);
         fs::remove(b.dir / "VEK.CTL");
       },
       "Error: vek.ctl not found !\n"},
      {"no USERS.BBS",
       [](Board& b) {
         b.WriteAll(kWorkedUsers);
         fs::remove(b.dir / "USERS.BBS");
       },
       "Error: " + dir_.string() + "/Users.bbs not found !\n"},
      {"a message base the open refuses",
       [](Board& b) {
         b.WriteAll(kWorkedUsers);
         WriteFile(b.dir / "msginfo.bbs", Info(0, 0, 2));
       },
       "Error: Cannot open message base\n"},
      {"a full message base",
       [](Board& b) {
         b.WriteAll(kWorkedUsers);
         WriteFile(b.dir / "msginfo.bbs", Info(1, 32767));
       },
       "Error: Cannot open message base\nMessage base is full (message number 32767): pack or renumber it\n"},
  };
  for (const Case& c : cases) {
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    // A Board for each case, as make may change the layout or the message base directory, and
    // board_ would carry that into the next case.
    Board board{dir_, ""};
    c.make(board);
    // With both templates there, no notice about a missing one can come before the error, which is
    // compared from the first byte of the output.
    board.WriteTemplates("up\r\n", "down\r\n");
    WriteFile(dir_ / "VEK_PRG.LOG", "last night's log\r\n");
    // Taken after the last file is written, so whatever differs later was done by the run.
    const auto before = Snapshot(dir_);
    RunResult r = Run("/S /L /M2", "LC_ALL=C");
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.out.substr(0, c.says.size()), c.says) << c.name;
    const auto after = Snapshot(dir_);
    EXPECT_TRUE(after == before) << c.name << ": changed or new:" << Names(before, after);
  }
}

// The message base refused and CONFIG.RA at odds with its VersionID: the
// error as it always was, then a line that names the file and what is
// wrong with it; vek_msgdump --check says the same of the base.
TEST_F(MaintE2E, RefusalsSayWhichFileAndWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string out;
  };
  const std::string dir = dir_.string();
  const std::vector<Case> cases = {
      {"MSGINFO.BBS longer than its record", [&] { WriteFile(dir_ / "msginfo.bbs", std::string(500, '\0')); },
       "Error: Cannot open message base\n" + dir + "/MSGINFO.BBS is 500 bytes, longer than its one record of 406\n"},
      {"counters that do not count the index", [&] { WriteFile(dir_ / "msginfo.bbs", Info(0, 4, 2)); },
       "Error: Cannot open message base\n" + dir +
           "/MSGINFO.BBS counts 2 messages (TotalMsgs) where MSGIDX.BBS holds 0\n"},
      {"a 3186-byte CONFIG.RA whose VersionID says 2.x",
       [&] {
         SystemConfig c(BoardLayout::Ra1x);
         // A record of the 1.x size that claims to be 2.x: the layout is chosen by the VersionID,
         // and the size must then be found not to match.
         c.SetVersionID(0x0200);
         c.SetMessageBaseDir(dir);
         WriteFile(dir_ / "CONFIG.RA", testing_support::BytesOf(c));
       },
       "\xFE ERROR: Cannot read " + dir + "/CONFIG.RA\n\xFE ERROR: CONFIG.RA is 3186 bytes, not the 6331 of the "
                                          "RemoteAccess 2.x layout that its version 0200h names\n"},
  };
  for (const Case& c : cases) {
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    board_.WriteAll(kWorkedUsers);
    c.spoil();
    RunResult r = Run("/S /M2", "LC_ALL=C");
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    // The case about CONFIG.RA ends here, as vek_msgdump looks at the message base alone.
    if (c.out.rfind("Error: Cannot open message base\n", 0) != 0) continue;
    // The second line of the expected output, with its line end: the reason without the general
    // error before it. The dump tool must give it word for word after "Refused: ".
    const std::string why = c.out.substr(c.out.find('\n') + 1);
    const std::string check = (dir_ / "check.out").string();
    const int status = std::system((Quote(g_msgdump) + " --check " + Quote(dir) + " >" + Quote(check) + " 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3) << c.name;
    EXPECT_NE(ReadFile(check).find("Refused: " + why), std::string::npos) << c.name << ":\n" << ReadFile(check);
  }
}

// At message number 32767, the highest the format has, the next letter
// cannot be posted: the run says so in the sysop's words and ends with the
// letters and levels written so far.
TEST_F(MaintE2E, AFullBaseEndsTheRunWithTheLettersSoFar) {
  board_.WriteAll(kWorkedUsers);  // JOHN SMITH lowered, then ANNE BLACK raised
  board_.WriteTemplates("up\r\n", "down\r\n");
  // One number is left: 32766 + 1 = 32767 goes to John's letter, and Anne's finds the base full.
  WriteFile(dir_ / "msginfo.bbs", Info(1, 32766));
  RunResult r = Run("/S /M2", "LC_ALL=C");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("\nError: Cannot write message\nMessage base is full (message number 32767): pack or renumber it\n"),
            std::string::npos)
      << r.out;
  ASSERT_EQ(fs::file_size(dir_ / "msghdr.bbs"), MsgHeader::kSize) << "the one letter that fitted";
  EXPECT_EQ(HeaderOf(dir_, 0).MsgNum(), 32767);
  EXPECT_EQ(HeaderOf(dir_, 0).WhoTo(), "JOHN SMITH");
  std::vector<UserRecord> users = testing_support::ReadUsers(dir_ / "USERS.BBS");
  EXPECT_EQ(users[0].Security(), 10) << "the letter's level is on disk";
  // Anne would be raised to 20, but a level is not written without its letter, so a later run on a
  // packed base can still do both.
  EXPECT_EQ(users[2].Security(), 10) << "no letter, no new level";
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.JRN"));
}

// A base another program holds: after a second of waiting the run says it
// waits, and goes on once the other program lets go; whichever of the two
// bytes that programs lock is held.
TEST_F(MaintE2E, AWaitForTheBaseLockIsSaidAfterASecond) {
  struct Case {
    const char* holder;
    off_t byte;
  } cases[] = {
      {"GoldED+, ProBoard", 407},
      {"the MK message code (EleBBS)", 406},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    board_.WriteAll(kWorkedUsers);
    board_.WriteTemplates("up\r\n", "down\r\n");
    WriteFile(dir_ / "msginfo.bbs", "");
    // The lock that program takes: its byte of MSGINFO.BBS, for writing.
    const int fd = open((dir_ / "msginfo.bbs").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = c.byte;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
    // The other program lets go once the run has said that it waits (a
    // fixed hold would race a slow start on a loaded machine).
    const fs::path said = dir_ / "run.out";
    std::atomic<bool> run_ended{false};
    std::thread other([fd, &c, said, &run_ended] {
      testing_support::WaitUntil([&] { return run_ended || ReadFile(said).find("Waiting:") != std::string::npos; },
                                 testing_support::Rest);
      struct flock unlock {};
      unlock.l_type = F_UNLCK;
      unlock.l_whence = SEEK_SET;
      unlock.l_start = c.byte;
      unlock.l_len = 1;
      fcntl(fd, F_SETLK, &unlock);
    });
    RunResult r = Run("/S /M2", "LC_ALL=C");
    run_ended = true;
    other.join();
    close(fd);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "Waiting: message base held by another program\n- THE VEKMARK SYSTEM  v2.51 -\n");
    EXPECT_EQ(fs::file_size(dir_ / "msghdr.bbs"), 2u * MsgHeader::kSize);
  }
}

// The directory of USERS.BBS closed to the run, its files open to it: the
// note of a letter cannot be made. The run says so once, on standard error
// and in the log, with what that risks, and posts and writes as ever.
TEST_F(MaintE2E, ALetterNoteThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
  std::string as_other;
  if (geteuid() == 0) {
    // Root writes into any directory: the run goes as another user.
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs setpriv to run as another user";
    as_other = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  board_.msgbase_sub = "MSGBASE";
  board_.WriteAll(kWorkedUsers);
  board_.WriteTemplates("up\r\n", "down\r\n");
  const fs::path base = dir_ / "MSGBASE";
  for (const char* name : {"msgidx.bbs", "msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"})
    WriteFile(base / name, "");
  const auto all = fs::perms::all;
  for (auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file())
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir_, all);
  fs::permissions(base, all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
  RunResult r = Run("/S /L /M2", "LC_ALL=C " + as_other);
  fs::permissions(base, all);
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string said = "The letter note " + base.string() +
                           "/VEK_PRG.JRN cannot be written: Permission denied: a run killed between a letter and its level may send "
                           "that letter again; the run goes on without the note";
  const std::size_t at = r.out.find(said + "\n");
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << "said once: " << r.out;
  EXPECT_NE(ReadFile(dir_ / "VEK_PRG.LOG").find(said + "\r\n"), std::string::npos) << "and in the log";
  EXPECT_EQ(fs::file_size(base / "msghdr.bbs"), 2u * MsgHeader::kSize);
  std::vector<UserRecord> users = testing_support::ReadUsers(base / "USERS.BBS");
  EXPECT_EQ(users[0].Security(), 10);
  EXPECT_EQ(users[2].Security(), 20);
  EXPECT_FALSE(fs::exists(base / "VEK_PRG.JRN"));
}

TEST_F(MaintE2E, HelpAndVersion) {
  RunResult help = Run("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: vek_prg"), std::string::npos);
  RunResult version = Run("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.out.find("vek_prg (Vekmark) "), std::string::npos);
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Counted after InitGoogleTest, which takes its own --gtest options out of argv, so what remains
  // is the program name and the three paths.
  if (argc < 4) {
    std::fprintf(stderr, "usage: maint_e2e_tests VEK_PRG VEK_MKBOARD VEK_MSGDUMP\n");
    return 2;
  }
  vek::g_prg = argv[1];
  vek::g_mkboard = argv[2];
  vek::g_msgdump = argv[3];
  return RUN_ALL_TESTS();
}
