// The maintenance run in-process: options, the dossier and its scroll, the
// verdicts of the worked cases, letters and their codes, the pause key, the
// progress arithmetic and the fatal-error routine.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/text_helpers.h"
#include "maint/fatal_end.h"
#include "maint/letters.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "maint/run_window.h"
#include "maint/users_pass.h"
#include "maint/verdict.h"
#include "msgbase/hudson_base.h"
#include "platform/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"
#include "platform/program_exit.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/exit_code.h"
#include "tests/support/fake_keyboard.h"
#include "tests/support/fake_speaker.h"
#include "tests/support/temp_dir.h"
#include "window/direct_video.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace fs = std::filesystem;
using testing_support::TestUser;

// The run keeps its state in one shared object, so it is reset before and after each test. The
// control lines used by default mean 100 K of free download, a default ratio of 3, and one rule
// between levels 10 and 20 at ratio 3. Tests that look at the screen switch SilentRun off
// themselves.
class MaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMaint();
    ScreenStart();
    platform::SetKeyboard(nullptr);
    Maint().SilentRun = true;
    UseControl({"100", "3", "10 20 3"});
  }
  // The fake keyboards are locals of the tests, so the pointer to them is dropped here. The
  // working directory goes back before the temporary one is removed, as some systems refuse to
  // delete the current directory.
  void TearDown() override {
    platform::SetKeyboard(nullptr);
    if (!dir_.empty()) {
      fs::current_path(old_cwd_);
      fs::remove_all(dir_);
    }
    CloseHudsonBase();
    ResetMaint();
  }
  void UseControl(const std::vector<std::string_view>& lines) {
    SetControl(ControlFileFromLines(lines, 80));
  }
  // Works in a fresh temporary directory.
  void EnterTempDir() {
    // The old directory is noted before the change, because TearDown returns to it. Tests that
    // read VEK.CTL or templates by bare name depend on this change of directory.
    old_cwd_ = fs::current_path();
    dir_ = testing_support::MakeTempDir("vek-maint");
    fs::current_path(dir_);
  }
  // Evaluates one user; the dossier lines it added, trailing blanks gone.
  std::vector<std::string> Evaluate(const TestUser& t, int32_t record = 12) {
    // EvaluateUser takes its input from the shared state and leaves its results there, so callers
    // can check the level, the counts and UploadNeeded afterwards. The dossier is cleared first,
    // or lines of the user before would be returned too. The counts are not cleared and add up
    // over several calls.
    MaintState& m = Maint();
    m.Dossier.Clear();
    m.User = testing_support::MakeUser(t);
    m.RecordNumber = record;
    EvaluateUser();
    std::vector<std::string> lines;
    for (int k = 1; k <= 13; ++k) {
      std::string s = m.Dossier[static_cast<std::size_t>(k - 1)].str();
      // A slot never written has length 0, while a written empty line is 50 blanks. The first is
      // skipped and the second comes back as "", which is why most expected lists in WorkedCases
      // end with an empty string.
      if (s.empty()) continue;  // never written
      EXPECT_EQ(s.size(), 50u) << "every dossier line is 50 characters";
      while (!s.empty() && s.back() == ' ') s.pop_back();
      lines.push_back(s);
    }
    return lines;
  }

  // Empty until EnterTempDir is called; TearDown takes that as the sign that there is nothing to
  // restore or remove.
  fs::path dir_, old_cwd_;
};

TEST_F(MaintTest, Options) {
  struct Case {
    const char* name;
    std::vector<std::string_view> params;
    bool silent, log, post;
    int16_t board;
  };
  const Case cases[] = {
      {"none", {}, false, false, false, 0},
      {"all three", {"/S", "/L", "/M5"}, true, true, true, 5},
      {"lower case board", {"/m7"}, false, false, true, 7},
      {"characters after /L", {"/Lfoo"}, false, true, false, 0},
      {"fourth parameter ignored", {"x", "y", "z", "/L"}, false, false, false, 0},
      {"unknown ignored", {"/Q", "-L", "/S"}, true, false, false, 0},
      {"board 199 accepted", {"/M199"}, false, false, true, 199},
  };
  // The state is not reset between cases, so these also show that ReadParameters sets the switches
  // afresh: the lower case board follows a case with all three on and still expects silent and log
  // to be off.
  for (const Case& c : cases) {
    ReadParameters(c.params);
    EXPECT_EQ(Maint().SilentRun, c.silent) << c.name;
    EXPECT_EQ(Maint().LogRun, c.log) << c.name;
    EXPECT_EQ(Maint().PostRun, c.post) << c.name;
    // The board is compared only when letters are posted; the 0 in the other cases is just a
    // filler.
    if (c.post) {
      EXPECT_EQ(Maint().LetterBoard, c.board) << c.name;
    }
  }
}

