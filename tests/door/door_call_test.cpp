// The door's whole call on fakes: DORINFO1.DEF and vek_door.cfg, the banner,
// the report and verdict cases, the raise, and EXITINFO.BBS at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "door/door_flow.h"
#include "door/ratio_report.h"
#include "board/board_records.h"
#include "kestrom/door_state.h"
#include "platform/line/fossil.h"
#include "tests/kestrom/door_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

using testing_support::DoorFixture;
using testing_support::WriteTextFile;

// Tests change the fixture's fields first and then start the call; the helpers here write the
// files, run the door and give back what the caller was sent.
class DoorCall : public DoorFixture {
 protected:
  // The caller presses Enter after `at_ms` and the call runs to its end.
  int RunWithEnter(uint64_t at_ms = 30000) {
    // The files are made from the fixture's fields at this moment, so a field set later has no
    // effect on the call. Files of other names that a test has already put in the directory, such
    // as vek_door.cfg, stay.
    WriteBoard();
    // The time is a point on the fake clock and not a delay. A test that runs several calls must
    // add clock.MonotonicMs(), because the clock goes on from call to call.
    line.Send(at_ms, "\r");
    return ExitCodeOf([] { RunCall(); }, 0);
  }
  // The raw bytes, for tests about colours, form feeds and column counts; SentText is the one for
  // wording.
  std::string Sent() const { return line.Sent(); }
  // The caller's bytes without ANSI colour sequences.
  std::string SentText() const {
    return testing_support::WithoutCsi(line.Sent());
  }
  // Sets kilobytes up, kilobytes down and the level in memory; they reach EXITINFO.BBS with the
  // next WriteBoard.
  void SetCounters(uint16_t up, uint16_t down, uint16_t level) {
    exit_info.User().SetUploadsK(up);
    exit_info.User().SetDownloadsK(down);
    exit_info.User().SetSecurity(level);
  }
};

// The fixture's own caller, at level 10 with 10 K up and 120 K down: 120 is 20 over the 100 free
// K, 10 x 3 gives 30 back, and 10 K remain, enough for level 20.
TEST_F(DoorCall, WorkedCallRaisesTheCallerAndWritesTheLevelBack) {
  EXPECT_EQ(RunWithEnter(), 0);
  const std::string text = SentText();
  EXPECT_NE(text.find("          Too much .............................. :    20 K"), std::string::npos);
  EXPECT_NE(text.find("          Amount Uploaded :   10 K  x 3  ........ :    30 K"), std::string::npos);
  EXPECT_NE(text.find("          Still available ....................... :    10 K"), std::string::npos);
  EXPECT_NE(text.find("Allright, you uploaded enough, now I have to upgrade your level\n\r"
                      "Level upgraded.....   Press [Enter] to continue:"),
            std::string::npos);
  EXPECT_NE(text.find("Now returning to Test Board"), std::string::npos);
  // 10 is the length of "Test Board", so this looks at the very last bytes sent.
  EXPECT_EQ(text.substr(text.size() - 10), "Test Board");  // no line end after it
  const ExitInfo back = ReadBackExitInfo();
  EXPECT_EQ(back.User().Security(), 20);
  // Compares the file with what was written before the call, so a change to any field besides
  // these two fails the test.
  EXPECT_EQ(testing_support::ChangedFields(exit_info, back), (std::vector<std::string>{"Security", "CreationTime"}));
  EXPECT_EQ(line.calls.back(), "05h");  // the normal close deinitialises the driver
}

// The sysop's status line follows the door's own raise at once; a caller
// who is not raised keeps the level shown at the start.
TEST_F(DoorCall, StatusLineShowsTheLevelTheReportLeaves) {
  // The first case has 10 K left and is raised. The second is 400 K over with nothing uploaded and
  // stays at 10. The blanks after the figure keep a longer number from matching.
  struct {
    uint16_t up, down, level;
    const char* shown;
  } cases[] = {{10, 120, 10, "Security: 20   "}, {0, 500, 10, "Security: 10   "}};
  for (auto& c : cases) {
    SetCounters(c.up, c.down, c.level);
    WriteBoard();
    // No Enter is sent, so the hang-up is what ends the call. 20 seconds is well past the two
    // seconds of dots, which means the raise has been made by then.
    line.DropCarrierAt(clock.MonotonicMs() + 20000);  // the caller leaves at the Enter prompt
    ExitCodeOf([] { RunCall(); }, 0);
    EXPECT_NE(testing_support::ScreenText().find(c.shown), std::string::npos) << c.up << " " << c.level << "\n"
                                                                      << testing_support::ScreenText();
  }
}

