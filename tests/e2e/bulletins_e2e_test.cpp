// vek_prg --bulletins as a sysop runs it: a table of boards (empty, one
// user, hidden users, a tie, more than ten, names of full length, in both
// layouts) and what their bulletins list; the size of the screen; the ANSI
// file through the local screen's interpreter and through vek_render saying
// what the ASCII file says; every file of the board the same after a
// bulletin alone; the levels and counts of a run when it stands in one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/board_records.h"
#include "localterm/local_terminal.h"
#include "localterm/screen_render.h"
#include "maint/bulletin_layout.h"
#include "platform/pc/crt.h"
#include "platform/pc/text_screen.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Paths of the two programs, set by main before the tests run. Prg changes to the board's
// directory before it starts g_prg, so a relative path with a slash in it would be looked up
// there.
std::string g_prg, g_render;

// One user, turned into a record by WriteBoard. The tables below fill it by position, so the order
// of the fields counts: {"Hid Den", 10, 900, 0, true} is level 10, 900 K up, 0 K down, hidden, not
// deleted.
struct Person {
  std::string name;
  uint16_t level = 10;
  int32_t up = 0, down = 0;
  bool hidden = false, deleted = false;
};

template <class Record>
std::string BytesOf(const Record& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

struct Result {
  int code = -1;
  std::string out;
};

// One table of a bulletin as its ASCII file shows it: rank, name, figure.
struct Entry {
  int rank;
  std::string name;
  long long k;
  bool operator==(const Entry&) const = default;
};

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? "" : s.substr(start);
}

// Splits at CR LF and leaves the pair out. The pair at the end of the text opens no further line:
// "a", CR LF, "b", CR LF gives two lines, not three.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Rows 7 to 16 of the tables: the left (0) or right (1) half of each.
std::vector<Entry> Table(const std::vector<std::string>& rows, int half) {
  std::vector<Entry> entries;
  // A bulletin with a note in place of its tables lacks this heading in its fifth row and gives no
  // entries, as the boards with nobody to list expect. The size test keeps the loop below inside
  // the rows.
  if (rows.size() < 17 || rows[4].find("Most K uploaded") == std::string::npos) return entries;
  for (int r = 6; r < 16; ++r) {
    // Counted from 0, the left table takes columns 1 to 38 and the right one 40 to 77; columns 0
    // and 39 belong to neither.
    std::string cell = rows[static_cast<std::size_t>(r)].substr(half == 0 ? 1 : 40, 38);
    if (Trim(cell).empty()) continue;
    cell = Trim(cell);
    EXPECT_TRUE(cell.ends_with(" K")) << cell;
    cell = Trim(cell.substr(0, cell.size() - 2));
    // The first ". " ends the rank and the last blank begins the figure, so blanks and dots within
    // a name do no harm. "1. Ann Able  50" has them at 1 and 12: the name starts at 3, is 9
    // characters long and is trimmed to "Ann Able"; the figure is 50.
    const std::size_t dot = cell.find(". ");
    const std::size_t figure = cell.find_last_of(' ');
    entries.push_back({std::stoi(cell.substr(0, dot)), Trim(cell.substr(dot + 2, figure - dot - 2)),
                       std::stoll(cell.substr(figure + 1))});
  }
  return entries;
}

// Every file under a directory and a hash of its bytes.
std::map<std::string, std::size_t> Hashes(const fs::path& dir) {
  std::map<std::string, std::size_t> hashes;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      hashes[fs::relative(e.path(), dir).string()] = std::hash<std::string>{}(ReadFile(e.path()));
  return hashes;
}

// The ANSI file as the local screen's interpreter draws it, row by row,
// each character as the ASCII file would have it.
std::vector<std::string> InterpretedRows(const std::string& ansi, int rows) {
  // The screen belongs to the whole process, and this function runs once for each layout. Unless
  // it is cleared, cells of an earlier drawing could pass for a row of this one.
  platform::CrtReset();
  platform::VideoMemory().Clear(0x07);
  StartLocalTerminal();
  FeedDisplayFile(ansi);
  std::vector<std::string> out;
  for (int row = 1; row <= rows; ++row) {
    std::string text;
    for (int column = 1; column <= platform::TextScreen::kColumns; ++column)
      text += AsciiOfBulletinChar(static_cast<char>(platform::VideoMemory().Char(column, row)));
    out.push_back(Trim(text));
  }
  return out;
}