// Boards 1 to 199 are valid. The wording differs slightly with the place of the parameter among
// the first three, and the number shown is the one left after reading: text without digits gives
// 0, and 70000 gives 70000 - 65536 = 4464.
TEST_F(MaintTest, BadBoardNumbersEndTheRunWithTheTextOfTheirPosition) {
  struct Case {
    std::vector<std::string_view> params;
    const char* text;
  };
  const Case cases[] = {
      {{"/M"}, "Error: unknown msg board number 0\n"},
      {{"/Mabc"}, "Error: unknown msg board number 0\n"},
      {{"/M200"}, "Error: unknown msg board number 200\n"},
      {{"/L", "/M0"}, "Error: Unknown msg board number 0\n"},
      {{"/L", "/S", "/M-4"}, "Error: Unknown msg board -4\n"},
      {{"/M70000"}, "Error: unknown msg board number 4464\n"},  // 16 bits kept
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    int code = ExitCodeOf([&] { ReadParameters(c.params); });
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1) << c.text;
    // The text of its position, then what to do.
    EXPECT_EQ(out, std::string(c.text) + kBoardNumberNextStep + "\n");
  }
}

TEST_F(MaintTest, DossierLinesAreFiftyCharactersAndScrollThroughThirteen) {
  AddDossierLine("first");
  MaintState& m = Maint();
  EXPECT_EQ(m.Dossier[12], " first" + std::string(44, ' '));
  AddDossierLine("");
  EXPECT_EQ(m.Dossier[12], std::string(50, ' '));
  EXPECT_EQ(m.Dossier[11].view().substr(0, 6), " first");
  AddDossierLine(std::string(70, 'w'));
  EXPECT_EQ(m.Dossier[12], " " + std::string(49, 'w'));
  for (int i = 0; i < 20; ++i) AddDossierLine("line " + std::to_string(i));
  EXPECT_EQ(m.Dossier[0].view().substr(0, 8), " line 7 ");
  EXPECT_EQ(m.Dossier[12].view().substr(0, 8), " line 19");
  EXPECT_TRUE(m.Dossier[13].empty()) << "line 14 is never written";
}

// Indexes 0 to 6 are shown on rows 7 to 13, so with 13 lines written row 7 has n1 and row 13 has
// n7. A line fills columns 6 to 55, its leading blank in column 6, which puts the text in column
// 7.
TEST_F(MaintTest, DossierRowsShowTheOlderSevenOnScreen) {
  Maint().SilentRun = false;
  for (int i = 1; i <= 13; ++i) AddDossierLine("n" + std::to_string(i));
  auto& v = platform::VideoMemory();
  EXPECT_EQ(v.Char(7, 7), 'n');
  EXPECT_EQ(v.Char(8, 7), '1');
  EXPECT_EQ(v.Char(8, 13), '7');
  EXPECT_EQ(v.Attr(6, 7), 0x0E) << "yellow on black";
  EXPECT_EQ(v.Attr(55, 13), 0x0E);
}