// From the moment the door says it raises the level, the level is the
// caller's: a hang-up during the five dots writes the raised level back.
TEST_F(DoorCall, AHangUpDuringTheDotsKeepsTheRaisedLevel) {
  // Five dots in two seconds are 400 ms apart: 399 and 401 fall on either side of the first step,
  // and 1999 comes just before the end.
  for (uint64_t after_ms : {1u, 399u, 401u, 1000u, 1999u}) {
    SetCounters(10, 120, 10);
    // The previous round left level 20 in EXITINFO.BBS; without a new file the check at the end
    // would pass by itself.
    WriteBoard();
    const uint64_t start = clock.MonotonicMs();
    line.DropCarrierAt(start + after_ms);
    EXPECT_EQ(ExitCodeOf([] { RunCall(); }, 0), 0) << after_ms;
    const std::string text = SentText();
    EXPECT_NE(text.find("Level upgraded"), std::string::npos) << after_ms;
    // Shows that the carrier really dropped during the dots, without which the level check would
    // prove nothing about them.
    EXPECT_EQ(text.find("Press [Enter] to continue:"), std::string::npos) << after_ms << ": gone before the prompt";
    EXPECT_EQ(ReadBackExitInfo().User().Security(), 20) << after_ms;
  }
}

TEST_F(DoorCall, TheFiveDotsTakeTwoSeconds) {
  WriteBoard();
  // The Enter is there from the start. Sent at the usual 30 seconds, it would let the test pass
  // with no pause at the dots at all.
  line.Send(0, "\r");
  const uint64_t before = clock.MonotonicMs();
  ExitCodeOf([] { RunCall(); }, 0);
  // A lower bound, because other waits in the call may add to the time.
  EXPECT_GE(clock.MonotonicMs() - before, 2000u);
}

// One VEK.CTL, one set of counters, and what the door must say and write back for them.
struct VerdictCase {
  const char* name;
  // The whole file: free K, default ratio, then one rule per line as from-level, to-level and
  // ratio.
  std::vector<std::string> ctl;
  uint16_t up, down, level;
  const char* expected;       // a piece of the caller's text
  // The level in EXITINFO.BBS after the call. Where the text says the level will be lowered
  // tomorrow, this is still the old one, since the door leaves lowering to the run.
  uint16_t level_after;
};

// Adds nothing to DoorCall but the parameter, so the cases share its helpers and fakes.
class Verdicts : public DoorCall, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdicts, ShowTheRightTextAndLevel) {
  const VerdictCase& c = GetParam();
  // Replaces the fixture's control lines as a whole; like the counters, they must be set before
  // RunWithEnter writes the files.
  ctl_lines = c.ctl;
  SetCounters(c.up, c.down, c.level);
  EXPECT_EQ(RunWithEnter(), 0);
  EXPECT_NE(SentText().find(c.expected), std::string::npos) << SentText();
  EXPECT_EQ(ReadBackExitInfo().User().Security(), c.level_after);
}