// Each test runs once with 1.x and once with 2.x records, in a temporary directory of its own that
// serves as the board: RA, the current directory and the message base directory are all this one.
class Bulletins : public ::testing::TestWithParam<BoardLayout> {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir("vek-bul"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  BoardLayout Layout() const { return GetParam(); }

  // By default the control file gives 100 K free, a default ratio of 3 and one rule that raises
  // level 10 to 20 at ratio 3. TXT is made here because a run stops when the bulletin directory is
  // not there.
  void WriteBoard(const std::vector<Person>& people, const std::string& control = "100\r\n3\r\n10 20 3\r\n") {
    SystemConfig c(Layout());
    if (Layout() == BoardLayout::Ra2x) c.SetVersionID(0x0250);
    c.SetSysopName("Sam Sysop");
    c.SetSystemName("The Test Board");
    c.SetMessageBaseDir(dir_.string());
    WriteFile(dir_ / "CONFIG.RA", BytesOf(c));
    WriteFile(dir_ / "VEK.CTL", control);
    // The records stand in the order of people, without a header. The order matters in a tie,
    // where the older record is listed first.
    std::string users;
    for (const Person& p : people) {
      UserRecord u(Layout());
      u.SetName(p.name);
      u.SetSecurity(p.level);
      u.SetUploadsK(p.up);
      u.SetDownloadsK(p.down);
      // Bit 0x01 here marks a deleted record, and bit 0x08 in the second attribute a hidden user.
      // The other bit of each byte is the same for everybody, so it makes no difference between
      // users.
      u.SetAttribute(static_cast<uint8_t>(0x08 | (p.deleted ? 0x01 : 0)));
      u.SetAttribute2(static_cast<uint8_t>(0x01 | (p.hidden ? 0x08 : 0)));
      users += BytesOf(u);
    }
    WriteFile(dir_ / "USERS.BBS", users);
    fs::create_directories(dir_ / "TXT");
  }

  Result Prg(const std::string& params) {
    // The output goes to a file beside the board, not in it, so that Hashes does not pick it up as
    // a file of the board.
    const fs::path out = dir_ / ".." / (dir_.filename().string() + ".out");
    const std::string cmd = "cd " + Quote(dir_.string()) + " && env -u VEK_SCREEN_DUMP LC_ALL=C RA=" +
                            Quote(dir_.string()) + " " + Quote(g_prg) + " " + params + " >" + Quote(out.string()) +
                            " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    fs::remove(out);
    return r;
  }

  std::vector<std::string> Ascii() const { return Lines(ReadFile(dir_ / "TXT" / "VEKTOP.ASC")); }
  std::string Ansi() const { return ReadFile(dir_ / "TXT" / "VEKTOP.ANS"); }

  fs::path dir_;
};

std::string FullName(char letter) { return std::string(35, letter); }

struct BoardCase {
  const char* what;
  std::vector<Person> people;
  // Ann with 50 K up and 20 down is inside the free 100: 100 - 20 + 3 x 50 = 230. Bob with 10 up
  // and 200 down is past it: 3 x 10 - (200 - 100) = -70.
  std::vector<Entry> uploads, available;
  // Hidden users and the sysop count here though no table lists them; a deleted record does not.
  // The third board has five records and four users.
  int users;  // the totals' count
  const char* note = nullptr;  // said instead of the tables
};

// VEK.CTL: 100 K free, ratio 3 (rule 10 20 3). Available: within the free
// download 100 - down + 3 x up, beyond it 3 x up - (down - 100).
const std::vector<BoardCase> kBoards = {
    {"empty", {}, {}, {}, 0, "No users yet: the tables fill with the first callers."},
    {"one user", {{"Ann Able", 10, 50, 20}}, {{1, "Ann Able", 50}}, {{1, "Ann Able", 230}}, 1},
    {"hidden users, the sysop and a deleted record",
     {{"Ann Able", 10, 50, 20}, {"Hid Den", 10, 900, 0, true}, {"Sam Sysop", 10, 800, 0},
      {"Del Eted", 10, 700, 0, false, true}, {"Bob Baker", 10, 10, 200}},
     {{1, "Ann Able", 50}, {2, "Bob Baker", 10}},
     {{1, "Ann Able", 230}, {2, "Bob Baker", -70}},
     4},
    {"only hidden users",
     {{"Hid Den", 10, 900, 0, true}, {"Hid Too", 10, 5, 0, true}},
     {}, {}, 2, "No user to list: 2 users are hidden from the user list."},
    {"a tie: equal figures share a rank, the older record first",
     {{"Cat First", 10, 40, 0}, {"Dan Second", 10, 40, 0}, {"Eve Third", 10, 10, 0}},
     {{1, "Cat First", 40}, {1, "Dan Second", 40}, {3, "Eve Third", 10}},
     {{1, "Cat First", 220}, {1, "Dan Second", 220}, {3, "Eve Third", 130}},
     3},
};

TEST_P(Bulletins, BoardsAndWhatTheirBulletinsList) {
  for (const BoardCase& c : kBoards) {
    SCOPED_TRACE(c.what);
    // Each case begins with an empty directory. A bulletin left by the case before could otherwise
    // be read as the result of this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBoard(c.people);
    const Result r = Prg("--bulletins TXT");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> rows = Ascii();
    EXPECT_EQ(Table(rows, 0), c.uploads);
    EXPECT_EQ(Table(rows, 1), c.available);
    const std::string all = ReadFile(dir_ / "TXT" / "VEKTOP.ASC");
    // The blank after the number is part of the search; without it "Users: 1" would also be found
    // in "Users: 15".
    EXPECT_NE(all.find("| Users: " + std::to_string(c.users) + " "), std::string::npos) << all;
    EXPECT_NE(all.find("The Test Board"), std::string::npos);
    if (c.note) {
      EXPECT_NE(all.find(c.note), std::string::npos) << all;
    }
    // The names must be absent from the whole bulletin, not just from the tables. WriteBoard names
    // Sam Sysop as the sysop in CONFIG.RA.
    for (const char* never : {"Hid Den", "Sam Sysop", "Del Eted"}) {
      EXPECT_EQ(all.find(never), std::string::npos) << never;
    }
  }
}

TEST_P(Bulletins, MoreThanTenAndNamesOfFullLengthFitTheWindow) {
  std::vector<Person> people;
  // A to N have 100 to 1400 K up. With Z above them, the ten places go to Z and to the figures
  // from 1400 down to 600, and A to E fall off the table.
  for (int i = 0; i < 14; ++i) people.push_back({FullName(static_cast<char>('A' + i)), 10, 100 * (i + 1), 0});
  // The largest figures a record holds, 1.x's 16 bits or 2.x's 32.
  const int32_t most = Layout() == BoardLayout::Ra2x ? INT32_MAX : 65535;
  // By the rule above, Z's account on a 2.x board is 3 x 2147483647 - (2147483647 - 100) =
  // 4294967394 K, more than 32 bits hold, so the right table has a ten-digit figure to fit in too.
  people.push_back({FullName('Z'), 10, most, most});
  WriteBoard(people);
  ASSERT_EQ(Prg("--bulletins TXT").code, 0);
  const std::vector<std::string> rows = Ascii();
  EXPECT_LE(rows.size(), static_cast<std::size_t>(kBulletinRows));
  for (const std::string& row : rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(kBulletinWidth)) << row;
  const std::vector<Entry> uploads = Table(rows, 0);
  ASSERT_EQ(uploads.size(), 10u);
  EXPECT_EQ(uploads[0].k, most);
  EXPECT_EQ(uploads[1].k, 1400);
  EXPECT_EQ(uploads[9].rank, 10);
  EXPECT_EQ(uploads[9].k, 600);
  // A name of 35 characters is cut to the room its table has, never into the next.
  EXPECT_TRUE(std::string(35, 'Z').starts_with(uploads[0].name)) << uploads[0].name;
  // An empty name would be a prefix as well, so the check above needs this lower bound beside it.
  EXPECT_GE(uploads[0].name.size(), 15u);
  EXPECT_NE(ReadFile(dir_ / "TXT" / "VEKTOP.ASC").find("| Users: 15 "), std::string::npos);

  // The ANSI file stays inside 80 x 23 on the local screen, and says what
  // the ASCII file says, through the interpreter and through vek_render.
  const std::vector<std::string> drawn = InterpretedRows(Ansi(), platform::TextScreen::kRows);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(drawn[i], rows[i]) << "row " << i + 1;
  for (std::size_t i = rows.size(); i < drawn.size(); ++i) EXPECT_EQ(drawn[i], "") << "row " << i + 1;
  EXPECT_EQ(Ansi().find_first_of(std::string("\x0c\x07", 2)), std::string::npos);
  const std::string ascii_text = ReadFile(dir_ / "TXT" / "VEKTOP.ASC");
  EXPECT_EQ(ascii_text.find('\x1b'), std::string::npos);
  // A byte of 128 or more fails with either kind of char: signed it is below 32, unsigned it is
  // not below 127.
  for (char ch : ascii_text) EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 32 && ch < 127)) << int(ch);
}

