// Whole maintenance runs in-process on small boards, on a fake clock: grace
// over faked dates, the dry run's options, the users on line by USERON.BBS
// of both layouts, and the log record of a user whose rule adds lines.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/board_files.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "msgbase/hudson_base.h"
#include "platform/clock.h"
#include "platform/program_exit.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/temp_dir.h"
#include "window/direct_video.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TestUser;
using testing_support::WriteFile;

class RulesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    dir_ = testing_support::MakeTempDir("vek-rules");
    fs::current_path(dir_);
    setenv("RA", dir_.c_str(), 1);
    board_ = testing_support::Board{dir_, ""};
    board_.WriteConfig();
    board_.WriteBoards({"General", "Letters"});
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    if (!HasFailure()) fs::remove_all(dir_);
    unsetenv("RA");
  }
  // One whole run on the day given; its exit code.
  int RunOn(platform::CalendarDate day, std::vector<std::string_view> params) {
    platform::FakeClock clock(day, {4, 30, 0, 0});
    platform::ScopedClock use(clock);
    ResetMaint();
    MaintModulesStart();
    int code;
    try {
      code = RunMaintenance(params);
    } catch (const platform::ProgramExit& e) {
      code = e.code;
    }
    CloseHudsonBase();
    ResetMaint();
    return code;
  }
  uint16_t LevelOf(std::size_t record) { return testing_support::ReadUsers(dir_ / "USERS.BBS").at(record).Security(); }
  // The letters' texts as the base holds them, in 255-character blocks.
  int LettersWith(const std::string& piece) {
    const std::string text = ReadFile(dir_ / "msgtxt.bbs");
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  std::size_t Letters() { return fs::exists(dir_ / "msghdr.bbs") ? fs::file_size(dir_ / "msghdr.bbs") / 187 : 0; }
  std::string Log() { return ReadFile(dir_ / "VEK_PRG.LOG"); }

  fs::path dir_, old_cwd_;
  testing_support::Board board_;
};

constexpr platform::CalendarDate Day(uint16_t d) { return {2026, 12, d, 0}; }

