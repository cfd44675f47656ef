// VEK.CTL reading and the rule lookup.
#include "common/control_file.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// The capacity is 255 unless a test passes its own, as the test of cutting does with 80.
ControlFile Ctl(std::vector<std::string_view> lines, int capacity = 255) {
  return ControlFileFromLines(lines, capacity);
}

// A comment line gives its slot to the line after it, so these six lines fill three slots, and the
// closing comment leaves slot 4 empty.
TEST(ControlFile, CommentsAreOverwrittenEmptyLinesTakeSlots) {
  ControlFile ctl = Ctl({"; free download", "100", ";ratio", "3", "10 20 3", "; end"});
  EXPECT_EQ(ctl.Slot(1), "100");
  EXPECT_EQ(ctl.Slot(2), "3");
  EXPECT_EQ(ctl.Slot(3), "10 20 3");
  EXPECT_EQ(ctl.Slot(4), "");

  // The empty line keeps slot 1 and pushes 100 into slot 2; the free download is read from slot 1
  // and so becomes 0.
  ControlFile shifted = Ctl({"", "100", "3"});
  EXPECT_EQ(FreeDownloadK(shifted), 0);
  EXPECT_EQ(shifted.Slot(2), "100");
}

// The cut comes before the number is read: 12345678 loses its 8, while 500 K fits in seven
// characters and fails as a number.
TEST(ControlFile, FreeDownloadIsTheFirstSevenCharacters) {
  struct Case {
    const char* line;
    int32_t want;
  } cases[] = {{"500", 500}, {"  500", 500}, {"500 K", 0}, {"12345678", 1234567}, {"", 0}};
  for (auto c : cases) EXPECT_EQ(FreeDownloadK(Ctl({c.line, "3"})), c.want) << c.line;
}

TEST(ControlFile, LinesAreCutToTheCapacityAndMoreThan25AreDropped) {
  std::string longline(100, '7');
  ControlFile ctl = Ctl({longline, "3"}, 80);
  EXPECT_EQ(ctl.Slot(1).size(), 80u);
  std::vector<std::string_view> many(30, "1 2 3");
  ControlFile full = Ctl(many);
  EXPECT_EQ(full.Slot(25), "1 2 3");
  EXPECT_EQ(full.dropped_lines, 5);
}

TEST(ControlFile, TrailingBlanksAreNotPartOfTheLastField) {
  ControlFile ctl = Ctl({"100", "3", "10 20 4   "});
  EXPECT_EQ(FindRule(ctl, 10).Ratio, 4);
}

// A rule reads level, to-level, ratio. Level 20 is the to-level of slot 3, yet its own rule in
// slot 4 decides, giving 4 and not 3.
TEST(FindRule, OwnRuleThenToLevelThenDefault) {
  ControlFile ctl = Ctl({"100", "2", "10 20 3", "20 30 4"});
  struct Case {
    uint16_t level;
    const char* ratio;
    bool applies, at_target;
  } cases[] = {
      {10, "3", true, false},
      {20, "4", true, false},  // own rule wins over being a to-level
      {30, "4", true, true},   // only a to-level
      {40, "2", false, false},  // no rule: default
  };
  for (auto c : cases) {
    LevelRule r = FindRule(ctl, c.level);
    EXPECT_EQ(r.RatioText, c.ratio) << c.level;
    EXPECT_EQ(r.RuleApplies, c.applies) << c.level;
    EXPECT_EQ(r.AtTargetLevel, c.at_target) << c.level;
  }
}

TEST(FindRule, LastMatchWinsAndTheSecondPassRunsWhenTheRatioEqualsTheDefault) {
  ControlFile two = Ctl({"100", "2", "10 20 3", "10 25 5"});
  EXPECT_EQ(FindRule(two, 10).RatioText, "5");
  // Two rules name level 10, in slots 3 and 4; true picks the last of them, false the first.
  EXPECT_EQ(RaiseRuleSlot(two, 10, true), 4);   // the door
  EXPECT_EQ(RaiseRuleSlot(two, 10, false), 3);  // the maintenance run

  // The own rule's ratio 3 equals the default 3, so the search goes on to the to-levels, where
  // slot 4 names 10 and its ratio 6 replaces the 3.
  ControlFile same = Ctl({"100", "3", "10 20 3", "5 10 6"});
  LevelRule r = FindRule(same, 10);
  EXPECT_EQ(r.Ratio, 6);
  EXPECT_TRUE(r.AtTargetLevel);
}

TEST(FindRule, FieldsSplitOnBlanksOnly) {
  EXPECT_EQ(FindRule(Ctl({"100", "3", "  10    20  7"}), 10).Ratio, 7);
  // With tabs between them the three numbers are one field, which matches no level.
  EXPECT_FALSE(FindRule(Ctl({"100", "3", "10\t20\t7"}), 10).RuleApplies);
}

TEST(FindRule, DefaultRatioThatIsNotANumber) {
  LevelRule r = FindRule(Ctl({"100", "3 ;three"}), 50);
  EXPECT_EQ(r.Ratio, 0);
  EXPECT_EQ(r.RatioText, "3 ;three");
}

TEST(FindRule, LevelsMatchOnlyInTheirRange) {
  // Neither text may match by wrapping to 16 bits: -10 would become 65526, and 65546 would become
  // 10.
  EXPECT_FALSE(FieldEqualsLevel("-10", 65526));
  EXPECT_FALSE(FieldEqualsLevel("65546", 10));
  EXPECT_TRUE(FieldEqualsLevel("65535", 65535));
  EXPECT_TRUE(FieldEqualsLevel("0", 0)) << "empty slots name level 0";
  EXPECT_TRUE(FieldEqualsLevel("", 0));
}

TEST(LowerRuleSlot, FirstRuleWhoseToLevelMatches) {
  ControlFile ctl = Ctl({"100", "3", "10 20 3", "15 20 3"});
  EXPECT_EQ(LowerRuleSlot(ctl, 20), 3);
  EXPECT_EQ(LowerRuleSlot(ctl, 10), 0);
  // Unlike the comparison of levels, this conversion does wrap: 70000 gives 4464.
  EXPECT_EQ(LevelFromField("70000"), 70000 - 65536);
  EXPECT_EQ(LevelFromField("x"), 0);
}

}  // namespace
}  // namespace vek