// The sum behind each verdict is downloads minus the free K, set against uploads times the ratio.
// For JOHN SMITH 150 - 100 = 50 is too much, 10 x 3 = 30 is covered and 20 remains, so level 20
// drops to 10. BUSY BEE has 30 x 3 = 90 against 50, which leaves 40 available.
TEST_F(MaintTest, WorkedCases) {
  struct Case {
    const char* name;
    TestUser user;
    uint16_t level_after;
    int up, down;
    std::vector<std::string> lines;
  };
  // A balance of exactly 0 counts as enough. At the from-level, 10, a good balance raises the user
  // whether or not a run lowered him before; at the to-level, 20, a bad one lowers him. A level
  // outside the rules never changes, but its balance is still worked out with the default ratio.
  // The expected texts are compared letter for letter, spelling included.
  const std::vector<Case> cases = {
      {"lowered: 150 down, 10 up at 20",
       {"JOHN SMITH", 20, 10, 150},
       10, 0, 1,
       {" Dossier    : 12       Name   : JOHN SMITH", " Level      : 20       Free K : 100",
        " Download   : 150      Upload : 10", " Too much   : 50       x 3    : 30",
        " Conclusion : Still 20 K too much", " Ratio not correct, Acceslevel lowered !", ""}},
      {"the same user at 10 stays",
       {"JOHN SMITH", 10, 10, 150},
       10, 0, 0,
       {" Dossier    : 12       Name   : JOHN SMITH", " Level      : 10       Free K : 100",
        " Download   : 150      Upload : 10", " Too much   : 50       x 3    : 30",
        " Conclusion : Still 20 K too much", " Has to upload at least 7 K until level upgrade", ""}},
      {"within the free download: raised although never lowered",
       {"ANNE BLACK", 10, 0, 80},
       20, 1, 0,
       {" Dossier    : 12       Name   : ANNE BLACK", " Level      : 10       Free K : 100",
        " Download   : 80       Upload : 0", " Available  : 20       x 3    : 0",
        " Conclusion : Still 20 K available", " Uploaded enough, Acceslevel upgraded", ""}},
      {"to-level within the free download",
       {"KATE GREEN", 20, 0, 40},
       20, 0, 0,
       {" Dossier    : 12       Name   : KATE GREEN", " Level      : 20       Free K : 100",
        " Download   : 40       Upload : 0", " Available  : 60       x 3    : 0",
        " Conclusion : Still 60 K available", " Highest level allowed, Ratio okay !", ""}},
      {"a level no rule names, not covered",
       {"ODD ONE", 50, 0, 300},
       50, 0, 0,
       {" Dossier    : 12       Name   : ODD ONE", " Level      : 50       Free K : 100",
        " Download   : 300      Upload : 0", " Too much   : 200      x 3    : 0",
        " Conclusion : Still 200 K too much", " Highest level allowed, ratio not correkt", ""}},
      {"exactly the free download",
       {"EVEN STEVEN", 10, 0, 100},
       20, 1, 0,
       {" Dossier    : 12       Name   : EVEN STEVEN", " Level      : 10       Free K : 100",
        " Download   : 100      Upload : 0", " Available  : 0        x 3    : 0",
        " Conclusion : Still 0 K available", " Uploaded enough, Acceslevel upgraded", ""}},
      {"covered by the uploads",
       {"BUSY BEE", 20, 30, 150},
       20, 0, 0,
       {" Dossier    : 12       Name   : BUSY BEE", " Level      : 20       Free K : 100",
        " Download   : 150      Upload : 30", " Too much   : 50       x 3    : 90",
        " Conclusion : Still 40 K available", " Highest level allowed, Ratio okay !", ""}},
      {"level 0: no comment and no empty line",
       {"SAM SYSOP", 0, 0, 500},
       0, 0, 0,
       {" Dossier    : 12       Name   : SAM SYSOP", " Level      : 0        Free K : 100",
        // empty rule slots count as level 0, so their empty ratio is shown
        " Download   : 500      Upload : 0", " Too much   : 400      x      : 0",
        " user has level 0, no comment"}},
  };
  for (const Case& c : cases) {
    // Evaluate leaves the counts alone, so they are set to zero here and each case sees only its
    // own change.
    Maint().UpgradedCount = Maint().DowngradedCount = 0;
    EXPECT_EQ(Evaluate(c.user), c.lines) << c.name;
    EXPECT_EQ(Maint().User.Security(), c.level_after) << c.name;
    EXPECT_EQ(Maint().UpgradedCount, c.up) << c.name;
    EXPECT_EQ(Maint().DowngradedCount, c.down) << c.name;
  }
}

// 30 / 3 is exactly 10, yet the line asks for 11: one is added to the whole quotient even when
// nothing is left over. UploadNeeded keeps the 10 without that extra one.
TEST_F(MaintTest, AnEvenBalanceStillAsksForOneMore) {
  // 30 K too much at 1:3 asks for 11 K.
  std::vector<std::string> lines = Evaluate({"X", 10, 0, 130});
  EXPECT_EQ(lines[5], " Has to upload at least 11 K until level upgrade");
  EXPECT_EQ(Maint().UploadNeeded, 10);
}

// With ratio 1 a user at the from-level gets the lowering verdict instead of the request to
// upload. Lowering looks for a rule whose to-level is the user's level and takes its from-level.
// The first control has none for 10, so level and count stay; the second has "5 10 4", so 10
// becomes 5.
TEST_F(MaintTest, LowRatioRuleTriesToLowerTheFromLevel) {
  UseControl({"100", "3", "10 20 1"});
  std::vector<std::string> lines = Evaluate({"X", 10, 0, 300});
  EXPECT_EQ(lines[5], " Ratio not correct, Acceslevel lowered !");
  EXPECT_EQ(Maint().User.Security(), 10) << "no rule has 10 as its to-level";
  EXPECT_EQ(Maint().DowngradedCount, 0);

  UseControl({"100", "3", "10 20 1", "5 10 4"});
  Evaluate({"X", 10, 0, 300});
  EXPECT_EQ(Maint().User.Security(), 5);
  EXPECT_EQ(Maint().DowngradedCount, 1);
}

// With ratio 0 the 50 K of uploads cover nothing, and the whole 300 - 100 = 200 stays too much.
// Dividing that by the ratio to find the upload needed would divide by zero, so UploadNeeded is 0.
TEST_F(MaintTest, ARatioOfZeroNeedsNoDivision) {
  UseControl({"100", "0", "10 20 0"});
  std::vector<std::string> lines = Evaluate({"X", 20, 50, 300});
  EXPECT_EQ(lines[4], " Conclusion : Still 200 K too much");
  EXPECT_EQ(Maint().UploadNeeded, 0);
  EXPECT_EQ(Maint().User.Security(), 10);
}