TEST_P(Bulletins, VekRenderShowsTheAnsiFileAsTheAsciiOne) {
  WriteBoard({{"Ann Able", 10, 50, 20}, {"Bob Baker", 10, 10, 200}});
  ASSERT_EQ(Prg("--bulletins TXT").code, 0);
  const fs::path shown = dir_ / "render.txt";
  ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 " + Quote(g_render) + " --text " + Quote((dir_ / "TXT" / "VEKTOP.ANS").string()) +
                         " >" + Quote(shown.string()))
                            .c_str()),
            0);
  std::string text = ReadFile(shown);
  fs::remove(shown);
  // vek_render's text is UTF-8: the boxes back to the ASCII file's stand-ins.
  const std::vector<std::pair<std::string, char>> boxes = {
      {"\u2550", '-'}, {"\u2500", '-'}, {"\u2551", '|'}, {"\u2502", '|'}, {"\u2554", '+'}, {"\u2557", '+'},
      {"\u255a", '+'}, {"\u255d", '+'}, {"\u2560", '+'}, {"\u2563", '+'}, {"\u2564", '+'}, {"\u2567", '+'},
      {"\u255f", '+'}, {"\u2562", '+'}, {"\u253c", '+'}};
  // Each replacement removes the glyph and puts one plain character there, so the search can go on
  // from the same place and comes to an end.
  for (const auto& [glyph, ascii] : boxes)
    for (std::size_t at = text.find(glyph); at != std::string::npos; at = text.find(glyph, at))
      text.replace(at, glyph.size(), 1, ascii);
  std::vector<std::string> rendered;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    rendered.push_back(Trim(text.substr(at, end - at)));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  const std::vector<std::string> rows = Ascii();
  ASSERT_GE(rendered.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rendered[i], rows[i]) << "row " << i + 1;
}

