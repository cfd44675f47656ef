// VEK.CTL reading and the rule lookup.
#include "rules/control_file.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

ControlFile Ctl(std::vector<std::string_view> lines, int capacity = 255) {
  return ControlFileFromLines(lines, capacity);
}

TEST(ControlFile, CommentsAreOverwrittenEmptyLinesTakeSlots) {
  ControlFile ctl = Ctl({"; free download", "100", ";ratio", "3", "10 20 3", "; end"});
  EXPECT_EQ(ctl.Slot(1), "100");
  EXPECT_EQ(ctl.Slot(2), "3");
  EXPECT_EQ(ctl.Slot(3), "10 20 3");
  EXPECT_EQ(ctl.Slot(4), "");

  ControlFile shifted = Ctl({"", "100", "3"});
  EXPECT_EQ(FreeDownloadK(shifted), 0);
  EXPECT_EQ(shifted.Slot(2), "100");
}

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
  EXPECT_EQ(RaiseRuleSlot(two, 10, true), 4);   // the door
  EXPECT_EQ(RaiseRuleSlot(two, 10, false), 3);  // the maintenance run

  ControlFile same = Ctl({"100", "3", "10 20 3", "5 10 6"});
  LevelRule r = FindRule(same, 10);
  EXPECT_EQ(r.Ratio, 6);
  EXPECT_TRUE(r.AtTargetLevel);
}

TEST(FindRule, FieldsSplitOnBlanksOnly) {
  EXPECT_EQ(FindRule(Ctl({"100", "3", "  10    20  7"}), 10).Ratio, 7);
  EXPECT_FALSE(FindRule(Ctl({"100", "3", "10\t20\t7"}), 10).RuleApplies);
}

TEST(FindRule, DefaultRatioThatIsNotANumber) {
  LevelRule r = FindRule(Ctl({"100", "3 ;three"}), 50);
  EXPECT_EQ(r.Ratio, 0);
  EXPECT_EQ(r.RatioText, "3 ;three");
}

TEST(FindRule, LevelsMatchOnlyInTheirRange) {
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
  EXPECT_EQ(LevelFromField("70000"), 70000 - 65536);
  EXPECT_EQ(LevelFromField("x"), 0);
}

// The one lookup with both programs' arguments: which rule raises (the
// door's last, the run's first) and how much of a ratio is its number.
TEST(ChooseRule, BothProgramsArgumentsOnOneBook) {
  // The same rules under two default ratios: under "3" the own rule of
  // level 20 has the default's text, and the lookup goes on to the rules
  // that raise to 20; under "2" the rule of level 10 that counts has it,
  // and with no rule raising to 10 it stays in force.
  const std::vector<std::string_view> rules{"10 20 3", "10 30 2", "5 20 1", "15 20 6", "20 40 3"};
  auto ctl = [&](std::string_view default_ratio) {
    std::vector<std::string_view> lines{"100", default_ratio};
    lines.insert(lines.end(), rules.begin(), rules.end());
    return Ctl(lines);
  };
  const RuleBook two(ctl("2")), three(ctl("3"));
  struct Case {
    const RuleBook* book;
    uint16_t level;
    RaiseBy by;
    int slot, raise, lower;
    bool at_target;
  } cases[] = {
      {&two, 10, RaiseBy::LastRule, 4, 4, 0, false},   // two rules for 10: in force and raising, the last
      {&two, 10, RaiseBy::FirstRule, 4, 3, 0, false},  // the run raises by the first; the rule in force stays
      {&two, 20, RaiseBy::FirstRule, 7, 7, 3, false},  // its own rule; lowered by the first rule onto it
      {&two, 30, RaiseBy::LastRule, 4, 0, 4, true},    // only raised to: the highest level allowed
      {&two, 40, RaiseBy::FirstRule, 7, 0, 7, true},
      {&two, 99, RaiseBy::LastRule, 0, 0, 0, false},   // no rule: the default ratio
      {&three, 20, RaiseBy::LastRule, 6, 7, 3, true},  // own ratio "3" is the default's text: the last rule onto 20
      {&three, 20, RaiseBy::FirstRule, 6, 7, 3, true},
      {&three, 15, RaiseBy::FirstRule, 6, 6, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("default " + std::string(c.book == &two ? "2" : "3") + ", level " + std::to_string(c.level));
    const RuleChoice got = ChooseRule(*c.book, c.level, c.by);
    EXPECT_EQ(got.Slot, c.slot);
    EXPECT_EQ(got.RuleApplies(), c.slot != 0);
    EXPECT_EQ(got.AtTargetLevel, c.at_target);
    EXPECT_EQ(got.RaiseSlot, c.raise);
    EXPECT_EQ(got.LowerSlot, c.lower);
  }
  EXPECT_EQ(two.At(4).raise_to, 30);
  EXPECT_EQ(two.At(4).lower_to, 10);
  EXPECT_EQ(two.At(0).ratio, "2") << "slot 0 is the default ratio";
  EXPECT_EQ(two.FreeK(), 100);
}

TEST(ChooseRule, ARatioIsReadAsFarAsTheBookIsTold) {
  const std::string digits = std::string(49, '0') + "42";  // 51 characters
  const std::string rule = "10 20 " + digits;
  const ControlFile ctl = Ctl({"100", digits, rule});
  const RuleBook whole(ctl), run(ctl, kRunRatioRead);
  EXPECT_EQ(whole.At(3).ratio_value, 42);
  EXPECT_EQ(run.At(3).ratio_value, 4) << "50 characters: the last digit is not read";
  EXPECT_EQ(whole.At(0).ratio_value, 42);
  EXPECT_EQ(run.At(0).ratio_value, 4);
  EXPECT_EQ(run.At(3).ratio, digits) << "the text stays whole";
}

}  // namespace
}  // namespace vek
