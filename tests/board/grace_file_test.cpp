// VEK_PRG.GRC's reading, which the run and the door share: the last line of
// a record counts, an "ended" line takes its grace away under the same name
// only, and what no run wrote whole is passed over; its dates both ways.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/grace_file.h"

namespace vek {
namespace {

// One text and the reading expected of it. The map is compared as a whole, so a record missing
// from `graces` must come back with no grace at all, not merely go unmentioned.
struct ReadCase {
  const char* name;
  std::string text;
  std::map<int32_t, std::string> graces;  // record: ISO day and name
  // A last line cut off before its line end makes `whole_lines` false, and so does an empty text;
  // a Ctrl-Z right after the name still counts as whole. `rewrite` is expected where a line is
  // superseded, ended or cut.
  bool whole_lines, rewrite;
};

// Flattens the entries to text so that a failed comparison prints readable dates instead of day
// numbers. Since it goes through IsoDate, a fault there shows up here as well as in GraceDates.
std::map<int32_t, std::string> Shown(const GraceFileText& g) {
  std::map<int32_t, std::string> shown;
  for (const auto& [record, entry] : g.entries) shown[record] = IsoDate(entry.warned_day) + " " + entry.name;
  return shown;
}

class GraceText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GraceText, IsReadAsTheRunWroteIt) {
  const ReadCase& c = GetParam();
  const GraceFileText g = ReadGraceText(c.text);
  EXPECT_EQ(Shown(g), c.graces);
  EXPECT_EQ(g.whole_lines, c.whole_lines);
  EXPECT_EQ(g.rewrite, c.rewrite);
}

// Lines beginning with a semicolon must give no entry and ask for no rewrite, as the case that
// puts this header before two warnings expects.
const std::string kHeader =
    "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
    "; Written by vek_prg.\r\n";

// The lambda turns the case's name into the test's name, so names must be unique and hold only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Lines, GraceText,
    ::testing::Values(
        ReadCase{"Empty", "", {}, false, false},
        ReadCase{"AsARewriteLeavesIt", kHeader + "1 2026-11-20 MARY JONES\r\n4 2026-11-28 EVA JANSEN\r\n",
                 {{1, "2026-11-20 MARY JONES"}, {4, "2026-11-28 EVA JANSEN"}}, true, false},
        ReadCase{"TheLastLineOfARecordCounts", "2 2026-11-20 ANNE BLACK\r\n2 2026-11-28 ANNE BLACK\r\n",
                 {{2, "2026-11-28 ANNE BLACK"}}, true, true},
        ReadCase{"EndedUnderTheSameName", "1 2026-11-20 MARY JONES\r\n1 ended MARY JONES\r\n", {}, true, true},
        ReadCase{"EndedUnderAnotherNameTakesNothing", "1 2026-11-20 MARY JONES\r\n1 ended MARY SMITH\r\n",
                 {{1, "2026-11-20 MARY JONES"}}, true, true},
        ReadCase{"CutEndedLineIsPassedOver", "1 2026-11-20 MARY JONES\r\n1 ended MARY JONES",
                 {{1, "2026-11-20 MARY JONES"}}, false, true},
        ReadCase{"CutWarningLineIsPassedOver", "1 2026-11-20 MARY JONES\r\n1 2026-12-01 MARY JO",
                 {{1, "2026-11-20 MARY JONES"}}, false, true},
        ReadCase{"LineEndsWithoutReturn", "3 2026-11-20 BOB KING\n", {{3, "2026-11-20 BOB KING"}}, true, false},
        ReadCase{"EndOfFileMarkEndsTheLastLine", "3 2026-11-20 BOB KING\x1a garbage\r\n",
                 {{3, "2026-11-20 BOB KING"}}, true, false},
        ReadCase{"LinesNoRunWrote",
                 "0 2026-11-20 NOBODY\r\n-2 2026-11-20 NOBODY\r\nx 2026-11-20 NOBODY\r\n5 2026-13-01 NOBODY\r\n"
                 "5 26-11-20 NOBODY\r\n5 2026-11-20\r\n\r\n",
                 {}, true, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Day numbers must run over month ends: a week after 1991-03-04 is 03-11-91, month first, and the
// day after 2000-02-28 is the 29th, 2000 being a leap year.
TEST(GraceDates, GoBothWays) {
  const std::optional<int32_t> day = DayOfIso("1991-03-04");
  ASSERT_TRUE(day);
  EXPECT_EQ(DayNumber(platform::CalendarDate{1991, 3, 4, 1}), *day);
  EXPECT_EQ(IsoDate(*day), "1991-03-04");
  EXPECT_EQ(BoardDate(*day + 7).str(), "03-11-91");
  EXPECT_EQ(BoardDate(*DayOfIso("2000-02-28") + 1).str(), "02-29-00");
  EXPECT_FALSE(DayOfIso("1991-3-04"));
}

// The directory is kept up to and including its last separator, slash or backslash, and the file
// name is replaced; without a separator the bare name remains.
TEST(GraceFile, StandsBesideUsersBbs) {
  EXPECT_EQ(BesideUsersFile("users.bbs", "VEK_PRG.GRC").str(), "VEK_PRG.GRC");
  EXPECT_EQ(BesideUsersFile("/srv/bbs/MSGBASE/users.bbs", "VEK_PRG.GRC").str(), "/srv/bbs/MSGBASE/VEK_PRG.GRC");
  EXPECT_EQ(BesideUsersFile("C:\\RA\\MSGBASE\\users.bbs", "VEK_PRG.GR~").str(), "C:\\RA\\MSGBASE\\VEK_PRG.GR~");
}

}  // namespace
}  // namespace vek