TEST_F(MaintTest, CountersAreWrittenIntoTheWindow) {
  Maint().SilentRun = false;
  // One user is raised and two are lowered, and the counts carry over from call to call. The
  // raised count stands on row 19 and the lowered one on row 20.
  Evaluate({"A", 10, 0, 50});
  Evaluate({"B", 20, 0, 500});
  Evaluate({"C", 20, 0, 500});
  auto& v = platform::VideoMemory();
  EXPECT_EQ(v.Char(72, 19), '1');
  EXPECT_EQ(v.Char(72, 20), '2');
  EXPECT_EQ(v.Attr(72, 20), 0x1E);
}

// A count of five digits once ran over the frame's right edge (column 74)
// from column 72. On a board of that many users the counts and their
// labels stand further left; up to 99 users they stand where they always
// stood.
TEST_F(MaintTest, CountsUpTo65535KeepTheFrameWhole) {
  struct Case {
    uint64_t records;
    int32_t count;
    int column;  // of the count's first digit
  };
  // The last digit may stand no further right than column 73, next to the frame. Five digits
  // therefore start at 69 and three at 71, while one or two digits both start at 72. The column
  // depends on the number of records, not on the count itself, so it stays put during a run.
  const Case cases[] = {{5, 2, 72}, {99, 99, 72}, {100, 100, 71}, {12472, 12472, 69}, {65535, 65535, 69}};
  auto row_text = [](int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(platform::VideoMemory().Char(c, row));
    return s;
  };
  for (const Case& c : cases) {
    MaintState& m = Maint();
    m.SilentRun = false;
    m.CountColumn = CountColumn(c.records);
    EXPECT_EQ(m.CountColumn, c.column) << c.records;
    Screen().ExplodeDelay = 0;  // the window opens at once
    DrawRunWindow();
    // One less than wanted, because the two users evaluated below add one to each count. That way
    // the full number is written by the normal update of a verdict and not only by ShowCounts.
    m.UpgradedCount = c.count - 1;
    m.DowngradedCount = c.count - 1;
    Evaluate({"A", 10, 0, 50});   // raised
    Evaluate({"B", 20, 0, 500});  // lowered
    m.OnLineCount = c.count;      // users left for the next run
    ShowCounts();
    const std::string number = std::to_string(c.count);
    for (int row : {19, 20, 21}) {
      const char* label = row == 19 ? "Upgraded   : " : row == 20 ? "Downgraded : " : "On line    : ";
      // Each label is 13 characters, blanks included, so it starts 13 columns before its number
      // whatever the width.
      EXPECT_EQ(row_text(row, c.column - 13, c.column + static_cast<int>(number.size()) - 1), label + number)
          << c.records << " users, row " << row;
      // Character 179 is the single vertical line of the PC character set; a digit too many would
      // have replaced it.
      EXPECT_EQ(platform::VideoMemory().Char(74, row), 179) << c.records << ": the frame's right edge, row " << row;
    }
    // The next width needs a fresh state, screen and control file, as SetUp makes them for a first
    // case.
    ResetMaint();
    ScreenStart();
    UseControl({"100", "3", "10 20 3"});
  }
}

TEST_F(MaintTest, LetterCodes) {
  MaintState& m = Maint();
  m.User = testing_support::MakeUser({"JOHN SMITH", 20, 10, 150, "Leiden"});
  // The codes take their values from what this evaluation leaves behind. It has already lowered
  // the record to 10, yet @L and @R still give the 20 it started from, and @S gives the new level.
  Evaluate({"JOHN SMITH", 20, 10, 150, "Leiden"});
  struct Case {
    const char* in;
    const char* out;
  };
  // Letters work in either case. An unknown code goes together with its character, so "x@9y"
  // becomes "xy" and "@@B" loses both signs and keeps a plain B. A sign that ends the line is
  // dropped as well.
  const Case cases[] = {
      {"@A|@B|@C", "JOHN SMITH|JOHN|SMITH"},
      {"@a|@b|@c", "JOHN SMITH|JOHN|SMITH"},
      {"@D @E @F", "Leiden 21:15 12-20-26"},
      {"@G @H @I @J @K", "42 3 10 9 150"},
      {"@L @M @N @O @P", "20 100 50 3 30"},
      {"@Q @R @S", "6 20 10"},
      // 20 K not covered at 1:3: 6 K (@Q, cut short) are not enough, 7 K are.
      {"@Q @Z", "6 7"},
      {"x@9y", "xy"},
      {"ends in @", "ends in "},
      {"@@B", "B"},
      {"no codes", "no codes"},
  };
  std::vector<Text> lines;
  for (const Case& c : cases) lines.emplace_back(c.in);
  ExpandLetterCodes(lines, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].out) << cases[i].in;
}