// Worked figures: ShortAsksForSixteen has 100 + 10 x 4 = 140 against 200, so 60 K short; 60 / 4 is
// 15 exactly and the door asks for 16, one above the quotient. DownloadEqualsFree shows that 0 K
// left is enough for a raise. Level 40 has no rule and goes by the default ratio. A longer ratio
// takes its room from the dots, eight for "12" and seven for "125", which keeps the colon in its
// column. In LaterRuleRaises the second rule from level 10 wins, hence 30.
INSTANTIATE_TEST_SUITE_P(
    Report, Verdicts,
    ::testing::Values(
        VerdictCase{"NothingMovedYet", {"100", "3", "10 20 3"}, 0, 0, 10,
                    "          Still available ....................... :   100 K\n\r"
                    "                                                    =====",
                    20},
        VerdictCase{"DownloadEqualsFree", {"100", "3", "10 20 3"}, 0, 100, 10,
                    "          Still available ....................... :     0 K", 20},
        VerdictCase{"ShortAsksForSixteen", {"100", "2", "10 20 4"}, 10, 200, 10,
                    "          Still too much ........................ :    60 K\n\r"
                    "                                                    =====\n\r\n\r"
                    "You have to upload at least 16 K until your level can be upgraded !...",
                    10},
        VerdictCase{"RatioOneShortIsLoweredTomorrow", {"100", "2", "10 20 1"}, 10, 200, 10,
                    "Your ratio isn't correct, your acceslevel will be lowered tomorrow !", 10},
        VerdictCase{"ToLevelShortIsLoweredTomorrow", {"100", "2", "10 20 3"}, 0, 200, 20,
                    "Your ratio isn't correct, your acceslevel will be lowered tomorrow !", 20},
        VerdictCase{"ToLevelFine", {"100", "2", "10 20 3"}, 10, 50, 20,
                    "You have the highest level allowed, and your ratio is okay !\n\r\n\r"
                    "Press [Enter] to continue:",
                    20},
        VerdictCase{"NoRuleFine", {"100", "2", "10 20 3"}, 10, 50, 40,
                    "      Free download: 100 K                        Default ratio:  1:2", 40},
        VerdictCase{"NoRuleShort", {"100", "2", "10 20 3"}, 0, 500, 40,
                    "You have the highest level allowed, but your ratio isn't okay!\n\r"
                    "Please take care...    Press [Enter] to continue:",
                    40},
        VerdictCase{"SixDigitFreeDownload", {"123456", "3", "10 20 3"}, 0, 0, 10,
                    "      Free download: 123456 K", 20},
        VerdictCase{"SixDigitFreeDownloadLineThree", {"123456", "3", "10 20 3"}, 0, 0, 10,
                    "          Free download ......................... : 12345 K", 20},
        VerdictCase{"SixDigitFigurePushesTheK", {"123456", "3", "10 20 3"}, 0, 0, 10,
                    "          Still available ....................... : 123456 K", 20},
        VerdictCase{"TwoCharacterRatio", {"0", "3", "10 20 12"}, 1, 0, 10,
                    "          Amount Uploaded :    1 K  x 12 ........ :    12 K", 20},
        VerdictCase{"ThreeCharacterRatio", {"0", "3", "10 20 125"}, 1, 0, 10,
                    "          Amount Uploaded :    1 K  x 125 ....... :   125 K", 20},
        VerdictCase{"LaterRuleRaises", {"0", "3", "10 20 3", "10 30 3"}, 1, 0, 10,
                    "Level upgraded", 30}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// A caller the run warned under grace= sees the days left and the night
// that lowers instead of the rule's days; the grace is the one VEK_PRG.GRC
// (beside USERS.BBS) holds for the caller's record under the caller's name.
// The clock stands at 03-04-91; the caller, JOE CALLER at level 20, slips.
struct GraceCase {
  const char* name;
  std::vector<std::string> users;  // USERS.BBS, record 1 first; "*" before a deleted user
  // Counts from 0 while USERS.BBS and VEK_PRG.GRC count from 1: a 1 here means record 2 there.
  int16_t exit_record;             // EXITINFO.BBS's record of the caller, from 0
  // Taken byte for byte, line ends included, since whether the last line is complete is what some
  // cases are about.
  const char* grace_file;          // nullptr: no VEK_PRG.GRC
  uint16_t up;                     // 0 slips; 100 keeps the ratio
  // Also tells the test which heading to expect: a text with "left" in it means that the rule's
  // own days must not be shown.
  const char* expected;
};

// What a caller without a running grace sees: the 7 of grace=7 as it stands in the rule.
constexpr char kRuleDays[] = "          Days of grace before lowering ......... :     7\n\r";
// Warned on 03-01, with 7 days, the night is 03-08; seen from 03-04 that leaves 4.
constexpr char kFourLeft[] = "          Days of grace left .................... :     4 (lowered on 03-08-91)\n\r";

class GraceShown : public DoorCall, public ::testing::WithParamInterface<GraceCase> {};

// Builds USERS.BBS and VEK_PRG.GRC by hand, runs a call and checks that the report shows one of
// the two grace headings and not the other.
TEST_P(GraceShown, OnlyForTheCallersRecordUnderTheCallersName) {
  const GraceCase& c = GetParam();
  ctl_lines = {"100", "3", "10 20 3 grace=7"};
  // With 200 K down and none up the caller is 100 K short; with 100 K up, 100 + 300 covers it
  // easily.
  SetCounters(c.up, 200, 20);
  exit_info.SetCallerRecord(c.exit_record);
  std::string users;
  for (std::size_t i = 0; i < c.users.size(); ++i) {
    // The record takes its size from the fixture's configuration, so the file built here has the
    // layout the door reads it with.
    UserRecord record(config.Layout());
    const bool deleted = c.users[i][0] == '*';
    record.SetName(std::string_view(c.users[i]).substr(deleted ? 1 : 0));
    // Attribute 1 marks the record as deleted; the door must pass it over even when its name is
    // the caller's.
    record.SetAttribute(deleted ? 1 : 0);
    // Records stand end to end without a header, so the position in the list is the record number.
    users.append(reinterpret_cast<const char*>(record.bytes.data()), record.Size());
  }
  // With no users this still makes the file, holding no records.
  testing_support::WriteFileBytes(dir / "USERS.BBS", users.data(), users.size());
  if (c.grace_file) testing_support::WriteFileBytes(dir / "VEK_PRG.GRC", c.grace_file, std::strlen(c.grace_file));
  EXPECT_EQ(RunWithEnter(), 0);
  const std::string text = SentText();
  EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  const bool in_grace = std::string_view(c.expected).find("left") != std::string_view::npos;
  // The two headings exclude each other: the rule's days must be missing when days left are shown,
  // and present otherwise.
  EXPECT_EQ(text.find("Days of grace before lowering") == std::string::npos, in_grace) << text;
  // The sentence speaks of the rule's 7 days whether or not a warning is on record, but a caller
  // with a good ratio must not be held to it.
  if (c.up == 0) {
    EXPECT_NE(text.find("Your ratio isn't correct: upload enough within 7 days of the warning letter !"),
              std::string::npos);
  }
  // Even with 0 days left the door keeps the level.
  EXPECT_EQ(ReadBackExitInfo().User().Security(), 20);
}

// A grace counts when record and name both match. EXITINFO.BBS's record number may be of no use
// (0, 30 or -1 here), and the caller is then found in USERS.BBS by name.
// SameNameUnderAnotherRecord has the caller at record 3 and the warning at record 1, so there is
// no grace. A warning of 02-20 ran out on 02-27: that gives 0 days and not a negative count, and
// today, 03-04, as the date.
INSTANTIATE_TEST_SUITE_P(
    Report, GraceShown,
    ::testing::Values(
        GraceCase{"InGrace", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-01 JOE CALLER\r\n", 0, kFourLeft},
        GraceCase{"InGraceAmongOthers", {"ANNE BLACK", "JOE CALLER", "BOB KING"}, 1,
                  "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
                  "; Written by vek_prg.\r\n1 1991-02-27 ANNE BLACK\r\n2 1991-03-01 JOE CALLER\r\n"
                  "3 1991-03-03 BOB KING\r\n",
                  0, kFourLeft},
        // USERS.BBS's spelling is the one the run keeps; the board matches
        // the caller's name without regard to case.
        GraceCase{"NameOfAnotherCase", {"ANNE BLACK", "Joe Caller"}, 1, "2 1991-03-01 Joe Caller\r\n", 0, kFourLeft},
        GraceCase{"ExitInfoRecordLeftAtZero", {"ANNE BLACK", "JOE CALLER"}, 0, "2 1991-03-01 JOE CALLER\r\n", 0,
                  kFourLeft},
        GraceCase{"ExitInfoRecordPastTheEnd", {"ANNE BLACK", "JOE CALLER"}, 30, "2 1991-03-01 JOE CALLER\r\n", 0,
                  kFourLeft},
        GraceCase{"ADeletedNamesakeIsPassedOver", {"*JOE CALLER", "JOE CALLER"}, -1, "2 1991-03-01 JOE CALLER\r\n",
                  0, kFourLeft},
        GraceCase{"SameNameUnderAnotherRecord", {"JOE CALLER", "ANNE BLACK", "JOE CALLER"}, 2,
                  "1 1991-03-01 JOE CALLER\r\n", 0, kRuleDays},
        GraceCase{"AnotherNameAtTheCallersRecord", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-01 ANNE BLACK\r\n", 0,
                  kRuleDays},
        GraceCase{"EndedLine", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-01 JOE CALLER\r\n2 ended JOE CALLER\r\n",
                  0, kRuleDays},
        GraceCase{"NoGraceFile", {"ANNE BLACK", "JOE CALLER"}, 1, nullptr, 0, kRuleDays},
        GraceCase{"NoUsersFile", {}, 1, "2 1991-03-01 JOE CALLER\r\n", 0, kRuleDays},
        // A line a run was adding when it stopped is no line.
        GraceCase{"CutEndedLineIsPassedOver", {"ANNE BLACK", "JOE CALLER"}, 1,
                  "2 1991-03-01 JOE CALLER\r\n2 ended JOE CALLER", 0, kFourLeft},
        GraceCase{"CutWarningLineIsPassedOver", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-01 JOE CALL", 0,
                  kRuleDays},
        GraceCase{"WarnedToday", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-04 JOE CALLER\r\n", 0,
                  "          Days of grace left .................... :     7 (lowered on 03-11-91)\n\r"},
        GraceCase{"GraceRanOutLowersAtTheNextRun", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-02-20 JOE CALLER\r\n",
                  0, "          Days of grace left .................... :     0 (lowered on 03-04-91)\n\r"},
        // Caught up: the next run drops the grace, the door says nothing of it.
        GraceCase{"CaughtUp", {"ANNE BLACK", "JOE CALLER"}, 1, "2 1991-03-01 JOE CALLER\r\n", 100, kRuleDays}),
    [](const ::testing::TestParamInfo<GraceCase>& info) { return std::string(info.param.name); });

// Checks the arithmetic and the column helpers directly, without a call.
TEST_F(DoorCall, FiguresWrapInThirtyTwoBits) {
  ControlFile ctl = ControlFileFromLines({"100", "3", "10 20 2147483647"}, 255);
  // With nothing downloaded the distance from the 100 free K is 100, on the free side, however
  // large the ratio is.
  ReportFigures f = WorkOutFigures(ctl, 3, 0);
  EXPECT_TRUE(f.WithinFreeDownload);
  EXPECT_EQ(f.DistanceK, 100);
  struct {
    int32_t v;
    const char* blanks;
  } by_value[] = {{-5, "    "}, {9, "    "}, {10, "   "}, {999, "  "}, {9999, " "}, {10000, ""}};
  // The padding follows the size of the number: four blanks below 10, one fewer for each further
  // digit, none from 10000. -5 is below 10 and gets four, so its sign is not counted.
  for (auto& c : by_value) EXPECT_EQ(JustifyByValue(c.v), c.blanks) << c.v;
  // Here the text is filled up to five characters, so "-5" gets three blanks where JustifyByValue
  // gives four.
  EXPECT_EQ(JustifyByLength("-5"), "   ");  // by length a sign takes room
  EXPECT_EQ(JustifyByLength("12345"), "");
}

// What VEK_SPEAKER cannot give is said at the call's start as the door's
// other warnings are: on standard error (here not the caller's line) and in
// VEK_DOOR.LOG, never to the caller.
TEST_F(DoorCall, ASpeakerTheDoorCannotHaveIsSaidOnStderrAndInTheLog) {
  const std::string words = "VEK_SPEAKER: unknown speaker \"beeper\"; the speaker stays silent";
  // Puts the variable back when the test ends, so later calls do not start with this warning.
  testing_support::ScopedEnv speaker("VEK_SPEAKER", "beeper");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunWithEnter(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Standard error gets the bare line with a newline; the log has something before the words and
  // ends its lines in CR LF, which is why the two searches differ.
  EXPECT_NE(err.find(words + "\n"), std::string::npos) << err;
  EXPECT_NE(testing_support::ReadFile(dir / "VEK_DOOR.LOG").find(" " + words + "\r\n"), std::string::npos);
  // Looks through the raw bytes, so the words cannot hide among colour sequences.
  EXPECT_EQ(Sent().find("VEK_SPEAKER"), std::string::npos);
}

// SetAttribute replaces the whole byte, so the ANSI the fixture's caller has is gone; AVATAR is
// granted in the second attribute byte.
TEST_F(DoorCall, AvatarOnlyCallerGetsNoAnsiAndAFormFeed) {
  exit_info.User().SetAttribute(0x02);
  exit_info.User().SetAttribute2(0x02);
  EXPECT_EQ(RunWithEnter(), 0);
  EXPECT_EQ(Sent().find('\x1b'), std::string::npos);  // the door's colours are ANSI strings
  EXPECT_NE(Sent().find('\f'), std::string::npos);
}

// The first attribute byte is left alone, so ANSI stays on: colours go out as ANSI while the
// screen is cleared with a form feed in place of ESC[2J.
TEST_F(DoorCall, AnsiAndAvatarCallerGetsTheAnsiColoursButAFormFeed) {
  exit_info.User().SetAttribute2(0x02);
  EXPECT_EQ(RunWithEnter(), 0);
  EXPECT_NE(Sent().find("\x1b[0;32m"), std::string::npos);
  EXPECT_EQ(Sent().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(Sent().find('\f'), std::string::npos);
}

TEST_F(DoorCall, PlainCallerGetsNoColourAndTheCfgIsNotRead) {
  exit_info.User().SetAttribute(0x02);
  // The lines of the file are colour strings, sent as they stand. Plain words in their place would
  // be visible in the caller's text if the file were used.
  WriteTextFile(dir / "vek_door.cfg", {"FRAME", "TITLE", "TEXT", "VALUE"});
  EXPECT_EQ(RunWithEnter(), 0);
  EXPECT_EQ(Sent().find('\x1b'), std::string::npos);
  EXPECT_EQ(Sent().find("FRAME"), std::string::npos);
}

// The four lines are frame, title, text and value in that order. Lines the file does not have
// leave their colours empty; the built-in ones do not come back.
TEST_F(DoorCall, CfgWithTwoLinesEmptiesTextAndValueColours) {
  WriteTextFile(dir / "vek_door.cfg", {"<F>", "<T>"});
  EXPECT_EQ(RunWithEnter(), 0);
  // Markers in place of real sequences show where each colour is sent: frame before the border,
  // title before the name, frame again after it.
  EXPECT_NE(Sent().find("<F>\xB3<T> VEK_DOOR<F>"), std::string::npos);
  EXPECT_NE(Sent().find("      Free download: 100 K"), std::string::npos);  // no colour around it
}

TEST_F(DoorCall, BannerRowsAreSeventyOneColumnsThreeIn) {
  exit_info.User().SetAttribute(0x02);  // plain: the bytes are the columns
  EXPECT_EQ(RunWithEnter(), 0);
  const std::string s = Sent();
  // The first row is found by its indent and the corner character of the PC's character set.
  std::size_t start = s.find("   \xDA");
  ASSERT_NE(start, std::string::npos);
  for (int row = 0; row < 8; ++row) {
    std::size_t end = s.find("\n\r", start);
    ASSERT_NE(end, std::string::npos);
    // 3 columns of indent and 71 of banner make 74.
    EXPECT_EQ(end - start, 74u) << "banner row " << row + 1;
    // Skips the two bytes of the line end, which the door sends as LF CR.
    start = end + 2;
  }
  EXPECT_NE(s.find("(tm)    \xB3"), std::string::npos);
  EXPECT_NE(s.find("Vekmark"), std::string::npos);
}

// One DORINFO1.DEF and line speed, and whether the call then runs local, runs on the port or is
// refused.
struct PortCase {
  const char* name;
  std::string port_line;
  int lines;  // lines the file has, -1 for all twelve
  // The speed from EXITINFO.BBS; 0 makes the call local even where DORINFO1.DEF names a port.
  uint16_t baud;
  int exit_code;
  // True if the door called the driver at all, which neither a local nor a refused call may do.
  bool fossil_used;
};

class DorInfo : public DoorCall, public ::testing::WithParamInterface<PortCase> {};

// Both an Enter at the keyboard and one from the caller are supplied, so the call comes to an end
// whichever side the door listens to.
TEST_P(DorInfo, PortLineDecidesTheCall) {
  const PortCase& c = GetParam();
  port_line = c.port_line;
  dorinfo_lines = c.lines;
  exit_info.SetBaudRate(c.baud);
  keys.Type(30000, 13);  // a local call is ended by the sysop's Enter
  EXPECT_EQ(RunWithEnter(), c.exit_code);
  EXPECT_EQ(!line.calls.empty(), c.fossil_used);
}

// COM0 is local whatever the speed. The name is matched exactly: small letters, a blank behind it
// or a number above 4 end the door with 1, as does a file of three lines.
INSTANTIATE_TEST_SUITE_P(
    Ports, DorInfo,
    ::testing::Values(PortCase{"Com0WithBaudIsLocal", "COM0", -1, 38400, 0, false},
                      PortCase{"Com1WithoutBaudIsLocal", "COM1", -1, 0, 0, false},
                      PortCase{"Com4", "COM4", -1, 2400, 0, true},
                      PortCase{"ThreeLines", "COM1", 3, 38400, 1, false},
                      PortCase{"LowerCase", "com2", -1, 38400, 1, false},
                      PortCase{"TrailingBlank", "COM2 ", -1, 38400, 1, false},
                      PortCase{"Com5", "COM5", -1, 38400, 1, false}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(DoorCall, Com4OpensPortThreeAtItsSpeed) {
  port_line = "COM4";
  exit_info.SetBaudRate(2400);
  EXPECT_EQ(RunWithEnter(), 0);
  // Ports count from 0 in the driver, so COM4 is 3.
  EXPECT_EQ(line.initialised_port, 3);
  // Stops the test before the elements are read if fewer calls were made.
  ASSERT_GE(line.calls.size(), 3u);
  // The order matters: the driver is initialised before flow control and speed are set on it.
  EXPECT_EQ(line.calls[0], "04h");
  EXPECT_EQ(line.calls[1], "0Fh FB");
  // A3 is 1010 0011 in binary: the top three bits, 101, are 2400 baud, and the rest stands for no
  // parity, one stop bit and eight data bits.
  EXPECT_EQ(line.calls[2], "00h A3");
}

TEST_F(DoorCall, MissingDorInfoIsFatalAndWritesNothingBack) {
  write_dorinfo = false;
  EXPECT_EQ(RunWithEnter(), 1);
  EXPECT_NE(testing_support::ScreenText().find("error: DorInfo1.Def not found"), std::string::npos);
  // Byte for byte, so not even CreationTime, which a normal end renews, may have changed.
  EXPECT_EQ(ReadBackExitInfo().bytes, exit_info.bytes);
  EXPECT_TRUE(Sent().empty());
}

// Exit code 1 as for a missing file, but with words that tell the sysop which numbers are allowed.
TEST_F(DoorCall, InvalidPortShowsItsMessage) {
  port_line = "COM9";
  EXPECT_EQ(RunWithEnter(), 1);
  EXPECT_NE(testing_support::ScreenText().find("error: Invalid port number (only 1-4 allowed)"), std::string::npos);
}

// Does not use RunWithEnter, because WriteBoard makes VEK.CTL and the file has to be removed
// between that and the call.
TEST_F(DoorCall, MissingControlFileIsFatal) {
  WriteBoard();
  std::filesystem::remove(dir / "VEK.CTL");
  line.Send(0, "\r");
  EXPECT_EQ(ExitCodeOf([] { RunCall(); }, 0), 1);
  EXPECT_NE(testing_support::ScreenText().find("error: vek.ctl not found !"), std::string::npos);
}

// The three failures do not share an exit code: a missing RA variable or CONFIG.RA ends with 0, a
// missing EXITINFO.BBS with 1.
TEST_F(DoorCall, BoardFileErrorsShowOnTheConsoleWithTheirCodes) {
  struct {
    const char* name;
    const char* file_to_remove;  // or nullptr for the RA variable
    int code;
    const char* line;
  } cases[] = {
      {"no RA", nullptr, 0, "\xFE ERROR: RA environment variable not found"},
      {"no CONFIG.RA", "CONFIG.RA", 0, "CONFIG.RA not found"},
      {"no EXITINFO.BBS", "EXITINFO.BBS", 1, "\xFE ERROR: Could not open exitinfo.bbs"},
  };
  for (auto& c : cases) {
    // Brings back the file that the round before removed, so that each round lacks one thing.
    WriteBoard();
    if (c.file_to_remove) std::filesystem::remove(dir / c.file_to_remove);
    else unsetenv("RA");
    EXPECT_EQ(ExitCodeOf([] { RunCall(); }, -1), c.code) << c.name;
    EXPECT_NE(testing_support::ScreenText().find(c.line), std::string::npos) << c.name;
    EXPECT_TRUE(Sent().empty()) << c.name;  // the caller sees nothing of it
    // The next round needs the variable again to get as far as its own error.
    setenv("RA", dir.string().c_str(), 1);
  }
}

// A DOOR32.SYS that is there but names no line (no VEK_COM1 to say where
// the caller is instead) stops the door: no local call, no line opened,
// nothing written back.
TEST_F(DoorCall, Door32SysThatNamesNoLineIsFatalAndWritesNothingBack) {
  unsetenv("VEK_COM1");
  // Built from single characters because a NUL lies in the middle; a string made from a literal
  // would end there.
  const std::string random = {'\x8e', '\x13', 'q', '\x00', '\xf1', '\n', '\x7f'};
  struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "DOOR32.SYS, line 1 (the line's type: 0 local, 1 serial, 2 telnet) is missing"},
      {"zeros", std::string(512, '\0'), "DOOR32.SYS, line 1 (the line's type: 0 local, 1 serial, 2 telnet)"},
      {"0xFF", std::string(512, '\xff'), "DOOR32.SYS, line 1 (the line's type: 0 local, 1 serial, 2 telnet)"},
      {"random", random, "DOOR32.SYS, line 1 (the line's type: 0 local, 1 serial, 2 telnet)"},
      {"no handle", "2\r\n", "DOOR32.SYS, line 2 (the line's handle, a descriptor number) is missing"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written with its length, so the NUL bytes of some cases reach the file.
    testing_support::WriteFileBytes(dir / "DOOR32.SYS", c.bytes.data(), c.bytes.size());
    // The fake line gathers its calls over all rounds; cleared here, an entry afterwards belongs
    // to this round.
    line.calls.clear();
    keys.Type(clock.MonotonicMs() + 30000, 13);  // were it a local call, the sysop's Enter would end it
    EXPECT_EQ(RunWithEnter(clock.MonotonicMs() + 30000), 1);
    std::string screen;  // the rows as one text: the line is longer than a row
    for (int row = 1; row <= 25; ++row) screen += testing_support::ScreenRow(row);
    // Joining an empty name leaves the directory with a slash at its end, so the error must start
    // with the path of the file.
    EXPECT_NE(screen.find(std::string("error: ") + (dir / "").string()), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.error), std::string::npos) << screen;
    EXPECT_TRUE(line.calls.empty()) << "the line was opened";
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ReadBackExitInfo().bytes, exit_info.bytes);
  }
  // Endpoints belong to the process and not to the fixture; clearing port 0, which is COM1, keeps
  // this test from touching later ones.
  platform::ClearPortEndpoint(0);
}

// Ends with 0, unlike a refused DORINFO1.DEF, so the exit code does not show the failure; the
// message on the sysop's screen does.
TEST_F(DoorCall, MissingDriverEndsWithTheErrorExitCodeBeforeAnythingIsSent) {
  line.answer_revision = 0;  // answers 1954h but revision 0: not compatible
  EXPECT_EQ(RunWithEnter(), 0);
  EXPECT_NE(testing_support::ScreenText().find("\xFE Fossil driver not found or not compatible"), std::string::npos);
  EXPECT_TRUE(Sent().empty());
  // The call got as far as the driver, yet EXITINFO.BBS must be as it was, without a raise or a
  // new CreationTime.
  EXPECT_EQ(ReadBackExitInfo().bytes, exit_info.bytes);
}

}  // namespace
}  // namespace vek
