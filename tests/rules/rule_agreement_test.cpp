// The door and the maintenance run choose the same rule for every security
// level, over control files with the slips sysops make. Both look a level
// up with ChooseRule, each with its own arguments: the door over its
// reading of VEK.CTL (FindRule, RaiseRuleSlot, LowerRuleSlot, raising by
// the last rule that names the level), the run over the book its pass takes
// apart once (inside EvaluateUser, raising by the first rule that names the
// level and lowering by the first that names it as the to-level). Both are
// asked about the same user at each level 0 to 65535 and must agree on the
// rule in force (applies, at its to-level, the ratio as written and as a
// number), on the verdict, and on the level the user is raised or lowered
// to.
//
// Where they may differ, and only there:
// - two rules name the level as their from-level: the door raises by the
//   last, the run by the first (so the door's own check says);
// - a line longer than 80 characters: the run keeps 80 of it, the door 255;
// - level 0: the run leaves such a user alone ("no comment").
// - a ratio (a rule's or the default) written in more than 50 characters:
//   the run reads 50 of them (kRunRatioRead), the door all. Nothing tells the sysop so;
//   it stays as it is, held here so that it cannot grow unseen.
// Each of these is asserted as what it is, not skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "maint/maint_state.h"
#include "maint/verdict.h"
#include "msgbase/hudson_base.h"
#include "platform/pc/keyboard.h"
#include "rules/control_file.h"
#include "rules/door_account.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/temp_dir.h"
#include "window/direct_video.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

struct ControlCase {
  const char* name;
  std::vector<std::string> lines;
};

std::vector<ControlCase> ControlCases() {
  return {
      {"plain rules", {"100", "3", "10 20 3", "20 30 2 NEWBIE", "30 40 1"}},
      {"a rule whose ratio is the default's text", {"100", "3", "10 20 3", "5 10 2"}},
      {"overlapping rules and duplicate levels",
       {"100", "3", "10 20 3", "10 30 2", "20 40 4", "5 20 1", "20 40 4", "15 20 5"}},
      {"from-levels above their to-levels", {"100", "2", "50 20 3", "20 10 2", "10 5 1"}},
      {"rules out of order", {"100", "2", "30 40 2", "10 20 3", "20 30 1", "10 20 5", "1 10 4"}},
      {"texts where numbers go",
       {"100", "3", "ten 20 3", "10 twenty 2", "30 40 three", "-1 70000 2", "65536 5 2", "  40   50   4  ", "",
        "60 70", "80"}},
      {"comments and empty lines among the rules", {"; ratios", "100", "", "3", "; the rules", "10 20 3", "", "20 30 2"}},
      {"settings after the letter name",
       {"100", "3", "10 20 3 NEWBIE free=200 files=2", "20 30 1 OLD exempt=A", "30 40 2 - posts=5 grace=3"}},
      {"levels at the ends of the range", {"100", "3", "1 65535 3", "65535 1 2", "0 1 4", "65534 65535 1"}},
      {"more than 25 lines", {"100", "3", "10 20 3", "11 21 3", "12 22 3", "13 23 3", "14 24 3", "15 25 3",
                              "16 26 3", "17 27 3", "18 28 3", "19 29 3", "20 30 3", "21 31 3", "22 32 3",
                              "23 33 3", "24 34 3", "25 35 3", "26 36 3", "27 37 3", "28 38 3", "29 39 3",
                              "30 40 3", "31 41 3", "32 42 3", "33 43 3", "34 44 3", "35 45 3"}},
      {"a line longer than 80 characters",
       {"100", "3", "10 20" + std::string(90, ' ') + "4", "20 30 2", "30 40 3 " + std::string(80, 'x') + " free=9"}},
      {"a ratio written with many digits", {"100", "3", "10 20 " + std::string(55, '0') + "4", "20 30 2"}},
      {"a default ratio written with many digits", {"100", std::string(55, '0') + "3", "10 20 2"}},
  };
}