// The location itself holds a code: "from @D" becomes "from @B city" and then "from PRINCE city".
// A name that is its own code would go round without end, so the second half mainly checks that
// the call returns, with a line of at most 255 characters.
TEST_F(MaintTest, CodesBroughtInByAReplacementAreReplacedButNeverForEver) {
  Evaluate({"PRINCE", 20, 10, 150, "@B city"});
  std::vector<Text> lines = {Text("from @D"), Text("@C|")};
  ExpandLetterCodes(lines, 2);
  EXPECT_EQ(lines[0], "from PRINCE city");
  EXPECT_EQ(lines[1], "|") << "a one-word name has no rest";

  Evaluate({"@A", 20, 10, 150});  // a name that names itself
  std::vector<Text> loop = {Text("Dear @A,")};
  ExpandLetterCodes(loop, 1);
  EXPECT_LE(loop[0].size(), 255u);
}

// 240 dots and two names of 35 letters would make 310 characters. The line must stop at 255, the
// longest a line may be.
TEST_F(MaintTest, LongReplacementsAreCutAt255) {
  Evaluate({std::string(35, 'N'), 20, 10, 150});
  std::vector<Text> lines = {Text(std::string(240, '.') + "@A@A")};
  ExpandLetterCodes(lines, 1);
  EXPECT_EQ(lines[0].size(), 255u);
}

// Puts the pieces of a letter together, so that a test can compare the whole text without caring
// where it was split.
std::string Joined(const MsgText& t) {
  std::string s;
  for (const auto& p : t.pieces) s += p;
  return s;
}

// With LetterFilesOk false the rule line plays no part in the choice of text, and LetterIsRestore
// alone picks the letter. These letters need only the first name, so the user is set directly
// without an evaluation.
TEST_F(MaintTest, BuiltInLettersWordForWord) {
  Maint().LetterFilesOk = false;
  Maint().User = testing_support::MakeUser({"JOHN SMITH", 20, 10, 150});
  Maint().LetterIsRestore = false;
  ComposeLetter(Text("10 20 3"));
  EXPECT_EQ(Joined(Maint().Letter),
            " Dear JOHN,\r\n"
            " After enormous calculations we came to the conclusion that you\r\n"
            " downloaded more than you are allowed. We have lowered your level\r\n"
            " so that we prevent you of becoming too selfish.\r\n"
            " After you have uploaded enough, we will examine your case again,\r\n"
            " and give you your old level back. The Ratio Door can tell you how\r\n"
            " much you have to upload...\r\n"
            "\r\n--- VEK v2.51\r\n\r\n");
  Maint().LetterIsRestore = true;
  ComposeLetter(Text("10 20 3"));
  EXPECT_EQ(Joined(Maint().Letter),
            " Dear JOHN,\r\n"
            "\r\n"
            " As promised, we examined your case again and we came to the\r\n"
            " conclusion that your ratio is now okay again. We have given\r\n"
            " you your old level back.\r\n"
            " Please be carefull next time, and keep in mind that your ratio\r\n"
            " allways must be Okay if you want to continue downloading...\r\n"
            "\r\n--- VEK v2.51\r\n\r\n");
}

