// vek_prg --check and vek_door --check as programs, over a table of broken
// VEK.CTL files and a clean one: each warning in its words, the exit codes,
// nothing written; and the same warnings at the start of a real run (on
// standard error, in the log after its header, never in /S output) and of
// a real call (on standard error, never on the caller's line).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/maint/board_fixture.h"
#include "tests/support/shell.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using testing_support::Board;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::TestUser;
using testing_support::WriteFile;

// Paths of the three programs, set by main before the tests run. RunIn changes directory before it
// starts a program, so a relative path with a slash in it would be looked up in the test's board.
std::string g_prg, g_door, g_mkboard;

// The streams are kept apart because a warning belongs on one and not on the other: those of a
// call go to standard error and must not show in out, the caller's line. code is -1 when the shell
// did not exit normally.
struct Result {
  int code = -1;
  std::string out, err;
};

// Runs a command in `dir` with RA set to `ra` (unset when empty), standard
// output and standard error apart.
Result RunIn(const fs::path& dir, const std::string& ra, const std::string& command, const std::string& input = "") {
  // The two files stand in the directory the program runs in and are removed before the function
  // returns, so a Snapshot taken before the run and one taken after it do not see them.
  const fs::path out = dir / ".check.out", err = dir / ".check.err";
  // The variables named here are taken out of the environment, so what the tester's shell has set
  // does not reach the program. command follows the words of env and may therefore begin with
  // assignments of its own: "VEK_COM1=stdio " before the program sets again what -u removed.
  std::string cmd = "cd " + Quote(dir.string()) +
                    " && env -u VEK_SCREEN_DUMP -u VEK_COM1 -u VEK_VIDEO -u VEK_SPEAKER -u ELEBBS " +
                    (ra.empty() ? std::string("-u RA ") : "RA=" + Quote(ra) + " ") + command + " >" +
                    Quote(out.string()) + " 2>" + Quote(err.string());
  // Without an input file the program reads end of file at once instead of waiting for a key.
  cmd += input.empty() ? " </dev/null" : " <" + Quote(input);
  const int status = std::system(cmd.c_str());
  Result r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// Lines end in LF or CR LF, and a last line without either counts as well. An empty head matches
// each line, blank ones too; the tests use that to hold the whole of standard error against a
// list.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& head) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(head, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> Warnings(const std::string& text) { return LinesStartingWith(text, "Warning: "); }

// Every file of a directory tree and its bytes: what a check must leave as it was.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keyed by the path below dir: two snapshots are equal when no file was added, removed or
  // changed. A new directory with no file in it does not show.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  return files;
}

// Their number shows in the texts expected below: the clean check counts 3 users, and the same
// three written as 2.x records make 3 x 1016 = 3048 bytes.
const std::vector<TestUser> kUsers = {
    {"JOHN SMITH", 20, 10, 150},
    {"ANNE BLACK", 10, 0, 80},
    {"PETER BROWN", 10, 10, 150},
};

// The program runs in the board's directory with RA pointing to the same place. The tests spoil
// single files there and then compare the output, the exit code and the files before and after.
class CheckE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-check");
    board_ = Board{dir_, ""};
    board_.WriteAll(kUsers);
    board_.WriteTemplates("Up letter\r\n", "Down letter\r\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  Result Check() { return RunIn(dir_, dir_.string(), Quote(g_prg) + " --check"); }

  fs::path dir_;
  Board board_;
};

// Warnings returns whole lines, so the expected text needs the same head; W puts it on.
std::string W(const std::string& text) { return "Warning: " + text; }

// One VEK.CTL and the warnings it must bring. The vectors are compared whole, so the number and
// the order of the warnings count as well as their words.
struct ControlCase {
  const char* name;
  std::string control;
  std::vector<std::string> warnings;
};

std::string Rules(int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(first + 10 * i) + " " + std::to_string(first + 10 * i + 5) + " 2\r\n";
  return text;
}

