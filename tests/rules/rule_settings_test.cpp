// The named settings of a rule line and the account arithmetic both
// programs weigh a user with.
#include "rules/rule_settings.h"

#include <gtest/gtest.h>

#include "rules/control_check.h"
#include "rules/control_file.h"
#include "rules/ratio_account.h"

namespace vek {
namespace {

// Rule lines given as text go through ParseRuleSettings, and the results are checked three ways:
// the settings read, the warnings said for what cannot be read, and the text SettingsText writes
// back. ControlFileFromLines is then checked for tying settings and warnings to the right slot and
// file line. The last tests skip the text: they fill RuleSettings and counters by hand and pass
// them to WeighAccount, checking the sums it leaves and the verdict drawn from them. No test
// shares state with another, so they may run in any order.
TEST(RuleSettings, EachSettingAloneAndInAnyOrder) {
  struct Case {
    const char* name;
    const char* line;
    RuleSettings want;
  };
  // Starts from default settings and changes just what the case names, so a line that also sets
  // some other compared field fails its case.
  auto with = [](auto f) {
    RuleSettings s;
    f(s);
    return s;
  };
  // A flag's bit is eight times its letter's place plus its digit less one: A1 is bit 0, B3 is 8 +
  // 2 = 10, D8 is 24 + 7 = 31.
  const Case cases[] = {
      {"files", "10 20 3 NEWBIE files=2", with([](RuleSettings& s) { s.FileRatio = 2; })},
      {"freefiles beside files", "10 20 3 X files=2 freefiles=5",
       with([](RuleSettings& s) { s.FileRatio = 2; s.FreeFiles = 5; })},
      {"free", "10 20 3 X free=500", with([](RuleSettings& s) { s.FreeK = 500; })},
      {"posts", "10 20 3 X posts=5", with([](RuleSettings& s) { s.PostsK = 5; })},
      {"exempt", "10 20 3 X exempt=A1,b3,D8",
       with([](RuleSettings& s) { s.ExemptFlags = 1u << 0 | 1u << 10 | 1u << 31; })},
      {"grace", "10 20 3 X grace=7", with([](RuleSettings& s) { s.GraceDays = 7; })},
      {"order does not matter, names ignore case", "10 20 3 X GRACE=7 Files=2",
       with([](RuleSettings& s) { s.GraceDays = 7; s.FileRatio = 2; })},
      {"no letter name: settings from field 4", "10 20 3 files=2 posts=1",
       with([](RuleSettings& s) { s.FileRatio = 2; s.PostsK = 1; })},
      {"the last of two counts", "10 20 3 X files=2 files=4", with([](RuleSettings& s) { s.FileRatio = 4; })},
  };
  for (const Case& c : cases) {
    std::vector<SettingWarning> warnings;
    RuleSettings got = ParseRuleSettings(c.line, 3, &warnings);
    // Compared field by field, so a field added to RuleSettings goes unchecked here until it gets
    // its own line.
    EXPECT_EQ(got.FileRatio, c.want.FileRatio) << c.name;
    EXPECT_EQ(got.FreeFiles, c.want.FreeFiles) << c.name;
    EXPECT_EQ(got.FreeK, c.want.FreeK) << c.name;
    EXPECT_EQ(got.PostsK, c.want.PostsK) << c.name;
    EXPECT_EQ(got.ExemptFlags, c.want.ExemptFlags) << c.name;
    EXPECT_EQ(got.GraceDays, c.want.GraceDays) << c.name;
    // The case is known by its name, so renaming it in the table means renaming it here. The
    // std::string makes this a comparison of text, not of pointers. The message below is built
    // only when the check fails, so warnings[0] is not touched on an empty list.
    if (std::string(c.name) != "the last of two counts") {
      EXPECT_TRUE(warnings.empty()) << c.name << ": " << warnings[0].Message();
    }
  }
}

TEST(RuleSettings, ALineWithoutSettingsHasNone) {
  // Field 4 without a = is the letter name and draws no warning; the same kind of word in field 5
  // does, as `comment` shows in the next test.
  for (const char* line : {"10 20 3", "10 20 3 NEWBIE", "", "10 20"}) {
    std::vector<SettingWarning> warnings;
    EXPECT_FALSE(ParseRuleSettings(line, 1, &warnings).Any()) << line;
    EXPECT_TRUE(warnings.empty()) << line;
  }
  EXPECT_EQ(LetterNameOf("10 20 3 NEWBIE files=2"), "NEWBIE");
  EXPECT_EQ(LetterNameOf("10 20 3 files=2"), "") << "no DOS name holds a =";
  EXPECT_EQ(LetterNameOf("10 20 3"), "");
}

TEST(RuleSettings, WhatCannotBeReadIsSaidAndCountsAsNotGiven) {
  struct Case {
    const char* line;
    SettingProblem problem;
    int field;
    const char* message;
  };
  // Fields count from 1, so behind "10 20 3 X" the setting is field 5. The row with freefiles=-1
  // has files=1 beside it, so that the bad number is its one possible complaint.
  const Case cases[] = {
      {"10 20 3 X files=2x", SettingProblem::NotANumber, 5,
       "VEK.CTL line 4, field 5 `files=2x`: `2x` is not a number of 0 or more; the setting is ignored"},
      {"10 20 3 X freefiles=-1 files=1", SettingProblem::NotANumber, 5,
       "VEK.CTL line 4, field 5 `freefiles=-1`: `-1` is not a number of 0 or more; the setting is ignored"},
      {"10 20 3 X free=", SettingProblem::NotANumber, 5,
       "VEK.CTL line 4, field 5 `free=`: no value is not a number of 0 or more; the setting is ignored"},
      {"10 20 3 X posts=99999999999", SettingProblem::NotANumber, 5,
       "VEK.CTL line 4, field 5 `posts=99999999999`: `99999999999` is not a number of 0 or more; the setting is "
       "ignored"},
      {"10 20 3 X grace=1O", SettingProblem::NotANumber, 5,
       "VEK.CTL line 4, field 5 `grace=1O`: `1O` is not a number of 0 or more; the setting is ignored"},
      {"10 20 3 X exempt=A1,E9", SettingProblem::NotAFlag, 5,
       "VEK.CTL line 4, field 5 `exempt=A1,E9`: `E9` is not a flag A1 to D8; the setting is ignored"},
      {"10 20 3 X exempt=A0", SettingProblem::NotAFlag, 5,
       "VEK.CTL line 4, field 5 `exempt=A0`: `A0` is not a flag A1 to D8; the setting is ignored"},
      {"10 20 3 X exempt=", SettingProblem::NotAFlag, 5,
       "VEK.CTL line 4, field 5 `exempt=`: an empty item is not a flag A1 to D8; the setting is ignored"},
      {"10 20 3 X fils=2", SettingProblem::UnknownName, 5,
       "VEK.CTL line 4, field 5 `fils=2`: there is no setting called fils (settings are files, freefiles, free, "
       "posts, exempt, grace); ignored"},
      {"10 20 3 X comment", SettingProblem::NotASetting, 5,
       "VEK.CTL line 4, field 5 `comment` is not a setting (name=value); ignored"},
      {"10 20 3 X freefiles=4", SettingProblem::NoEffect, 5,
       "VEK.CTL line 4, field 5 `freefiles=4`: freefiles counts only beside files=; it has no effect here"},
  };
  for (const Case& c : cases) {
    std::vector<SettingWarning> warnings;
    RuleSettings s = ParseRuleSettings(c.line, 4, &warnings);
    // ASSERT rather than EXPECT: the lines below index warnings[0], which must not be reached with
    // an empty list.
    ASSERT_EQ(warnings.size(), 1u) << c.line;
    EXPECT_EQ(warnings[0].problem, c.problem) << c.line;
    EXPECT_EQ(warnings[0].field, c.field) << c.line;
    EXPECT_EQ(warnings[0].Message(), c.message);
    if (c.problem == SettingProblem::NotANumber || c.problem == SettingProblem::NotAFlag) {
      // One bad item drops the whole setting: exempt=A1,E9 leaves A1 unset too. FileRatio is not
      // asked about, because the freefiles=-1 row rightly gives files=1.
      EXPECT_FALSE(s.FreeK || s.PostsK || s.GraceDays || s.FreeFiles || s.ExemptFlags) << c.line;
    }
  }
}

// Every setting of the table is read, given, said back by the check's text
// as it was written, and read again to the same settings; one that counts
// only beside another says so without it.
TEST(RuleSettings, EveryRowOfTheTableIsReadAndSaidBack) {
  // Walks the table itself, so a new row is tested without a change here, provided its kind
  // accepts B3 or 7 as a value.
  for (const SettingRow& row : kSettingRows) {
    SCOPED_TRACE(std::string(row.name));
    const std::string written = std::string(row.name) + (row.kind == SettingKind::Flags ? "=B3" : "=7");
    // For freefiles, which counts only beside files, the line becomes "10 20 3 X files=1
    // freefiles=7".
    const std::string beside = row.needs.empty() ? std::string() : std::string(row.needs) + "=1 ";
    std::vector<SettingWarning> warnings;
    const RuleSettings s = ParseRuleSettings("10 20 3 X " + beside + written, 3, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(row.Given(s));
    EXPECT_TRUE(s.Any());
    // Compares addresses: the lookup returns the table's own entry, so the loop must take each row
    // by reference, not as a copy.
    EXPECT_EQ(FindSettingRow(row.name), &row);
    const std::string text = SettingsText(s);
    // Searched for rather than compared whole, since the text also holds the setting put beside
    // it.
    EXPECT_NE(text.find(written), std::string::npos) << text;
    const RuleSettings again = ParseRuleSettings("10 20 3 X " + text, 3, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(SettingsText(again), text);
    for (const SettingRow& other : kSettingRows) EXPECT_EQ(other.Given(again), other.Given(s)) << other.name;
    if (!row.needs.empty()) {
      // Emptied first, so that the one warning counted below can only come from this parse.
      warnings.clear();
      ParseRuleSettings("10 20 3 X " + written, 3, &warnings);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].problem, SettingProblem::NoEffect);
    }
  }
  EXPECT_EQ(FindSettingRow("fils"), nullptr);
  EXPECT_FALSE(RuleSettings().Any());
}

TEST(RuleSettings, TheControlFileKeepsEachSlotsSettingsFromTheWholeLine) {
  // The name ends at character 14 and 70 blanks follow, so grace=14 starts at character 85, beyond
  // the 80 kept below.
  const std::string long_rule = "50 60 3 NEWBIE" + std::string(70, ' ') + "grace=14";
  ControlFile ctl = ControlFileFromLines({"; c", "100", "3", "10 20 3 X files=x", long_rule, "30 40 2"}, 80);
  EXPECT_EQ(ctl.Slot(4), "50 60 3 NEWBIE") << "the run keeps 80 characters of the line";
  EXPECT_EQ(ctl.Settings(4).GraceDays, 14) << "but reads its settings as the door does";
  EXPECT_FALSE(ctl.Settings(3).Any());
  EXPECT_FALSE(ctl.Settings(5).Any());
  ASSERT_EQ(ctl.setting_warnings.size(), 1u);
  EXPECT_EQ(ctl.setting_warnings[0].line, 4) << "the file's own line, the comment counted";
  EXPECT_EQ(ctl.file_line[2], 4);
  EXPECT_TRUE(ctl.AnySettings());
  EXPECT_FALSE(ControlFileFromLines({"100", "3", "10 20 3 NEWBIE"}, 255).AnySettings());
  // The unreadable files=x costs the rule only that setting; the rule itself still holds for level
  // 10.
  EXPECT_EQ(FindRule(ctl, 10).Slot, 3);
  EXPECT_EQ(FindRule(ctl, 40).Slot, 5) << "found by its to-level";
  EXPECT_EQ(FindRule(ctl, 99).Slot, 0);
}

// A null `s` stands for a rule line without settings; `free` is the general free download in K.
RuleInForce Rule(int32_t ratio, bool applies, bool at_target, const RuleSettings* s = nullptr, int32_t free = 100) {
  return {ratio, applies, at_target, free, s};
}

// The K amounts come before the file counts, upload before download in both pairs. Flags are left
// as AccountCounters sets them.
AccountCounters User(int32_t up_k, int32_t down_k, int32_t up = 0, int32_t down = 0, int32_t posted = 0) {
  AccountCounters u;
  u.UploadsK = up_k;
  u.DownloadsK = down_k;
  u.Uploads = up;
  u.Downloads = down;
  u.MsgsPosted = posted;
  return u;
}

TEST(RatioAccount, ThePlainRuleAsEver) {
  RatioAccount a = WeighAccount(Rule(3, true, false), User(10, 120));
  EXPECT_EQ(a.DistanceK, 20);
  EXPECT_EQ(a.Credit, 30);
  EXPECT_EQ(a.Balance, -10);
  EXPECT_FALSE(a.KShort);
  EXPECT_EQ(a.Verdict, RatioVerdict::Raise);

  // 200 - 100 free is 100, less 10 x 4 credit leaves 60 over; at ratio 4 an upload of 15 K covers
  // that.
  a = WeighAccount(Rule(4, true, false), User(10, 200));
  EXPECT_EQ(a.Balance, 60);
  EXPECT_EQ(a.UploadNeededK, 15);
  EXPECT_EQ(a.Verdict, RatioVerdict::UploadMore);
  EXPECT_EQ(WeighAccount(Rule(1, true, false), User(10, 200)).Verdict, RatioVerdict::Lower);
  EXPECT_EQ(WeighAccount(Rule(3, true, true), User(0, 200)).Verdict, RatioVerdict::Lower);
  EXPECT_EQ(WeighAccount(Rule(3, false, false), User(0, 200)).Verdict, RatioVerdict::HighestNotOk);
  EXPECT_EQ(WeighAccount(Rule(3, true, true), User(0, 50)).Verdict, RatioVerdict::HighestOk);
  EXPECT_EQ(WeighAccount(Rule(0, true, false), User(0, 200)).UploadNeededK, 0) << "no division by a ratio of 0";
  // INT32_MAX less a free download of -1 wraps to INT32_MIN, and dividing that by -1 overflows
  // once more. Plain signed arithmetic is undefined in C++ at both steps.
  EXPECT_EQ(WeighAccount(Rule(-1, true, false, nullptr, -1), User(0, INT32_MAX)).UploadNeededK, INT32_MIN)
      << "wraps, never traps";
}

TEST(RatioAccount, FilesAndKMustBothHold) {
  RuleSettings files;
  files.FileRatio = 2;
  files.FreeFiles = 5;
  // 10 files down, 3 up: 5 free + 3 x 2 = 11 allowed.
  RatioAccount a = WeighAccount(Rule(3, true, false, &files), User(10, 120, 3, 10));
  EXPECT_EQ(a.FilesAllowed, 11);
  EXPECT_FALSE(a.FilesShort);
  EXPECT_EQ(a.Verdict, RatioVerdict::Raise);
  // K holds, files do not: 14 down is 3 over, two more files uploaded make it.
  a = WeighAccount(Rule(3, true, false, &files), User(10, 120, 3, 14));
  EXPECT_TRUE(a.FilesShort);
  EXPECT_EQ(a.FilesOver, 3);
  // Rounded up: 3 files over at 2 per upload is one and a half, and one upload would still leave
  // the user a file short.
  EXPECT_EQ(a.FilesNeeded, 2);
  EXPECT_EQ(a.Verdict, RatioVerdict::UploadMore);
  // Files hold, K does not.
  a = WeighAccount(Rule(3, true, false, &files), User(10, 200, 3, 10));
  EXPECT_TRUE(a.KShort);
  EXPECT_FALSE(a.FilesShort);
  EXPECT_EQ(a.Verdict, RatioVerdict::UploadMore);
  // A file ratio of 0 earns no file: only the free files, then lowered.
  files.FileRatio = 0;
  // The 9 uploads earn nothing, so 5 files are allowed and 6 were taken. No number of uploads can
  // make that good, hence 0 needed and no UploadMore, although 50 K is within the free download.
  a = WeighAccount(Rule(3, true, false, &files), User(10, 50, 9, 6));
  EXPECT_EQ(a.FilesNeeded, 0);
  EXPECT_EQ(a.Verdict, RatioVerdict::Lower);
}

TEST(RatioAccount, PostsFreeAndExempt) {
  RuleSettings posts;
  posts.PostsK = 5;
  RatioAccount a = WeighAccount(Rule(3, true, true, &posts), User(10, 150, 0, 0, 4));
  EXPECT_EQ(a.MsgCredit, 20);
  // A balance of exactly 0 still counts as kept.
  EXPECT_EQ(a.Balance, 0) << "50 too much, 30 by uploads and 20 by posts";
  EXPECT_EQ(a.Verdict, RatioVerdict::HighestOk);

  RuleSettings free;
  free.FreeK = 500;
  // The rule's own 500 replaces the general 100 that Rule passes; with 100 the user would be 300 K
  // over.
  a = WeighAccount(Rule(3, true, true, &free), User(0, 400));
  EXPECT_EQ(a.FreeDownloadK, 500);
  EXPECT_TRUE(a.WithinFreeDownload);

  RuleSettings exempt;
  exempt.ExemptFlags = 1u << 10;  // B3
  AccountCounters u = User(0, 400);
  // The same account without the flag is lowered, so the Exempt below can come only from the flag.
  EXPECT_EQ(WeighAccount(Rule(3, true, true, &exempt), u).Verdict, RatioVerdict::Lower);
  // Bit 10 of the mask lies in byte 10 / 8 = 1, at bit 10 % 8 = 2, which is 0x04.
  u.Flags[1] = 0x04;
  a = WeighAccount(Rule(3, true, true, &exempt), u);
  EXPECT_EQ(a.Verdict, RatioVerdict::Exempt);
  EXPECT_EQ(FlagName(a.ExemptFlag), "B3");
  EXPECT_EQ(ExemptText(1u | 1u << 10), "A1,B3");
}

}  // namespace
}  // namespace vek