TEST_F(MaintTest, TemplatesFromTheRuleAndBackToTheDefaults) {
  EnterTempDir();
  testing_support::Board board{dir_, ""};
  board.WriteTemplates("UP @B\r\n", "DOWN @B\r\nlast @S", "VEK_PRG");
  // Templates named by a rule are looked up with lower case extensions, which matters where file
  // names are case sensitive. The default pair is found under the full names set below.
  board.WriteTemplates("NEWBIE UP\r\n", "NEWBIE DOWN @R to @S\r\n", "NEWBIE", ".up", ".dow");
  MaintState& m = Maint();
  m.UpLetterFile = "VEK_PRG.UP";
  m.DownLetterFile = "VEK_PRG.DOW";
  ::testing::internal::CaptureStdout();
  CheckLetterFiles();
  ASSERT_TRUE(m.LetterFilesOk);
  Evaluate({"JOHN SMITH", 20, 10, 150});
  m.LetterIsRestore = false;
  ComposeLetter(Text("10 20 3 NEWBIE"));
  EXPECT_EQ(Joined(m.Letter), "NEWBIE DOWN 20 to 10\r\n\r\n--- VEK v2.51\r\n\r\n");
  // The pair read for NEWBIE must not stay in use. The default template has no line end after its
  // last line, and the letter gets one there, before the closing lines.
  ComposeLetter(Text("10 20 3"));
  EXPECT_EQ(Joined(m.Letter), "DOWN JOHN\r\nlast 10\r\n\r\n--- VEK v2.51\r\n\r\n")
      << "a rule without names uses the default pair; the last line is expanded too";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(MaintTest, TemplatesLongerThan40LinesAreCut) {
  EnterTempDir();
  std::string many;
  for (int i = 1; i <= 45; ++i) many += "line " + std::to_string(i) + "\r\n";
  // Both templates get the same long text, so neither of them can hide the limit.
  testing_support::Board{dir_, ""}.WriteTemplates(many, many);
  Maint().UpLetterFile = "VEK_PRG.UP";
  Maint().DownLetterFile = "VEK_PRG.DOW";
  CheckLetterFiles();
  Maint().LetterIsRestore = true;
  ComposeLetter(Text("10 20 3"));
  // 40 template lines are kept and the closing adds three: an empty line, the program's line and
  // another empty line.
  EXPECT_EQ(MsgTextCount(Maint().Letter), 40 + 3);
  EXPECT_EQ(Maint().Letter.pieces[39], "line 40\r\n");
}

// One missing file is enough to reject the pair, although the .UP file is there. The message names
// the missing file, and LetterFilesOk turns false, which makes ComposeLetter use the built-in
// text.
TEST_F(MaintTest, AMissingTemplateIsSaidAndTheBuiltInLettersStandIn) {
  EnterTempDir();
  testing_support::WriteFile(dir_ / "VEK_PRG.UP", "up\r\n");
  Maint().UpLetterFile = "VEK_PRG.UP";
  Maint().DownLetterFile = "VEK_PRG.DOW";
  ::testing::internal::CaptureStdout();
  CheckLetterFiles();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot find VEK_PRG.DOW!\n");
  EXPECT_FALSE(Maint().LetterFilesOk);
}

TEST_F(MaintTest, EachLetterComesFromItsOwnRulesPairOrTheBuiltInText) {
  // The default pair complete, HALF.up without HALF.dow, FULL complete.
  EnterTempDir();
  testing_support::Board board{dir_, ""};
  board.WriteTemplates("DEFAULT UP @B\r\n", "DEFAULT DOWN @B\r\n");
  testing_support::WriteFile(dir_ / "HALF.up", "HALF UP\r\n");
  board.WriteTemplates("FULL UP @S\r\n", "FULL DOWN\r\n", "FULL", ".up", ".dow");
  MaintState& m = Maint();
  m.UpLetterFile = "VEK_PRG.UP";
  m.DownLetterFile = "VEK_PRG.DOW";
  ::testing::internal::CaptureStdout();
  CheckLetterFiles();
  ASSERT_TRUE(m.LetterFilesOk);
  m.User = testing_support::MakeUser({"ANNE BLACK", 20, 0, 10});
  // No user is evaluated here, so the level that @S shows is set by hand.
  m.NewLevel = 40;
  const std::string built_in_up = " Dear ANNE,\r\n\r\n As promised";
  struct Case {
    const char* rule;
    bool restore;
    std::string starts;
  };
  // The order matters: FULL after HALF shows that a broken pair does not spoil the next one, and
  // the last two rows show that the default pair comes back afterwards. HALF gets the built-in
  // text even for a raised user, whose HALF.up exists, and the default pair does not stand in for
  // it.
  const Case cases[] = {
      {"10 20 3 HALF", true, built_in_up},  // the pair is not complete
      {"10 20 3 HALF", true, built_in_up},
      {"30 40 3 FULL", true, "FULL UP 40\r\n"},  // complete, after an incomplete one
      {"30 40 3 FULL", false, "FULL DOWN\r\n"},
      {"10 20 3", true, "DEFAULT UP ANNE\r\n"},
      {"10 20 3 HALF", false, " Dear ANNE,\r\n After enormous"},
      {"10 20 3", false, "DEFAULT DOWN ANNE\r\n"},
  };
  // Only the start is compared, as the closing lines follow in each letter. The captured output
  // covers all seven letters, three of them for HALF, and must hold its message once.
  for (const Case& c : cases) {
    m.LetterIsRestore = c.restore;
    ComposeLetter(Text(c.rule));
    EXPECT_EQ(Joined(m.Letter).substr(0, c.starts.size()), c.starts) << c.rule << (c.restore ? " up" : " down");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot find HALF.dow!\n")
      << "a missing template is said once, not at every letter";
}

// The fake clock moves only when it is advanced or waited on, so its total shows exactly how long
// a pause took. A key typed for time 0 is already due; one with a later time makes the pause wait
// for it.
TEST_F(MaintTest, PauseCheckWaitsOnlyForTheSpaceBar) {
  Maint().SilentRun = false;
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  platform::FakeKeyboard keys;
  platform::SetKeyboard(&keys);
  clock.Advance(1000);

  PauseCheck(110);
  EXPECT_EQ(clock.TotalWaitedMs(), 1000u) << "no key, no pause";

  clock.Advance(1);
  keys.Type(0, 'x');
  PauseCheck(110);
  EXPECT_EQ(clock.TotalWaitedMs(), 1001u);
  EXPECT_TRUE(keys.Empty()) << "another key is read and dropped";

  // The space bar is seen at 1002 ms, the pause runs 57 ms to 1059, and the key due at 6000 ends
  // it.
  clock.Advance(1);
  keys.Type(0, ' ');
  keys.Type(6000, 'g');
  PauseCheck(57);
  EXPECT_TRUE(keys.Empty()) << "the key after the pause is read and dropped";
  EXPECT_EQ(clock.TotalWaitedMs(), 6000u) << "57 ms, then until the next key";

  PauseCheck(57);  // looks at 6000 ms: nothing
  keys.Type(0, ' ');
  PauseCheck(57);
  EXPECT_FALSE(keys.Empty()) << "asked again within the same millisecond: not yet looked at";
  // The keyboard is looked at no more than once in a millisecond, so the clock has to move before
  // the space bar is noticed. The same rule is behind the other steps of 1 in these tests.
  clock.Advance(1);
  keys.Type(6001, 'k');
  PauseCheck(57);
  EXPECT_TRUE(keys.Empty()) << "the next millisecond sees the space bar";
  EXPECT_EQ(clock.TotalWaitedMs(), 6001u + 57u) << "the pause waits 57 ms; the next key was already due";

  Maint().SilentRun = true;
  clock.Advance(1);
  keys.Type(0, ' ');
  PauseCheck(57);
  EXPECT_FALSE(keys.Empty()) << "a silent run never looks at the keyboard";
}

// An extended key is one key: Alt-D (0 and scan code 32, the space's code)
// does not pause, and an arrow that ends a pause leaves no scan code behind
// to be taken for the space bar.
TEST_F(MaintTest, PauseCheckTakesExtendedKeysWhole) {
  Maint().SilentRun = false;
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  platform::FakeKeyboard keys;
  platform::SetKeyboard(&keys);
  clock.Advance(1000);

  keys.TypeExtended(0, 32);
  PauseCheck(110);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(clock.TotalWaitedMs(), 1000u) << "Alt-D is not the space bar";

  clock.Advance(1);
  keys.Type(0, ' ');
  keys.TypeExtended(0, 32);
  PauseCheck(57);
  EXPECT_TRUE(keys.Empty()) << "the key that ends the pause is taken whole";
  EXPECT_EQ(clock.TotalWaitedMs(), 1001u + 57u);
  // If scan code 32 had been left in the buffer, this call would read it as a space and pause
  // again; the total would then grow by more than the 1 ms added here.
  clock.Advance(1);
  PauseCheck(57);
  EXPECT_EQ(clock.TotalWaitedMs(), 1001u + 57u + 1u) << "no second pause";
}

TEST_F(MaintTest, ProgressAndRecordPositionsDoNotWrap) {
  // 40 records: a cell after records 2, 4, ... 40.
  std::vector<int32_t> due;
  int32_t cell = 1;
  // The cell moves on only after it was due, as a bar being filled would. With 40 records the step
  // is 40 / 20 = 2, so cell n falls due at record 2n.
  for (int32_t r = 1; r <= 40; ++r)
    if (ProgressCellDue(cell, 40 / 20, r)) {
      due.push_back(r);
      ++cell;
    }
  EXPECT_EQ(due.size(), 20u);
  EXPECT_EQ(due.front(), 2);
  EXPECT_EQ(due.back(), 40);
  EXPECT_FALSE(ProgressCellDue(1, 0, 1)) << "fewer than 20 records: the bar never changes";
  // The bar has 20 cells, so cell 21 is not due even though 21 x 2 matches the record.
  EXPECT_FALSE(ProgressCellDue(21, 2, 42));

  // A 70,000-record file: the step is 3500; cell 19 falls on record 66500,
  // whose low 16 bits are 984; the whole product is compared.
  EXPECT_TRUE(ProgressCellDue(19, 3500, 66500));
  EXPECT_FALSE(ProgressCellDue(19, 3500, 984));
  // Records count from 1 and take 158 bytes each, so record 1 lies at offset 0. Record 40000 lies
  // at 39999 x 158 = 6319842, far beyond what 16 bits can hold.
  EXPECT_EQ(UserRecordOffset(1), 0u);
  EXPECT_EQ(UserRecordOffset(32768), 32767u * 158);
  EXPECT_EQ(UserRecordOffset(40000), 39999u * 158);
}

TEST_F(MaintTest, FatalErrorBeepsClearsSaysAndEndsWithOne) {
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  platform::FakeSpeaker speaker;
  platform::SetSpeaker(&speaker);
  // A visible character and a hidden cursor are set up first, so the last two checks can tell that
  // FatalError really changed both.
  platform::VideoMemory().SetCell(10, 10, 'Z', 0x1E);
  HideCursor();
  ::testing::internal::CaptureStdout();
  int code = ExitCodeOf([] { FatalError("vek.ctl not found !"); });
  std::string out = ::testing::internal::GetCapturedStdout();
  // The speaker is a local object and the ASSERT below can leave the test early, so the pointer to
  // it is taken back before any check.
  platform::SetSpeaker(nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "Error: vek.ctl not found !\n");
  std::vector<platform::FakeSpeaker::Tone> tones = speaker.Tones();
  // The loop and the checks after it index up to tones[6], so a wrong number of tones must stop
  // the test here.
  ASSERT_EQ(tones.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tones[static_cast<std::size_t>(i)].hz, 600u);
    EXPECT_EQ(tones[static_cast<std::size_t>(i)].length_ms, 150u);
  }
  EXPECT_EQ(tones[6].length_ms, 400u);
  EXPECT_EQ(tones[1].start_ms - tones[0].start_ms, 155u) << "5 ms of silence between";
  EXPECT_EQ(platform::VideoMemory().Char(10, 10), ' ') << "the screen is cleared";
  EXPECT_TRUE(platform::VideoMemory().cursor_visible);
}

// A speaker that is heard nowhere has nothing to wait for: the end comes
// at once, with the same words.
TEST_F(MaintTest, FatalErrorWaitsForNoToneNobodyHears) {
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  platform::SilentSpeaker speaker;
  platform::SetSpeaker(&speaker);
  const uint64_t before = clock.MonotonicMs();
  ::testing::internal::CaptureStdout();
  const int code = ExitCodeOf([] { FatalError("vek.ctl not found !"); });
  const std::string out = ::testing::internal::GetCapturedStdout();
  platform::SetSpeaker(nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "Error: vek.ctl not found !\n");
  // The fake clock would have moved with any wait, so an equal time proves there was none, not
  // even for the silences between tones.
  EXPECT_EQ(clock.MonotonicMs(), before) << "no wait for a silent speaker";
}

TEST_F(MaintTest, ControlFileLinesInSlotsAndCommentsSkipped) {
  EnterTempDir();
  // The two comment lines take no slot, so "100" is slot 1. The line of 90 nines is there to be
  // cut to 80.
  testing_support::WriteFile(dir_ / "VEK.CTL", "; a\r\n; b\r\n100\r\n\r\n10 20 3\r\n" + std::string(90, '9') + "\r\n");
  // Leftovers from an earlier run: reading the control file must also clear the dossier and the
  // counts.
  Maint().Dossier[3] = "old";
  Maint().UpgradedCount = 4;
  ReadMaintControlFile();
  const ControlFile& c = Maint().Control;
  EXPECT_EQ(c.Slot(1), "100");
  EXPECT_EQ(c.Slot(2), "") << "a blank line takes a slot";
  EXPECT_EQ(c.Slot(3), "10 20 3");
  EXPECT_EQ(c.Slot(4).size(), 80u);
  EXPECT_TRUE(Maint().Dossier[3].empty());
  EXPECT_EQ(Maint().UpgradedCount, 0);
}

TEST_F(MaintTest, BlanksEndingAControlLineAreDropped) {
  EnterTempDir();
  struct Case {
    const char* name;
    std::string ctl;
    TestUser user;
    uint16_t level_after;
    const char* ratio_line;  // the dossier's fourth line
  };
  // Each ratio line shows that the value was read as a number despite the blanks: "2 " gives 10 x
  // 2 = 20 and "10 20 4 " gives 10 x 4 = 40. Level 50 is used where the default ratio has to show,
  // since no rule names that level. A line of blanks leaves that ratio empty, and the uploads then
  // count for 0.
  const Case cases[] = {
      {"free download with a blank after it", "100 \r\n3\r\n10 20 3\r\n", {"A", 10, 0, 80}, 20,
       " Available  : 20       x 3    : 0"},
      {"free download with several blanks after it", "100   \r\n3\r\n10 20 3\r\n", {"A", 20, 10, 150}, 10,
       " Too much   : 50       x 3    : 30"},
      {"default ratio with a blank after it", "100\r\n2 \r\n", {"A", 50, 10, 150}, 50,
       " Too much   : 50       x 2    : 20"},
      {"rule line with a blank after it", "100\r\n3\r\n10 20 4 \r\n", {"A", 20, 10, 150}, 10,
       " Too much   : 50       x 4    : 40"},
      {"a line of blanks is an empty line", "100\r\n   \r\n10 20 3\r\n", {"A", 50, 10, 150}, 50,
       " Too much   : 50       x      : 0"},
  };
  for (const Case& c : cases) {
    // The file is overwritten for each case, and reading it again must replace all the slots of
    // the case before.
    testing_support::WriteFile(dir_ / "VEK.CTL", c.ctl);
    ReadMaintControlFile();
    std::vector<std::string> lines = Evaluate(c.user);
    // Stops before the fourth line is indexed if the evaluation gave fewer.
    ASSERT_GE(lines.size(), 4u) << c.name;
    EXPECT_EQ(lines[3], c.ratio_line) << c.name;
    EXPECT_EQ(Maint().User.Security(), c.level_after) << c.name;
  }
}

}  // namespace
}  // namespace vek