// Built on the first call and shared by the tests of both programs. Two cases rest on arithmetic:
// 70000 does not fit 16 bits and comes out as 70000 - 65536 = 4464; the long line has 7 + 70 + 6 =
// 83 characters, and its first 80 end after "NEW". The cases with the letter name NEWBIE expect
// that just the .dow file is missing, so vek_prg's test has to write the other.
const std::vector<ControlCase>& Cases() {
  static const std::vector<ControlCase> cases = {
      {"TheExampleOfTheIssue",
       "; test board\r\n100\r\n3\r\n10 2O 3\r\n",
       {W("VEK.CTL line 4, field 2 `2O` is not a number: callers at level 10 would be raised to level 0")}},
      {"FreeDownloadOfLettersO",
       "1OO\r\n3\r\n10 20 3\r\n",
       {W("VEK.CTL line 1 `1OO` is not a number: the free download is 0 K")}},
      {"FreeDownloadWithItsUnit",
       "100 K\r\n3\r\n10 20 3\r\n",
       {W("VEK.CTL line 1 `100 K` is not a number: the free download is 0 K")}},
      {"FreeDownloadWithACommentAfterIt",
       "100     ; K free\r\n3\r\n10 20 3\r\n",
       {W("VEK.CTL line 1 `100     ; K free`: the free download is read from its first 7 characters, "
          "`100    `, which are not a number: it is 0 K")}},
      {"FreeDownloadOfEightDigits",
       "12345678\r\n3\r\n10 20 3\r\n",
       {W("VEK.CTL line 1 `12345678`: only its first 7 characters count: the free download is 1234567 K")}},
      {"EmptyLineBeforeTheFreeDownload",
       "\r\n100\r\n3\r\n10 20 3\r\n",
       {W("VEK.CTL line 1, the free download, is empty: it reads as 0 K"),
        W("VEK.CTL line 3 `3` has no field 2: callers at level 3 would be raised to level 0"),
        W("VEK.CTL line 3 `3` has no field 3, the ratio: callers at level 3 are measured by a ratio of 0, so "
          "uploads earn nothing")}},
      {"DefaultRatioWithAComment",
       "100\r\n3 ; default\r\n10 20 3\r\n",
       {W("VEK.CTL line 2 `3 ; default` is not a number: callers no rule names are measured by a ratio of 0, so "
          "uploads earn nothing (the report shows 1:3 ; default)")}},
      {"CommasForBlanks",
       "100\r\n3\r\n10,20,3\r\n",
       {W("VEK.CTL line 3, field 1 `10,20,3` is not a number: it reads as level 0, so the rule is for callers at "
          "level 0"),
        W("VEK.CTL line 3 `10,20,3` has no field 2: callers at level 0 would be raised to level 0"),
        W("VEK.CTL line 3 `10,20,3` has no field 3, the ratio: callers at level 0 are measured by a ratio of 0, so "
          "uploads earn nothing")}},
      {"TabsForBlanks",
       "100\r\n3\r\n10\t20\t3\r\n",
       {W("VEK.CTL line 3 `10<tab>20<tab>3` has a tab in field 1: only blanks separate fields, so the tab is part "
          "of the field and the line has 1 field"),
        W("VEK.CTL line 3, field 1 `10<tab>20<tab>3` is not a number: it reads as level 0, so the rule is for "
          "callers at level 0")}},
      {"TabBeforeTheLetterName",
       "100\r\n3\r\n10 20 3\tNEWBIE\r\n",
       {W("VEK.CTL line 3 `10 20 3<tab>NEWBIE` has a tab in field 3: only blanks separate fields, so the tab is "
          "part of the field and the line has 3 fields"),
        W("VEK.CTL line 3, field 3 `3<tab>NEWBIE` is not a number: callers at level 10 are measured by a ratio of 0, "
          "so uploads earn nothing (the report shows 1:3<tab>NEWBIE)")}},
      {"RuleRatioOfZero",
       "100\r\n3\r\n10 20 0\r\n",
       {W("VEK.CTL line 3, field 3 `0` is a ratio of 0: callers at level 10 earn nothing by uploading, so every K "
          "they download past the free download counts against their ratio and no upload makes it up")}},
      {"RuleRatioBelowZero",
       "100\r\n3\r\n10 20 -2\r\n",
       {W("VEK.CTL line 3, field 3 `-2` is a ratio below 0: each K callers at level 10 upload counts as 2 K more "
          "downloaded")}},
      {"DefaultRatioOfZero",
       "100\r\n0\r\n10 20 3\r\n",
       {W("VEK.CTL line 2 `0`, the default ratio, is a ratio of 0: callers no rule names earn nothing by uploading, "
          "so every K they download past the free download counts against their ratio and no upload makes it up")}},
      {"FromLevelNotANumber",
       "100\r\n3\r\n1O 20 3\r\n",
       {W("VEK.CTL line 3, field 1 `1O` is not a number: it reads as level 0, so the rule is for callers at level 0")}},
      {"ToLevelAboveTheLevels",
       "100\r\n3\r\n10 70000 3\r\n",
       {W("VEK.CTL line 3, field 2 `70000` is no level (0 to 65535): callers at level 10 would be raised to level "
          "4464, and no caller is lowered by the rule")}},
      {"RuleWithoutItsToLevel",
       "100\r\n3\r\n10\r\n",
       {W("VEK.CTL line 3 `10` has no field 2: callers at level 10 would be raised to level 0"),
        W("VEK.CTL line 3 `10` has no field 3, the ratio: callers at level 10 are measured by a ratio of 0, so "
          "uploads earn nothing")}},
      {"RatioNotANumber",
       "100\r\n3\r\n10 20 3x\r\n",
       {W("VEK.CTL line 3, field 3 `3x` is not a number: callers at level 10 are measured by a ratio of 0, so "
          "uploads earn nothing (the report shows 1:3x)")}},
      {"CommentAfterBlanks",
       "100\r\n3\r\n  ; users at 10\r\n10 20 3\r\n",
       {W("VEK.CTL line 3 `  ; users at 10` is no comment, as only a \";\" in the first column makes one: it takes "
          "the place of a rule")}},
      {"TwoRulesForOneLevel",
       "100\r\n3\r\n10 20 3\r\n10 30 4\r\n",
       {W("VEK.CTL lines 3 and 4 are both rules for level 10: the door raises to 30 (line 4), vek_prg to 20 (line "
          "3); callers at 10 are measured by line 4 (ratio 1:4)")}},
      {"TwoRulesOntoOneLevel",
       "100\r\n3\r\n10 30 2\r\n20 30 4\r\n",
       {W("VEK.CTL lines 3 and 4 raise to level 30: vek_prg lowers every caller at 30 whose ratio slips to level 10 "
          "(line 3), also those raised from 20 (line 4)")}},
      {"RuleOntoItsOwnLevel",
       "100\r\n3\r\n10 10 4\r\n",
       {W("VEK.CTL line 3 `10 10 4` raises level 10 to level 10: nobody changes level by it, yet vek_prg counts its "
          "callers as raised or lowered and, with /M, writes each of them a letter every night")}},
      {"RatioWrittenAsTheDefault",
       "100\r\n3\r\n5 10 6\r\n10 20 3\r\n",
       {W("VEK.CTL line 4 `10 20 3`: its ratio `3` is the same text as the default ratio, so callers at level 10, "
          "which line 3 raises to, are measured as at the highest level allowed (ratio 1:6) and never raised to 20")}},
      {"LinesPastThe25th",
       "; many rules\r\n100\r\n3\r\n" + Rules(100, 25),
       {W("VEK.CTL has 2 lines past the 25th that counts (after line 26): both programs ignore them")}},
      {"LineLongerThanTheRunKeeps",
       "100\r\n3\r\n10 20 3" + std::string(70, ' ') + "NEWBIE\r\n",
       {W("VEK.CTL line 3 is 83 characters long: vek_prg reads only the first 80, so its field 4 is `NEW` where the "
          "door reads `NEWBIE`"),
        W("VEK.CTL line 3: the letters NEW.up and NEW.dow are missing: with /M, callers of this rule get the built-in "
          "letters instead")}},
      {"LetterNameWithAFileMissing",
       "100\r\n3\r\n10 20 3 NEWBIE\r\n",
       {W("VEK.CTL line 3: the letter NEWBIE.dow is missing: with /M, callers of this rule get the built-in letters "
          "instead")}},
      {"SettingNotKnown",
       "100\r\n3\r\n10 20 3 NEWBIE fils=2\r\n",
       {W("VEK.CTL line 3, field 5 `fils=2`: there is no setting called fils (settings are files, freefiles, free, "
          "posts, exempt, grace); ignored"),
        W("VEK.CTL line 3: the letter NEWBIE.dow is missing: with /M, callers of this rule get the built-in letters "
          "instead")}},
      {"SettingValueMalformed",
       "100\r\n3\r\n10 20 3 files=2x exempt=E9\r\n",
       {W("VEK.CTL line 3, field 4 `files=2x`: `2x` is not a number of 0 or more; the setting is ignored"),
        W("VEK.CTL line 3, field 5 `exempt=E9`: `E9` is not a flag A1 to D8; the setting is ignored")}},
      {"OnlyComments",
       "; nothing yet\r\n",
       {W("VEK.CTL holds no line but comments: the free download and the default ratio are 0, and there are no "
          "rules")}},
  };
  return cases;
}