TEST_P(Bulletins, AloneItWritesNothingElse) {
  WriteBoard({{"Ann Able", 10, 50, 20}, {"Bob Baker", 20, 10, 200}, {"Hid Den", 10, 5, 5, true}},
             "100\r\n3\r\n10 20 3 grace=7\r\n");
  WriteFile(dir_ / "VEK_PRG.GRC", "2 2026-12-31 Bob Baker\r\n");
  // The bulletin's totals come from these files: the one line in VEK_PRG.GRC gives "In grace: 1",
  // and the log's 4 and 5 come back as raised and lowered.
  WriteFile(dir_ / "VEK_PRG.LOG", "x\r\n Total users     : 3\r\n Total upgraded  : 4\r\n Total downgraded: 5\r\n");
  WriteFile(dir_ / "TXT" / "MENU.ANS", "the board's own menu");
  auto before = Hashes(dir_);
  ASSERT_EQ(Prg("--bulletins TXT").code, 0);
  auto after = Hashes(dir_);
  ASSERT_TRUE(after.count("TXT/VEKTOP.ANS") && after.count("TXT/VEKTOP.ASC"));
  after.erase("TXT/VEKTOP.ANS");
  after.erase("TXT/VEKTOP.ASC");
  EXPECT_EQ(after, before) << "nothing but the two bulletins is written, and no file is left beside them";
  const std::string all = ReadFile(dir_ / "TXT" / "VEKTOP.ASC");
  EXPECT_NE(all.find("In grace: 1 "), std::string::npos) << all;
  EXPECT_NE(all.find("Raised by the last run: 4   Lowered: 5 "), std::string::npos) << all;
  // Written again over the last ones, in place.
  ASSERT_EQ(Prg("--bulletins=TXT").code, 0);
  EXPECT_EQ(Hashes(dir_).size(), before.size() + 2);
}