// The level a rule line names in a field, as both programs read one.
uint16_t FieldLevel(const ControlFile& ctl, int slot, int field) {
  return LevelFromField(Words(ctl.Slot(slot), field, 1).view());
}

// How many rules name the level as their from-level.
int FromLevelRules(const ControlFile& ctl, uint16_t level) {
  int n = 0;
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (FieldEqualsLevel(Words(ctl.Slot(k), 1, 1).view(), level)) ++n;
  return n;
}

bool AnyLineLongerThan(const std::vector<std::string>& lines, std::size_t n) {
  for (const std::string& l : lines)
    if (l.size() > n) return true;
  return false;
}

class RuleAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    // No USERON.BBS here: nobody is on line, so every verdict is carried out.
    old_cwd_ = fs::current_path();
    dir_ = testing_support::MakeTempDir("vek-agree");
    fs::current_path(dir_);
    ResetMaint();
    ScreenStart();
    platform::SetKeyboard(nullptr);
  }
  void TearDown() override {
    platform::SetKeyboard(nullptr);
    CloseHudsonBase();
    ResetMaint();
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  // The run's view of one user at `level`: what EvaluateUser found and the
  // level it left the user at.
  struct RunView {
    bool applies, at_target;
    std::string ratio_text;
    int32_t ratio;
    RatioVerdict verdict;
    uint16_t level_after;
  };
  RunView Run(const testing_support::TestUser& t) {
    MaintState& m = Maint();
    m.SilentRun = true;
    m.LogRun = m.PostRun = m.DryRun = false;
    m.DossierSeen = false;
    m.User = testing_support::MakeUser(t);
    m.RecordNumber = 1;
    EvaluateUser();
    const UserVerdict& v = m.Verdict;
    return {v.RuleApplies, v.AtTargetLevel, std::string(v.RatioText.view()), v.RatioValue, v.Account.Verdict,
            m.User.Security()};
  }

  fs::path dir_, old_cwd_;
};