TEST_F(RulesRun, GraceWarnsOnDayZeroAndLowersOnDayD) {
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});
  ASSERT_EQ(RunOn(Day(1), {"/S", "/L", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 20) << "warned, not lowered";
  EXPECT_EQ(Letters(), 1u);
  EXPECT_EQ(LettersWith("still not okay on"), 1) << "the built-in warning";
  EXPECT_EQ(LettersWith("12-08-26"), 1) << "it names the day of the lowering";
  EXPECT_NE(ReadFile(dir_ / "VEK_PRG.GRC").find("\r\n1 2026-12-01 MARY JONES\r\n"), std::string::npos);
  EXPECT_NE(Log().find(" Ratio not correct, warned: lowered on 12-08-26"), std::string::npos);
  EXPECT_NE(Log().find(" Total warned    : 1\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.GR~"));

  ASSERT_EQ(RunOn(Day(7), {"/S", "/L", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 20) << "day 6 of 7: still in grace";
  EXPECT_EQ(Letters(), 1u) << "no second warning";
  // In grace from the second night: in the log with the day of the
  // lowering, and counted beside the others.
  EXPECT_NE(Log().find(" Ratio not correct, in grace until 12-08-26"), std::string::npos) << Log();
  EXPECT_NE(Log().find(" Total in grace  : 1\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find(" Total warned"), std::string::npos) << "no new warning";

  ASSERT_EQ(RunOn(Day(8), {"/S", "/L", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 10) << "day 7: still slipped, lowered";
  EXPECT_EQ(Letters(), 2u);
  EXPECT_EQ(LettersWith("After enormous calculations"), 1) << "with the lowered letter";
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.GRC").find("MARY"), std::string::npos) << "the grace is over";
}

// The old warning of 1 December would have fallen due on the 8th. Had the run of the 7th left it
// in the file, the run of the 9th would lower her at once instead of warning again.
TEST_F(RulesRun, CatchingUpOnDayDMinusOneEndsTheGrace) {
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});
  ASSERT_EQ(RunOn(Day(1), {"/S", "/M2"}), 0);
  board_.WriteUsers({{"MARY JONES", 20, 30, 150}});  // uploaded enough meanwhile
  ASSERT_EQ(RunOn(Day(7), {"/S", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 20);
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.GRC").find("MARY"), std::string::npos) << "kept, and the grace ended";
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});  // slips again
  ASSERT_EQ(RunOn(Day(9), {"/S", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 20) << "a fresh warning, not the old one's day";
  // Two warnings, of the 1st and the 9th; catching up sends no letter.
  EXPECT_EQ(Letters(), 2u);
  EXPECT_NE(ReadFile(dir_ / "VEK_PRG.GRC").find("1 2026-12-09 MARY JONES"), std::string::npos);
}

// The old entries are 30 days old, far past a grace of 7. Matching by record alone would lower NEW
// NAME, and matching by name alone would lower Mary, so an entry counts only when both agree.
TEST_F(RulesRun, AGraceBelongsToItsRecordAndName) {
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  // Record 1 was warned as MARY JONES; it is someone else now, and Mary
  // moved to record 2.
  WriteFile(dir_ / "VEK_PRG.GRC", "1 2026-11-01 MARY JONES\r\n3 2026-11-01 GONE USER\r\n");
  board_.WriteUsers({{"NEW NAME", 20, 10, 150}, {"MARY JONES", 20, 10, 150}});
  ASSERT_EQ(RunOn(Day(1), {"/S"}), 0);
  EXPECT_EQ(LevelOf(0), 20) << "the new user gains no old warning";
  EXPECT_EQ(LevelOf(1), 20) << "Mary loses nothing: warned afresh at her new record";
  const std::string grc = ReadFile(dir_ / "VEK_PRG.GRC");
  EXPECT_NE(grc.find("1 2026-12-01 NEW NAME"), std::string::npos) << grc;
  EXPECT_NE(grc.find("2 2026-12-01 MARY JONES"), std::string::npos) << grc;
  EXPECT_EQ(grc.find("GONE USER"), std::string::npos) << "a record past the file's end goes";
}

// The grace file as runs cut off leave it: lines added at its end, out of
// record order, an ended grace, a last line cut in two, and a whole file
// half written to VEK_PRG.GR~. The last line of a record counts, the cut
// line is no warning and no line is run into it, VEK_PRG.GR~ is never read
// and goes, and the run leaves the file whole in record order.
TEST_F(RulesRun, TheGraceFileIsReadAsRunsCutOffLeaveIt) {
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}, {"ANNE BLACK", 20, 10, 150}, {"BOB KING", 20, 10, 150},
                     {"EVA JANSEN", 20, 10, 150}});
  const std::string header =
      "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
      "; Written by vek_prg.\r\n";
  WriteFile(dir_ / "VEK_PRG.GRC", header +
                                      "2 2026-11-28 ANNE BLACK\r\n"
                                      "1 2026-11-20 MARY JONES\r\n"
                                      "4 2026-11-20 EVA JANSEN\r\n"
                                      "1 ended MARY JONES\r\n"
                                      "3 2026-11-2");
  WriteFile(dir_ / "VEK_PRG.GR~", header + "3 2026-11-01 BOB KING\r\n");
  ASSERT_EQ(RunOn(Day(1), {"/S", "/M2"}), 0);
  EXPECT_EQ(LevelOf(0), 20) << "Mary's grace ended: warned afresh";
  EXPECT_EQ(LevelOf(1), 20) << "Anne is in grace";
  EXPECT_EQ(LevelOf(2), 20) << "Bob is warned: the cut line and VEK_PRG.GR~ are no grace of his";
  EXPECT_EQ(LevelOf(3), 10) << "Eva's grace ran out";
  EXPECT_EQ(LettersWith("still not okay on"), 2);
  EXPECT_EQ(LettersWith("After enormous calculations"), 1);
  const std::string whole = header + "1 2026-12-01 MARY JONES\r\n2 2026-11-28 ANNE BLACK\r\n3 2026-12-01 BOB KING\r\n";
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.GRC"), whole);
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.GR~"));

  // A night on which nothing changes leaves the file as it is.
  const auto written = fs::last_write_time(dir_ / "VEK_PRG.GRC");
  ASSERT_EQ(RunOn(Day(2), {"/S", "/M2"}), 0);
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.GRC"), whole);
  EXPECT_EQ(fs::last_write_time(dir_ / "VEK_PRG.GRC"), written);
  EXPECT_EQ(Letters(), 3u);
}

// A night's new warnings added to grace files of several kinds: the file
// always ends as writing it whole leaves it, one line per warned user in
// record order. Only where the added lines already make it so (warnings in
// record order after a file as a rewrite leaves it, or no file at all) is
// it the same file still, not written again.
TEST_F(RulesRun, TheGraceFileEndsWholeWhateverTheLinesAdded) {
  const std::string header =
      "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
      "; Written by vek_prg.\r\n";
  const TestUser slips{"MARY JONES", 20, 10, 150}, fine{"MARY JONES", 20, 30, 150};
  auto named = [](TestUser user, const char* name) {
    user.name = name;
    return user;
  };
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the file at the start of the night, none for no file
    std::vector<TestUser> users;
    std::string after;  // the lines after the header
    bool same_file;
  };
  const Case cases[] = {
      {"NoFileYet", std::nullopt, {named(slips, "ANNE BLACK"), named(slips, "BOB KING")},
       "1 2026-12-01 ANNE BLACK\r\n2 2026-12-01 BOB KING\r\n", true},
      {"WarningsAfterAWholeFile", header + "1 2026-11-28 ANNE BLACK\r\n",
       {named(slips, "ANNE BLACK"), named(fine, "CARL WEST"), named(slips, "BOB KING")},
       "1 2026-11-28 ANNE BLACK\r\n3 2026-12-01 BOB KING\r\n", true},
      {"AWarningBeforeAGrace", header + "2 2026-11-28 BOB KING\r\n",
       {named(slips, "ANNE BLACK"), named(slips, "BOB KING")},
       "1 2026-12-01 ANNE BLACK\r\n2 2026-11-28 BOB KING\r\n", false},
      {"AUserCaughtUpBeforeAWarning", header + "1 2026-11-28 ANNE BLACK\r\n",
       {named(fine, "ANNE BLACK"), named(slips, "BOB KING")}, "2 2026-12-01 BOB KING\r\n", false},
      {"ACommentOfTheSysop", header + "; warned by hand\r\n1 2026-11-28 ANNE BLACK\r\n",
       {named(slips, "ANNE BLACK"), named(slips, "BOB KING")},
       "1 2026-11-28 ANNE BLACK\r\n2 2026-12-01 BOB KING\r\n", false},
      {"LinesEndingInLineFeedsAlone", "1 2026-11-28 ANNE BLACK\n",
       {named(slips, "ANNE BLACK"), named(slips, "BOB KING")},
       "1 2026-11-28 ANNE BLACK\r\n2 2026-12-01 BOB KING\r\n", false},
  };
  const fs::path grc = dir_ / "VEK_PRG.GRC";
  auto inode = [&] {
    struct stat st{};
    return ::stat(grc.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  board_.WriteControl("100\r\n3\r\n10 20 3 grace=7\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(grc);
    if (c.before) WriteFile(grc, *c.before);
    board_.WriteUsers(c.users);
    // With no file yet, the first warning writes it whole: the file from there on.
    const ino_t start = c.before ? inode() : 0;
    ASSERT_EQ(RunOn(Day(1), {"/S"}), 0);
    EXPECT_EQ(ReadFile(grc), header + c.after);
    EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.GR~"));
    if (c.before) {
      EXPECT_EQ(inode() == start, c.same_file);
    }
  }
}

// The entry left from an earlier setup must come through byte for byte, although its user is
// lowered in this very run.
TEST_F(RulesRun, ARunWithoutGraceNeverTouchesTheGraceFile) {
  board_.WriteControl("100\r\n3\r\n10 20 3\r\n");
  WriteFile(dir_ / "VEK_PRG.GRC", "1 2026-11-01 MARY JONES\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});
  ASSERT_EQ(RunOn(Day(1), {"/S"}), 0);
  EXPECT_EQ(LevelOf(0), 10) << "lowered at once, as ever";
  EXPECT_EQ(ReadFile(dir_ / "VEK_PRG.GRC"), "1 2026-11-01 MARY JONES\r\n");
}

// 30 December plus 3 days also checks the turn of the year: 2 January 2027, written 01-02-27.
TEST_F(RulesRun, TheRulesOwnWarningAndItsCodes) {
  board_.WriteControl("100\r\n3\r\n10 20 3 NEWBIE grace=3 files=2\r\n");
  board_.WriteTemplates("up\r\n", "down\r\n", "NEWBIE", ".up", ".dow");
  WriteFile(dir_ / "NEWBIE.wrn", "Dear @B, lowered on @X after @Y days; @T files, @U allowed.\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});  // 9 files down, 3 up: 6 allowed
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(RunOn(Day(30), {"/S", "/M2"}), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(LettersWith("Dear MARY, lowered on 01-02-27 after 3 days; 2 files, 6 allowed."), 1);
}

TEST_F(RulesRun, UsersOnLineByUseronOfBothLayouts) {
  for (BoardLayout layout : {BoardLayout::Ra1x, BoardLayout::Ra2x}) {
    SCOPED_TRACE(LayoutName(layout));
    board_.layout = layout;
    board_.WriteConfig();
    board_.WriteControl();
    std::string useron;
    // Empty names stand for free places around the one user on line. The three bytes "cut" added
    // below are less than a record and must not be read as a fourth.
    for (const char* name : {"", "mary jones", ""}) {
      UseronRecord r(layout);
      r.SetName(name);
      useron += testing_support::BytesOf(r);
    }
    WriteFile(dir_ / "USERON.BBS", useron + "cut");
    board_.WriteUsers({{"MARY JONES", 20, 10, 150}, {"ANNE BLACK", 10, 0, 80}});
    SystemConfig config(layout);
    // The name comes back in capitals although the file holds it in small letters, so it can be
    // compared with the names in the user file.
    EXPECT_EQ(UsersOnLine(config, (dir_.string() + "/")), std::vector<Text>{Text("MARY JONES")});
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunOn(Day(1), {"/S", "/L"}), 0);
    ::testing::internal::GetCapturedStdout();
    auto users = testing_support::ReadUsers(dir_ / "USERS.BBS", layout);
    EXPECT_EQ(users.at(0).Security(), 20) << "on line: left alone";
    EXPECT_EQ(users.at(1).Security(), 20) << "off line: raised";
    EXPECT_NE(Log().find(" On line now: left for the next run"), std::string::npos);
    // Mary would have been lowered, but she is counted as on line and not as downgraded.
    EXPECT_NE(Log().find(" Total downgraded: 0\r\n Total on line   : 1\r\n\r\n"), std::string::npos);
    // With nobody on line, the next run does what the first one put off, and Mary goes from 20 to
    // 10.
    WriteFile(dir_ / "USERON.BBS", "");
    ASSERT_EQ(RunOn(Day(2), {"/S", "/L"}), 0);
    EXPECT_EQ(testing_support::ReadUsers(dir_ / "USERS.BBS", layout).at(0).Security(), 10);
    // The first run wrote "Total on line", so this holds only if each run with /L begins its log
    // anew.
    EXPECT_EQ(Log().find("on line"), std::string::npos);
    fs::remove(dir_ / "USERON.BBS");
  }
}

// USERON.BBS asked before each change: found once under the board's
// spelling of any case, looked at once per millisecond at most, read again
// only when it changed, and a caller who logs on meanwhile is seen, even
// within the same file time.
TEST_F(RulesRun, TheUsersOnLineAreReadAgainOnlyWhenUseronChanged) {
  auto useron = [](std::initializer_list<const char*> names) {
    std::string bytes;
    for (const char* name : names) {
      UseronRecord r(BoardLayout::Ra1x);
      r.SetName(name);
      bytes += testing_support::BytesOf(r);
    }
    return bytes;
  };
  platform::FakeClock clock(Day(1), {4, 30, 0, 0});
  platform::ScopedClock use(clock);
  const fs::path file = dir_ / "useron.bbs";
  WriteFile(file, useron({"mary jones", ""}));
  OnLineWatch watch(SystemConfig(BoardLayout::Ra1x), dir_.string() + "/");
  EXPECT_EQ(watch.Names(), std::vector<Text>{Text("MARY JONES")});
  // The same size at once: a write within the same file time still counts.
  WriteFile(file, useron({"mary jones", "anne black"}));
  EXPECT_EQ(watch.Names(), (std::vector<Text>{Text("MARY JONES"), Text("ANNE BLACK")}));
  // An older file, unchanged: the names as read; changed under the same
  // time and size: taken as unchanged; another size: read again.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file, old_time);
  clock.Advance(1);
  EXPECT_EQ(watch.Names().size(), 2u);
  std::string same = ReadFile(file);
  same.replace(same.find("anne black"), 10, "bert brown");
  WriteFile(file, same);
  fs::last_write_time(file, old_time);
  clock.Advance(1);
  EXPECT_EQ(watch.Names().size(), 2u);
  EXPECT_EQ(watch.Names()[1], Text("ANNE BLACK")) << "the same size and time";
  WriteFile(file, useron({"bert brown"}));
  fs::last_write_time(file, old_time);
  EXPECT_EQ(watch.Names().size(), 2u) << "the same millisecond: not looked at again";
  clock.Advance(1);
  EXPECT_EQ(watch.Names(), std::vector<Text>{Text("BERT BROWN")}) << "another size";
  fs::remove(file);
  clock.Advance(1);
  EXPECT_TRUE(watch.Names().empty()) << "gone: nobody on line";
}

TEST_F(RulesRun, ALogRecordKeepsTheLinesARuleAdds) {
  board_.WriteControl("100\r\n3\r\n10 20 3 posts=5 files=2\r\n");
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});
  ASSERT_EQ(RunOn(Day(1), {"/S", "/L"}), 0);
  const std::string log = Log();
  // The searches below start at this record, so lines from an earlier part of the log cannot
  // satisfy them. Their order among themselves is not checked.
  const std::size_t at = log.find(" Dossier    : 1");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find(" Messages   : 0        x 5    : 0", at), std::string::npos) << log;
  // With files=2, three files uploaded allow 3 x 2 = 6, against 9 downloaded.
  EXPECT_NE(log.find(" Files      : 9 of 6 allowed", at), std::string::npos) << log;
  EXPECT_NE(log.find(" Ratio not correct, Acceslevel lowered !", at), std::string::npos) << log;
}

// Unknown options use up places too: -S and /X take the first two, /S is the third and last one
// read, and /L comes too late. /Q is also too late, but is reported as unknown.
TEST_F(RulesRun, UnknownOptionsAreSaidAndTheRunGoesOn) {
  board_.WriteControl();
  board_.WriteUsers({{"MARY JONES", 20, 10, 150}});
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(RunOn(Day(1), {"-S", "/X", "/S", "/L", "/Q"}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: unknown option -S ignored (options are /S, /L, /M<n>, /N)\n"
            "Warning: unknown option /X ignored (options are /S, /L, /M<n>, /N)\n"
            "Warning: option /L ignored (only the first three are read)\n"
            "Warning: unknown option /Q ignored (options are /S, /L, /M<n>, /N)\n");
  EXPECT_EQ(out.substr(0, 29), "- THE VEKMARK SYSTEM  v2.51 -") << "the /S of place three counts";
  EXPECT_EQ(LevelOf(0), 10);
  EXPECT_FALSE(fs::exists(dir_ / "VEK_PRG.LOG")) << "/L in place four is not read";
}

}  // namespace
}  // namespace vek