TEST_P(Bulletins, InARunAfterItWithTheLevelsItSet) {
  // Bob at 20 (own rule 20 30 1) is short and, at a ratio below 2, lowered
  // to 10, where the ratio is 3: his account is weighed at his new level.
  WriteBoard({{"Ann Able", 10, 0, 80}, {"Bob Baker", 20, 10, 150}}, "100\r\n3\r\n10 20 3\r\n20 30 1\r\n");
  ASSERT_EQ(Prg("--bulletins TXT").code, 0);
  // Ann has 100 - 80 + 0 = 20 K. Bob, still at level 20 with its ratio of 1, has 10 - (150 - 100)
  // = -40.
  EXPECT_EQ(Table(Ascii(), 1), (std::vector<Entry>{{1, "Ann Able", 20}, {2, "Bob Baker", -40}}));
  EXPECT_NE(ReadFile(dir_ / "TXT" / "VEKTOP.ASC").find("Raised by the last run: -   Lowered: - "), std::string::npos);

  const Result r = Prg("/S --bulletins TXT /L");
  ASSERT_EQ(r.code, 0) << r.out;
  // Bob is now at level 10 with its ratio of 3: 30 - 50 = -20. Ann, the one raised, moves to ratio
  // 1, but she has no uploads and so keeps her 20.
  EXPECT_EQ(Table(Ascii(), 1), (std::vector<Entry>{{1, "Ann Able", 20}, {2, "Bob Baker", -20}}));
  const std::string all = ReadFile(dir_ / "TXT" / "VEKTOP.ASC");
  EXPECT_NE(all.find("Raised by the last run: 1   Lowered: 1 "), std::string::npos) << all;
  // /L still counted as one of the run's three parameters.
  EXPECT_TRUE(fs::exists(dir_ / "VEK_PRG.LOG"));
}

TEST_P(Bulletins, ADryRunWritesNoneAndAMissingDirectoryStopsTheRunAtItsStart) {
  WriteBoard({{"Bob Baker", 20, 10, 150}}, "100\r\n3\r\n10 20 3\r\n20 30 1\r\n");
  fs::remove_all(dir_ / "TXT");
  fs::create_directories(dir_ / "TXT");
  const auto before = Hashes(dir_);
  Result r = Prg("/N --bulletins TXT");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("A dry run (/N) writes no bulletins"), std::string::npos) << r.out;
  EXPECT_EQ(Hashes(dir_), before);

  // With a run's parameter or without one, the program ends before it writes: /L leaves no log
  // behind either.
  for (const char* params : {"/L --bulletins NOWHERE", "--bulletins NOWHERE"}) {
    r = Prg(params);
    EXPECT_EQ(r.code, 1) << params;
    EXPECT_NE(r.out.find("Error: bulletin directory NOWHERE not found"), std::string::npos) << r.out;
    EXPECT_EQ(Hashes(dir_), before) << params;
  }
  // Errors on the command line exit with 2, a directory that is not there with 1. The first
  // element names std::pair, so the braces after it are read as pairs as well.
  for (const auto& [params, said] : {std::pair{"/L --bulletins", "--bulletins needs a directory"},
                                     {"--bulletins TXT /L --bulletins=TXT", "--bulletins given twice"},
                                     {"--bulletin TXT", "did you mean --bulletins?"}}) {
    r = Prg(params);
    EXPECT_EQ(r.code, 2) << params;
    EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    EXPECT_EQ(Hashes(dir_), before) << params;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Bulletins, ::testing::Values(BoardLayout::Ra1x, BoardLayout::Ra2x),
                         [](const auto& info) { return info.param == BoardLayout::Ra2x ? "Ra2x" : "Ra1x"; });

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has taken its own flags out of argv by now, so the two paths can be counted and
  // read from argv[1] on.
  if (argc < 3) {
    std::fprintf(stderr, "usage: bulletins_e2e_tests VEK_PRG VEK_RENDER\n");
    return 2;
  }
  vek::g_prg = argv[1];
  vek::g_render = argv[2];
  return RUN_ALL_TESTS();
}