TEST_F(RuleAgreement, BothProgramsChooseTheSameRuleForEveryLevel) {
  for (const ControlCase& c : ControlCases()) {
    std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    const ControlFile door = ControlFileFromLines(views, 255);
    const ControlFile run = ControlFileFromLines(views, 80);
    SetControl(run);
    const RuleBook door_book(door), run_book(run);
    const bool long_lines = AnyLineLongerThan(c.lines, 80);
    int differences = 0;
    for (uint32_t l = 0; l <= 65535; ++l) {
      const uint16_t level = static_cast<uint16_t>(l);
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(l));
      // Two users: one who downloaded nothing (the ratio is kept: raised
      // where a rule raises), one far beyond any free download with no
      // upload (not kept: lowered where a rule lowers).
      const testing_support::TestUser kept{"KEPT", level, 0, 0};
      const testing_support::TestUser slipped{"SLIPPED", level, 0, 65000};
      for (const testing_support::TestUser& t : {kept, slipped}) {
        const UserRecord user = testing_support::MakeUser(t);
        const DoorAccount d = WorkOutAccount(door, door_book, ConstUserRef(user.bytes.data(), user.Layout()));
        // The run's lookup against the door's over the same lines as the
        // run keeps them: no difference at all is allowed here.
        const LevelRule same = FindRule(run_book, level);
        const RunView r = Run(t);
        ASSERT_EQ(r.applies, same.RuleApplies);
        ASSERT_EQ(r.at_target, same.AtTargetLevel);
        // The run's dossier shows 50 characters of the ratio.
        ASSERT_EQ(r.ratio_text, std::string(same.RatioText.view()).substr(0, 50));
        // The door's line, as it keeps more of it, differs only in a file
        // with a line beyond 80 characters.
        const bool door_same = d.Rule.RuleApplies == same.RuleApplies && d.Rule.AtTargetLevel == same.AtTargetLevel &&
                               d.Rule.RatioText == same.RatioText && d.Rule.Slot == same.Slot;
        if (!door_same) {
          ASSERT_TRUE(long_lines) << "the door's rule and the run's differ";
          ++differences;
          continue;
        }
        // The ratio as a number. Both read the same text, but the run reads
        // no more than 50 characters of it: a ratio written with more
        // digits than that is a number to the door and 0 to the run. Kept as
        // it is; the lines are for a sysop's eyes.
        if (same.RatioText.size() > 50) {
          ASSERT_EQ(r.ratio, TextToInt32(LeftPart(same.RatioText, 50).view()));
          if (r.ratio != d.Rule.Ratio) ++differences;
          continue;
        }
        ASSERT_EQ(r.ratio, d.Rule.Ratio);
        ASSERT_EQ(r.verdict, d.Account.Verdict);

        // What the run does with the level, beside what the door would.
        if (level == 0) {
          ASSERT_EQ(r.level_after, 0) << "the run has no comment on level 0";
          continue;
        }
        uint16_t expected = level;
        if (r.verdict == RatioVerdict::Raise) {
          const int door_slot = RaiseRuleSlot(door, level, /*take_last=*/true);
          const int run_slot = RaiseRuleSlot(door, level, /*take_last=*/false);
          ASSERT_NE(door_slot, 0);
          expected = FieldLevel(door, run_slot, 2);
          if (FieldLevel(door, door_slot, 2) != expected) {
            ASSERT_GE(FromLevelRules(door, level), 2) << "the door raises elsewhere with one rule for the level";
            ++differences;
          }
        } else if (r.verdict == RatioVerdict::Lower) {
          const int slot = LowerRuleSlot(door, level);
          if (slot != 0) expected = FieldLevel(door, slot, 1);
        }
        ASSERT_EQ(r.level_after, expected) << "the run's raise or lowering";
      }
    }
    RecordProperty(c.name, differences);
  }
}

// The differences allowed above are real ones: each fixture that should
// show one does, so the test cannot pass by never looking.
TEST_F(RuleAgreement, TheDocumentedDifferencesShow) {
  auto ctl = [](const std::vector<std::string>& lines, int capacity) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return ControlFileFromLines(views, capacity);
  };
  const std::vector<std::string> twice{"100", "3", "10 20 3", "10 30 2"};
  EXPECT_EQ(FieldLevel(ctl(twice, 255), RaiseRuleSlot(ctl(twice, 255), 10, true), 2), 30) << "the door: last";
  SetControl(ctl(twice, 80));
  EXPECT_EQ(Run({"KEPT", 10, 0, 0}).level_after, 20) << "the run: first";

  const std::vector<std::string> long_line{"100", "3", "10 20" + std::string(90, ' ') + "4"};
  EXPECT_EQ(FindRule(ctl(long_line, 255), 10).Ratio, 4);
  SetControl(ctl(long_line, 80));
  EXPECT_EQ(Run({"KEPT", 10, 0, 0}).ratio, 0) << "the run's line ends before the ratio";

  const std::vector<std::string> digits{"100", "3", "10 20 " + std::string(55, '0') + "4"};
  EXPECT_EQ(FindRule(ctl(digits, 255), 10).Ratio, 4);
  SetControl(ctl(digits, 80));
  EXPECT_EQ(Run({"KEPT", 10, 0, 0}).ratio, 0) << "the run reads 50 characters of a ratio";

  const std::vector<std::string> default_digits{"100", std::string(55, '0') + "3"};
  EXPECT_EQ(FindRule(ctl(default_digits, 255), 7).Ratio, 3);
  SetControl(ctl(default_digits, 80));
  EXPECT_EQ(Run({"KEPT", 7, 0, 0}).ratio, 0) << "and of the default ratio";
}

}  // namespace
}  // namespace vek