TEST_F(CheckE2E, ACleanBoardHasNoWarningAndExitsZero) {
  const auto before = Snapshot(dir_);
  const Result r = Check();
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Warnings(r.out), std::vector<std::string>{}) << r.out;
  EXPECT_NE(r.out.find("\nNo warnings.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Users         : 3 users in " + (dir_ / "USERS.BBS").string() + " (158-byte records)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Free download : 100 K\nDefault ratio : 1:3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  line 4: level 10 -> 20, ratio 1:3, default letters\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  /M5   Ratio: Hudson\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Snapshot(dir_), before) << "the check writes nothing";
  // After the run's options too it checks, and never runs.
  const Result after_options = RunIn(dir_, dir_.string(), Quote(g_prg) + " /L /M5 --check");
  EXPECT_EQ(after_options.code, 0) << after_options.out;
  EXPECT_EQ(after_options.out, r.out);
  EXPECT_EQ(Snapshot(dir_), before) << "no log, no letter, no level";
}

TEST_F(CheckE2E, EachBrokenControlFileGetsItsWarningsAndExitsOne) {
  // Half of a letter's pair: with NEWBIE.up there and NEWBIE.dow not, the cases with that name get
  // their warning in the singular.
  WriteFile(dir_ / "NEWBIE.up", "Up\r\n");
  for (const ControlCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    board_.WriteControl(c.control);
    const auto before = Snapshot(dir_);
    const Result r = Check();
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_EQ(Warnings(r.out), c.warnings) << r.out;
    // The closing line must agree with the list, "1 warning." or "2 warnings.", so a warning that
    // is printed but not counted shows up here.
    const std::size_t n = c.warnings.size();
    EXPECT_NE(r.out.find("\n" + std::to_string(n) + (n == 1 ? " warning.\n" : " warnings.\n")), std::string::npos);
    EXPECT_EQ(Snapshot(dir_), before) << "the check writes nothing";
  }
}

TEST_F(CheckE2E, WhatKeepsARunFromStartingExitsTwoWithTheRunsOwnWords) {
  struct Case {
    const char* name;
    // Takes away or overwrites a file just before the program starts. It is a function because the
    // whole table is built while the board is still in order.
    std::function<void()> make;
    bool ra;
    std::string said;  // after the board's directory
    std::string next;  // the start of the line after it
  };
  // The sizes are whole numbers of 2.x records, 3 x 1016 = 3048 and 3 x 224 = 672, on a board
  // whose own user records have 158 bytes; the error names the layout they fit.
  const std::vector<Case> cases = {
      {"no RA", [] {}, false, "\xE2\x96\xA0 ERROR: RA environment variable not found",
       "set RA to the board's system directory"},
      {"no CONFIG.RA", [&] { fs::remove(dir_ / "CONFIG.RA"); }, true, "/CONFIG.RA not found",
       "CONFIG.RA is looked for in the current directory"},
      {"no USERS.BBS", [&] { fs::remove(dir_ / "USERS.BBS"); }, true, "/Users.bbs not found !",
       "USERS.BBS is looked for in the current directory, then in CONFIG.RA's message base directory"},
      {"no VEK.CTL", [&] { fs::remove(dir_ / "VEK.CTL"); }, true, "Error: vek.ctl not found !",
       "VEK.CTL is looked for in the current directory"},
      {"USERS.BBS of the 2.x layout",
       [&] { WriteFile(dir_ / "USERS.BBS", testing_support::UsersBytes(kUsers, BoardLayout::Ra2x)); }, true,
       "\xE2\x96\xA0 ERROR: users.bbs is 3048 bytes, whole 1016-byte records of the 2.x layout",
       "set RA to the system directory of the board this file belongs to"},
      // Found last of all, after the users and the control file were shown.
      {"MESSAGES.RA of the 2.x layout", [&] { WriteFile(dir_ / "MESSAGES.RA", std::string(224 * 3, '\0')); }, true,
       "\xE2\x96\xA0 ERROR: MESSAGES.RA is 672 bytes, whole 224-byte records of the 2.x layout",
       "set RA to the system directory of the board this file belongs to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    // In a UTF-8 locale the square before ERROR is the three bytes E2 96 A0 of the table. The
    // door's tests, run with LC_ALL=C, expect the single byte FE.
    const Result r = RunIn(dir_, c.ra ? dir_.string() : "", "LC_ALL=C.UTF-8 " + Quote(g_prg) + " --check");
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    const std::size_t at = r.out.find(c.said);
    ASSERT_NE(at, std::string::npos) << r.out;
    // The line break before next must be the first one after said, so the advice stands on the
    // very next line. The assertion above keeps a text that was not found from being used as a
    // position.
    EXPECT_EQ(r.out.find("\n" + c.next, at), r.out.find('\n', at)) << "what to do, on the next line: " << r.out;
    // Puts back what the case took away, so the next one differs from a whole board in a single
    // point.
    board_.WriteAll(kUsers);
  }
}

TEST_F(CheckE2E, TheHudsonBaseIsJudgedAsARunsOpenJudgesIt) {
  // A real run makes the base and posts two letters, which is where the 2 in the texts below comes
  // from. The snapshot is taken after it and so holds the base the check must leave alone.
  ASSERT_EQ(RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /M5").code, 0);
  const auto before = Snapshot(dir_);
  Result r = Check();
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("  /M5   Ratio: Hudson, 2 messages\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Hudson base   : " + dir_.string() + "/, 2 messages, the highest number 2\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(Snapshot(dir_), before) << "the check writes nothing, not even into the base";
  // One byte too many: a base no interrupted post explains, which a run refuses.
  WriteFile(dir_ / "msginfo.bbs", ReadFile(dir_ / "msginfo.bbs") + "x");
  r = Check();
  EXPECT_EQ(r.code, 1) << r.out;
  // The size is 406 for the one record plus the byte added, 407. The file is msginfo.bbs on disk,
  // while the warning gives its name in capitals.
  EXPECT_EQ(Warnings(r.out), std::vector<std::string>{W("Cannot open message base: " + dir_.string() +
                                                        "/MSGINFO.BBS is 407 bytes, longer than its one record of 406: "
                                                        "a run with /M on a Hudson board stops there")});
}

// A VEK.CTL with typos beside one that reads the same (what is not a number
// is 0): the run does the same, says the warnings on standard error and in
// the log after its header, and its /S output is the same bytes.
TEST_F(CheckE2E, ARunSaysTheWarningsAtItsStartAndItsSilentOutputIsTheSame) {
  // Kate's ratio is kept: both files raise her to level 0.
  board_.WriteUsers({{"JOHN SMITH", 20, 10, 150}, {"ANNE BLACK", 10, 0, 80}, {"KATE GREEN", 10, 5, 0}});
  // Both runs must start from the same users, and a run rewrites their levels, so the file is kept
  // here and put back before the second.
  const std::string users = ReadFile(dir_ / "USERS.BBS");
  // "2O" reads as 0, which makes this rule the same as "10 0 3" in the second file. The last line
  // is a comment there, but not here, where blanks stand before the semicolon.
  board_.WriteControl("0\r\n2\r\n10 2O 3\r\n20 10 3\r\n  ; the end\r\n");
  const Result broken = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /L");
  // Users and log are read now, because the second run writes its own in their place.
  const std::string broken_users = ReadFile(dir_ / "USERS.BBS");
  const std::string broken_log = ReadFile(dir_ / "VEK_PRG.LOG");
  const std::vector<std::string> said = {
      W("VEK.CTL line 3, field 2 `2O` is not a number: callers at level 10 would be raised to level 0"),
      W("VEK.CTL line 5 `  ; the end` is no comment, as only a \";\" in the first column makes one: it takes the "
        "place of a rule"),
  };
  EXPECT_EQ(broken.code, 0) << broken.out << broken.err;
  EXPECT_EQ(LinesStartingWith(broken.err, ""), said);

  WriteFile(dir_ / "USERS.BBS", users);
  board_.WriteControl("0\r\n2\r\n10 0 3\r\n20 10 3\r\n; the end\r\n");
  const Result clean = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /L");
  EXPECT_EQ(clean.code, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(broken.out, clean.out) << "the /S output does not change";
  EXPECT_EQ(broken_users, ReadFile(dir_ / "USERS.BBS")) << "the file reads as it always has";

  const std::string header =
      "- THE VEKMARK SYSTEM  v2.51 -\r\n\r\nRatio maintenance: every user is weighed, lowered or "
      "raised\r\n" +
      std::string(60, '-') + "\r\n\r\n";
  const std::string clean_log = ReadFile(dir_ / "VEK_PRG.LOG");
  ASSERT_EQ(clean_log.rfind(header, 0), 0u);
  // The log expected of the first run is made from the second's: the header, the warnings, an
  // empty line, then the rest unchanged.
  EXPECT_EQ(broken_log, header + said[0] + "\r\n" + said[1] + "\r\n\r\n" + clean_log.substr(header.size()))
      << "the warnings stand after the header, an empty line after them";
}

TEST_F(CheckE2E, ARunWithLettersSaysAMissingLetterOnlyWithM) {
  // This test writes neither NEWBIE file, so both letters are missing and the warning is in the
  // plural.
  board_.WriteControl("100\r\n3\r\n10 20 3 NEWBIE\r\n");
  const std::string said =
      W("VEK.CTL line 3: the letters NEWBIE.up and NEWBIE.dow are missing: with /M, callers of "
        "this rule get the built-in letters instead");
  const std::string users = ReadFile(dir_ / "USERS.BBS");
  const Result plain = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S");
  EXPECT_EQ(plain.err, "") << "a run without letters needs no templates";
  // A run changes levels, so the users are put back before the one with letters.
  WriteFile(dir_ / "USERS.BBS", users);
  const Result letters = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /M5");
  EXPECT_EQ(letters.code, 0) << letters.out << letters.err;
  EXPECT_EQ(LinesStartingWith(letters.err, ""), std::vector<std::string>{said});
}

// The door's check and call, on a sample board of vek_mkboard.
class DoorCheckE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run side by side apart, the serial number the
    // tests within one process.
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("vek-dcheck-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    Remake();
  }
  // The sample board afresh in the same directory.
  void Remake() {
    // What a test has changed or added must go first: after Remake the directory holds the sample
    // board as vek_mkboard writes it. Directories a test made inside the board are gone too and
    // have to be made again.
    fs::remove_all(dir_);
    const std::string cmd = Quote(g_mkboard) + " --port COM1 " + Quote(dir_.string()) + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // The caller's directory, where the board leaves EXITINFO.BBS and DORINFO1.DEF. The door has to
  // be started here; in dir_ it finds neither.
  fs::path Node() const { return dir_ / "NODE1"; }
  // `env` before the program: "VEK_COM1=stdio " gives the call a line that opens anywhere.
  Result CheckIn(const fs::path& where, const std::string& env = "VEK_COM1=stdio ") {
    // env stands straight before the program's path, so it has to end in a blank or be empty. Left
    // empty, VEK_COM1 stays unset, as RunIn removed it.
    return RunIn(where, dir_.string(), env + Quote(g_door) + " --check");
  }

  fs::path dir_;
};

TEST_F(DoorCheckE2E, TheDoorsCheckSaysTheSameWarningsAndWritesNothing) {
  const auto before = Snapshot(dir_);
  const Result clean = CheckIn(Node());
  EXPECT_EQ(clean.code, 0) << clean.out << clean.err;
  EXPECT_EQ(Warnings(clean.out), std::vector<std::string>{});
  EXPECT_NE(clean.out.find("Line          : COM1 on stdio (VEK_COM1)\n"), std::string::npos) << clean.out;
  // Without VEK_COM1 the serial port: a call here opens it only where this
  // machine has it as a terminal, and the check says the same.
  const Result serial = CheckIn(Node(), "");
  EXPECT_NE(serial.out.find("Line          : COM1 on /dev/ttyS0 (no VEK_COM1, no DOOR32.SYS)\n"), std::string::npos)
      << serial.out;
  // Finds out whether the port can be opened on this machine and is a terminal, on which the
  // expected exit code depends. O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY
  // keeps the port from becoming the test's controlling terminal.
  const int tty = open("/dev/ttyS0", O_RDWR | O_NOCTTY | O_NONBLOCK);
  const bool serial_opens = tty >= 0 && isatty(tty);
  if (tty >= 0) close(tty);
  EXPECT_EQ(serial.code, serial_opens ? 0 : 2) << serial.out;
  EXPECT_EQ(serial.out.find("cannot open /dev/ttyS0") == std::string::npos, serial_opens) << serial.out;
  EXPECT_EQ(Snapshot(dir_), before);
  for (const ControlCase& c : Cases()) {
    // The door posts no letters: those warnings are the run's alone.
    std::vector<std::string> door_warnings;
    // The letter warnings are known by "is missing" or "are missing". A case that has no other,
    // such as LetterNameWithAFileMissing, ends with an empty list, and then the door must exit 0
    // where vek_prg exits 1.
    for (const std::string& w : c.warnings)
      if (w.find("is missing") == std::string::npos && w.find("are missing") == std::string::npos)
        door_warnings.push_back(w);
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / "VEK.CTL", c.control);
    const Result r = CheckIn(Node());
    EXPECT_EQ(r.code, door_warnings.empty() ? 0 : 1) << r.out << r.err;
    EXPECT_EQ(Warnings(r.out), door_warnings) << r.out;
  }
}

TEST_F(DoorCheckE2E, ARunsCheckNamesAJamAreasBaseAndSaysOneThatIsNoJamBase) {
  // The board SetUp made gives way to one of layout 2, where /M6 is a JAM area.
  fs::remove_all(dir_);
  const std::string cmd = Quote(g_mkboard) + " --layout 2 " + Quote(dir_.string()) + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string area = "  /M6   Ratio letters (JAM): JAM base " + (dir_ / "JAM" / "RATIO").string();
  Result r = RunIn(dir_, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_EQ(r.code, 0) << r.out;
  // A base that is not there yet is no reason for a warning, since the first letter makes it: the
  // exit code stays 0.
  EXPECT_NE(r.out.find(area + ", not there yet (the first letter makes it)\n"), std::string::npos) << r.out;
  fs::create_directories(dir_ / "JAM");
  // As long as the fixed header of a JAM base but made of zero bytes, so it is the signature and
  // not the length that is reported.
  WriteFile(dir_ / "JAM" / "RATIO.jhr", std::string(1024, '\0'));
  r = RunIn(dir_, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(Warnings(r.out),
            std::vector<std::string>{W("the JAM base " + (dir_ / "JAM" / "RATIO.jhr").string() +
                                       " of board 6 is no JAM base (no \"JAM\" signature at its start): a run with "
                                       "/M6 stops with \"Cannot open message base\"")});
}

// Neither file a call needs is in the board's directory. Both errors are expected in one output,
// so the check goes on after the first, where a call stops at it.
TEST_F(DoorCheckE2E, TheDoorsCheckInTheBoardsDirectoryExitsTwo) {
  const Result r = CheckIn(dir_);
  EXPECT_EQ(r.code, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("ERROR: Could not open exitinfo.bbs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("error: DorInfo1.Def not found"), std::string::npos) << r.out;
}

// The errors a sysop meets first, each followed by a line that says what to
// do, on standard error of a door with no terminal.
TEST_F(DoorCheckE2E, TheFirstErrorsOfACallSayWhatToDo) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string where;  // "node" or "board"
    // "RA=" is not passed on: it tells the loop below to run the door with RA unset. The other
    // cases leave this empty.
    std::string env;
    int code;
    std::vector<std::string> said;
  };
  const std::string sys = dir_.string() + "/";
  const std::vector<Case> cases = {
      {"RA not set",
       [] {},
       "node",
       "RA=",
       0,
       {"\xFE ERROR: RA environment variable not found", "set RA to the board's system directory, where CONFIG.RA is"}},
      {"run in the board's directory",
       [] {},
       "board",
       "",
       1,
       {"\xFE ERROR: Could not open exitinfo.bbs",
        "run vek_door in the caller's node directory, where the board left EXITINFO.BBS"}},
      {"no DORINFO1.DEF",
       [&] { fs::remove(Node() / "DORINFO1.DEF"); },
       "node",
       "",
       1,
       {"error: DorInfo1.Def not found",
        "run vek_door in the caller's node directory, where the board left DORINFO1.DEF"}},
      {"a port line in lower case",
       [&] { WriteFile(Node() / "DORINFO1.DEF", "a\r\nb\r\nc\r\ncom1\r\n"); },
       "node",
       "",
       1,
       {"error: Invalid port number (only 1-4 allowed)",
        "line 4 of DORINFO1.DEF must be COM0 (a local call) or COM1 to COM4, in capitals, with nothing after it"}},
      {"no VEK.CTL",
       [&] { fs::remove(dir_ / "VEK.CTL"); },
       "node",
       "",
       1,
       {"error: vek.ctl not found !",
        "VEK.CTL is looked for in the current directory, then in the system directory RA names (" + sys + ")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the spoiling of the case before, which may have removed or overwritten a file, and so
    // must come before spoil.
    Remake();
    c.spoil();
    const fs::path where = c.where == "node" ? Node() : dir_;
    const std::string ra = c.env == "RA=" ? std::string() : dir_.string();
    // A real call, without --check and with VEK_COM1 unset. LC_ALL=C makes the square before ERROR
    // the single byte FE that the table expects.
    const Result r = RunIn(where, ra, "LC_ALL=C " + Quote(g_door));
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(LinesStartingWith(r.err, ""), c.said) << r.err;
  }
  // The FOSSIL driver: the port's endpoint cannot be opened.
  Remake();
  const Result r = RunIn(Node(), dir_.string(), "LC_ALL=C VEK_COM1=/nonexistent/tty " + Quote(g_door));
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = LinesStartingWith(r.err, "");
  ASSERT_FALSE(lines.empty()) << r.err;
  // The first and the last line are compared and the ones between them left open; the reason why
  // an endpoint cannot be opened has a test of its own further down.
  EXPECT_EQ(lines.front(), "\xFE Fossil driver not found or not compatible");
  EXPECT_EQ(lines.back(),
            "set VEK_COM1 to the caller's line: a serial device such as /dev/ttyS0, fd:N, stdio or "
            "tcp-listen:ADDR:PORT");
}

// /M of a board MESSAGES.RA names no area for: the run still posts there
// (a batch line may rely on it) but says so at its start, on standard
// error and in the log, with the boards there are.
TEST_F(DoorCheckE2E, ALetterBoardMessagesRaDoesNotNameIsSaidAtTheStart) {
  // The sample board names areas for /M1 to /M5 and none for 9. The run therefore has no name to
  // print after "Posting msg in", and the warning lists the numbers that have one.
  const std::string said =
      "Warning: /M9: MESSAGES.RA names no board 9, so the letters go into a board no reader shows (\"Posting msg "
      "in\" with no name); the boards it names are /M1 General chat, /M2 Sysop letters, /M3 Files, /M4 Ratio news, "
      "/M5 Local news";
  const Result r = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /L /M9");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(LinesStartingWith(r.err, ""), std::vector<std::string>{said});
  const std::string log = ReadFile(dir_ / "VEK_PRG.LOG");
  // Fixes the place in the log: after the ruler that ends the header and before the totals, with
  // an empty line on each side.
  EXPECT_NE(log.find("------\r\n\r\n" + said + "\r\n\r\n Total users"), std::string::npos) << log;
  EXPECT_NE(log.find(" Posting msg in " + std::string(34, ' ') + "\r\n"), std::string::npos) << "the letters still go out";
  Remake();
  const Result named = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /L /M2");
  EXPECT_EQ(named.code, 0);
  EXPECT_EQ(named.err, "");
}

// Run from another directory with RA set, the letters come from the
// templates beside VEK.CTL, not the built-in text; the check names the
// files each kind of letter is read from, and warns when templates of those
// names stand elsewhere on the board's path while the built-in letters go out.
TEST_F(DoorCheckE2E, LettersAreLookedForBesideTheControlFileAsWell) {
  // XQZUP and XQZDOWN tell these templates from the built-in letters when the message base is
  // searched further down. Each kind of letter has its own word, so one of them going wrong alone
  // shows too.
  WriteFile(dir_ / "VEK_PRG.UP", "Raised, in the board's own words XQZUP\r\n");
  WriteFile(dir_ / "VEK_PRG.DOW", "Lowered, in the board's own words XQZDOWN\r\n");
  // A directory with neither VEK.CTL nor templates in it. Run from here, the program has to find
  // both by way of RA.
  const fs::path away = dir_ / "elsewhere";
  fs::create_directories(away);
  const std::string sys = dir_.string() + "/";

  Result r = RunIn(away, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Letters       : VEK_PRG.UP and VEK_PRG.DOW (" + sys + "VEK_PRG.UP, " + sys +
                       "VEK_PRG.DOW), for rules without a letter name"),
            std::string::npos)
      << r.out;
  r = RunIn(away, dir_.string(), Quote(g_prg) + " /S /M2");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Cannot find"), std::string::npos) << r.out;
  const std::string text = ReadFile(dir_ / "MSGBASE" / "msgtxt.bbs");
  EXPECT_NE(text.find("XQZUP"), std::string::npos) << "a raised caller got the built-in letter";
  EXPECT_NE(text.find("XQZDOWN"), std::string::npos) << "a lowered caller got the built-in letter";

  // The templates in the message base directory, where VEK.CTL could stand
  // but does not: the built-in letters go out, and the check says why.
  Remake();
  // One rule with a letter name and one without: the two use different template names, so the
  // check must give two warnings.
  WriteFile(dir_ / "VEK.CTL", "100\r\n3\r\n10 20 3 NEWBIE\r\n30 40 2\r\n");
  // The sample board brings these two templates, and they are moved, not copied: left in place
  // they would be found beside VEK.CTL and the first warning would not come.
  fs::rename(dir_ / "VEK_PRG.UP", dir_ / "MSGBASE" / "VEK_PRG.UP");
  fs::rename(dir_ / "VEK_PRG.DOW", dir_ / "MSGBASE" / "VEK_PRG.DOW");
  // Just one of NEWBIE's two files is put there, so its warning says "stands" with one path, where
  // the other says "stand" with two.
  WriteFile(dir_ / "MSGBASE" / "NEWBIE.dow", "x\r\n");
  fs::create_directories(away);
  r = RunIn(away, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_EQ(r.code, 1) << r.out;
  const std::string where = "missing from the current directory and beside VEK.CTL (" + sys +
                            "), where letters are looked for, though ";
  EXPECT_EQ(Warnings(r.out),
            (std::vector<std::string>{
                W("the letters VEK_PRG.UP and VEK_PRG.DOW are " + where + sys + "MSGBASE/VEK_PRG.UP, " + sys +
                  "MSGBASE/VEK_PRG.DOW stand on the board's path: with /M, callers of rules without a letter name "
                  "get the built-in letters instead"),
                W("VEK.CTL line 3: the letters NEWBIE.up and NEWBIE.dow are " + where + sys +
                  "MSGBASE/NEWBIE.dow stands on the board's path: with /M, callers of this rule get the built-in "
                  "letters instead")}))
      << r.out;
}

// The check says how many users VEK_PRG.GRC holds in grace and the first
// day one can be lowered, and leaves the file (and a leftover of its last
// rewrite) as it is.
TEST_F(DoorCheckE2E, TheRunsCheckSaysWhoIsInGraceAndTheNextLowering) {
  WriteFile(dir_ / "VEK.CTL", "100\r\n3\r\n10 20 3 grace=7\r\n30 40 2 grace=3\r\n");
  const std::string grc = (dir_ / "MSGBASE" / "VEK_PRG.GRC").string();
  Result r = RunIn(dir_, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_NE(r.out.find("VEK_PRG.GRC   : " + grc + ": no user in grace\n"), std::string::npos) << r.out;
  // The earlier of the two warnings is in the second line, so the order in the file must not
  // decide. Day 18 and the shorter grace of the two rules, 3 days, give day 21; the other rule's 7
  // days or the other user's day 20 would give a later one.
  WriteFile(dir_ / "MSGBASE" / "VEK_PRG.GRC", "2 2026-12-20 Mary Jones\r\n11 2026-12-18 Bert Bos\r\n");
  WriteFile(dir_ / "MSGBASE" / "VEK_PRG.GR~", "left by a rewrite cut short\r\n");
  const auto before = Snapshot(dir_);
  r = RunIn(dir_, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_NE(r.out.find("VEK_PRG.GRC   : " + grc +
                       ": 2 users in grace; the next lowering on 12-21-26 at the earliest (warned 12-18-26, the "
                       "shortest grace 3 days)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Snapshot(dir_), before);
  // No rule has grace= now, though the file with its two users is still there: the line about it
  // must be gone from the output.
  WriteFile(dir_ / "VEK.CTL", "100\r\n3\r\n10 20 3\r\n");
  r = RunIn(dir_, dir_.string(), Quote(g_prg) + " --check");
  EXPECT_EQ(r.out.find("VEK_PRG.GRC"), std::string::npos) << "without a grace= rule a run never reads it";
}

// A port another program listens on, for as long as the object lives.
class TakenPort {
 public:
  // Takes whichever port is free: sin_port is 0, so bind lets the system choose, and getsockname
  // then reads the number back. Errors go through ADD_FAILURE because an ASSERT returns from its
  // function in a way a constructor does not allow.
  TakenPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "no port to take";
    port_ = ntohs(a.sin_port);
  }
  ~TakenPort() { close(fd_); }
  std::string Port() const { return std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The door's check judges the line the call would open, without taking it
// for a call: every part of the endpoint, the port, the address, a port
// already taken, the serial device. What the call could not open is exit 2
// with the reason; the call itself, on the same line, stops with the same.
TEST_F(DoorCheckE2E, TheDoorsCheckJudgesTheLineTheCallWouldOpen) {
  // Made before the table, whose texts contain its port, and alive to the end of the test, so the
  // port stays taken for the check and for the call.
  const TakenPort taken;
  const std::string head = "vek_door: COM1: cannot open ";
  struct Case {
    const char* name;
    std::string endpoint;
    std::string reason;  // empty: the call opens it
  };
  // A reason is searched for and not compared with a whole line: the one for an address that does
  // not resolve stops after the colon, where the system's own words differ from machine to
  // machine. The last three endpoints are the counter-check, lines that must be accepted.
  const std::vector<Case> cases = {
      {"a port above the highest", "tcp-listen:127.0.0.1:99999", "port 99999 is above 65535, the highest there is"},
      {"a port that is no number", "tcp-listen:127.0.0.1:23x", "port 23x is not a number of 1 to 65535 (0 for any free port)"},
      {"no port", "tcp-listen:127.0.0.1", "tcp-listen:127.0.0.1 has no port: tcp-listen:ADDR:PORT, such as tcp-listen:0.0.0.0:2323"},
      {"a port another program listens on", "tcp-listen:127.0.0.1:" + taken.Port(),
       "port " + taken.Port() + " is in use: another program listens on 127.0.0.1, port " + taken.Port()},
      {"an address that does not resolve", "tcp-listen:nosuch.invalid:2323",
       "the address nosuch.invalid does not resolve: "},
      {"a kind there is not", "tcp:127.0.0.1:23",
       "tcp: is no kind of endpoint: a serial device such as /dev/ttyS0, fd:N, stdio or tcp-listen:ADDR:PORT"},
      {"a charset misspelt", "stdio,utf-8", "unknown line option ,utf-8 (the line options are ,telnet ,utf8 ,cp437 ,auto)"},
      {"telnet misspelt", "stdio,telent", "unknown line option ,telent (the line options are ,telnet ,utf8 ,cp437 ,auto)"},
      {"an option of a listener misspelt", "tcp-listen:127.0.0.1:0,utf",
       "unknown line option ,utf (the line options are ,telnet ,utf8 ,cp437 ,auto)"},
      {"a descriptor that is no number", "fd:x", "fd:x names no descriptor (fd:N, N a number of 0 or more)"},
      {"a serial device that is missing", "/dev/nonexistent-tty", "no device /dev/nonexistent-tty: No such file or directory"},
      {"a device that is no terminal", "/dev/null", "/dev/null is not a terminal (a serial device is)"},
      {"a file that is no device", "DORINFO1.DEF", "DORINFO1.DEF is not a terminal (a serial device is)"},
      {"stdio and both options", "stdio,telnet,utf8", ""},
      {"a listener on any free port", "tcp-listen:127.0.0.1:0,cp437", ""},
      {"a descriptor", "fd:7,telnet", ""},
  };
  const auto before = Snapshot(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = CheckIn(Node(), "VEK_COM1=" + Quote(c.endpoint) + " ");
    EXPECT_NE(r.out.find("Line          : COM1 on " + c.endpoint + " (VEK_COM1)\n"), std::string::npos) << r.out;
    // Nothing more is done with a line that opens: a call on it would go on as a real one, and the
    // steps below expect a call that stops.
    if (c.reason.empty()) {
      EXPECT_EQ(r.code, 0) << r.out << r.err;
      EXPECT_EQ(r.out.find("Fossil driver"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    // Put together once and searched for twice, on standard output of the check and on standard
    // error of the call, so the two have to give the same words.
    const std::string said = head + c.endpoint + " (the endpoint in VEK_COM1): " + c.reason;
    EXPECT_NE(r.out.find(" Fossil driver not found or not compatible\n" + said), std::string::npos) << r.out;
    // The call on that line stops with the same reason, having written nothing.
    if (c.endpoint.rfind("fd:", 0) == 0) continue;  // the board hands the call its descriptor
    // The real call, without --check. timeout 60 ends one that gets its line after all and waits
    // on it. The exit code is 0 although the line did not open, so it is the reason on standard
    // error that shows why the call stopped.
    const Result call = RunIn(Node(), dir_.string(),
                              "VEK_COM1=" + Quote(c.endpoint) + " LC_ALL=C timeout 60 " + Quote(g_door),
                              (dir_ / "VEK.CTL").string());
    EXPECT_EQ(call.code, 0) << call.err;
    EXPECT_NE(call.err.find(said), std::string::npos) << call.err;
  }
  // The door's own log holds what the calls said; the board is untouched.
  auto after = Snapshot(dir_);
  const auto log = after.find("NODE1/VEK_DOOR.LOG");
  ASSERT_NE(log, after.end());
  EXPECT_NE(log->second.find("Door ended: EXITINFO.BBS not written"), std::string::npos);
  // The calls have added this one file in the node's directory. With it taken out the maps must be
  // equal, so neither the checks nor the calls changed a file of the board.
  after.erase(log);
  EXPECT_EQ(after, before);
}

// A word beginning with "--" that neither program knows (a misspelt --check
// above all) stops the program at once: exit 2, the word and the nearest
// option named, and not one byte of the board changed, however the rest of
// the line would have run or called.
TEST_F(DoorCheckE2E, AnUnknownLongOptionStopsBothProgramsWithNothingWritten) {
  // A carriage return for the programs' standard input, so that one which went on where it should
  // stop would get a key and not just wait. The file is written before the first snapshot and so
  // does not count as a change.
  WriteFile(dir_ / "enter", "\r");
  const std::string input = (dir_ / "enter").string();
  struct Case {
    const char* name;
    std::string where, command, said;
  };
  // timeout 60 puts a bound on a program that does not stop. The door gets stdio, a line that
  // opens, so the unknown word and not the line is what ends it.
  const std::string prg = "timeout 60 " + Quote(g_prg), door = "VEK_COM1=stdio timeout 60 " + Quote(g_door);
  const std::vector<Case> cases = {
      {"the run's check misspelt", "board", prg + " --chek", "vek_prg: unknown option --chek: did you mean --check?"},
      {"after a run's parameters", "board", prg + " /L /M2 --chek",
       "vek_prg: unknown option --chek: did you mean --check?"},
      {"before a run's parameters", "board", prg + " --chekc /S /L /M2",
       "vek_prg: unknown option --chekc: did you mean --check?"},
      {"beside a dry run", "board", prg + " /N /L --chek", "vek_prg: unknown option --chek: did you mean --check?"},
      {"the run's version misspelt", "board", prg + " --versoin", "vek_prg: unknown option --versoin: did you mean --version?"},
      {"the door's check misspelt", "node", door + " --chek",
       "vek_door: unknown option --chek: did you mean --check?"},
      {"after the board's own parameters", "node", door + " 1 --Check",
       "vek_door: unknown option --Check: did you mean --check?"},
      {"the door's help misspelt", "node", door + " --hepl",
       "vek_door: unknown option --hepl: did you mean --help?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(dir_);
    const Result r = RunIn(c.where == "node" ? Node() : dir_, dir_.string(), c.command, input);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    // Nothing on standard output: on the door's stdio line that would be text sent to the caller.
    EXPECT_EQ(r.out, "");
    // Two lines and no more: the word with the nearest option, and how to list the options.
    EXPECT_EQ(LinesStartingWith(r.err, ""), (std::vector<std::string>{c.said, c.where == "node"
                                                                                  ? "(vek_door --help lists the options)"
                                                                                  : "(vek_prg --help lists the options)"}));
    const auto after = Snapshot(dir_);
    // The sizes show a file that was added; the loop then names each file that changed or is gone.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
      const auto it = after.find(name);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed";
    }
  }
  // The same board runs for real, so the lines above would have changed it.
  const auto before = Snapshot(dir_);
  const Result run = RunIn(dir_, dir_.string(), Quote(g_prg) + " /S /L /M2");
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(Snapshot(dir_), before) << "a real run on this board writes";
}

// Help and the version asked for after other words are still all a program
// does: "/L --help" once warned "unknown option --help ignored" and ran.
TEST_F(DoorCheckE2E, HelpAndVersionAnywhereOnTheLineWriteNothing) {
  WriteFile(dir_ / "enter", "\r");
  const std::string input = (dir_ / "enter").string();
  struct Case {
    const char* name;
    // Compared with the beginning of the output, so the version number that follows "(Vekmark) "
    // is left open.
    std::string where, command, first_line;
  };
  const std::string prg = "timeout 60 " + Quote(g_prg), door = "VEK_COM1=stdio timeout 60 " + Quote(g_door);
  const std::vector<Case> cases = {
      {"the run's help after its parameters", "board", prg + " /L --help", "Usage: vek_prg"},
      {"the run's help between them", "board", prg + " /S --help /M2", "Usage: vek_prg"},
      {"the run's version after them", "board", prg + " /S /L --version", "vek_prg (Vekmark) "},
      {"the door's help after the board's words", "node", door + " 1 --help", "Usage: vek_door"},
      {"the door's version after them", "node", door + " 1 --version", "vek_door (Vekmark) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(dir_);
    const Result r = RunIn(c.where == "node" ? Node() : dir_, dir_.string(), c.command, input);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(c.first_line, 0), 0u) << r.out;
    EXPECT_EQ(Snapshot(dir_), before) << "nothing of the board changed";
  }
}

// A call whose caller is on standard input and output: the warnings go to
// standard error, none of them to the caller.
TEST_F(DoorCheckE2E, ACallSaysTheWarningsOnStandardErrorNeverToTheCaller) {
  WriteFile(dir_ / "VEK.CTL", "100\r\n3\r\n10 2O 3\r\n");
  WriteFile(dir_ / "enter", "\r");
  // With VEK_COM1=stdio the caller is on the program's standard input and output: r.out is what
  // the caller would see, and the file gives the one key.
  const Result r = RunIn(Node(), dir_.string(), "VEK_COM1=stdio " + Quote(g_door), (dir_ / "enter").string());
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string said =
      W("VEK.CTL line 3, field 2 `2O` is not a number: callers at level 10 would be raised to level 0");
  EXPECT_EQ(Warnings(r.err), std::vector<std::string>{said}) << r.err;
  EXPECT_EQ(r.out.find("Warning"), std::string::npos) << "the caller's line carries no warning";
  // Without this, the check above would also pass for a call that showed nothing.
  EXPECT_NE(r.out.find("Effected ratio"), std::string::npos) << "the call showed its report";
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has removed its own flags, so the three paths are left, in the order the usage
  // line gives. Without them no test can start a program, and main ends before the first.
  if (argc < 4) {
    std::fprintf(stderr, "usage: check_e2e_tests VEK_PRG VEK_DOOR VEK_MKBOARD\n");
    return 2;
  }
  vek::g_prg = argv[1];
  vek::g_door = argv[2];
  vek::g_mkboard = argv[3];
  return RUN_ALL_TESTS();
}
