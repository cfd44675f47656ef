// The ratio report and the level upgrade.
#include "door/ratio_report.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/grace_file.h"
#include "common/text_helpers.h"
#include "door/caller_grace.h"
#include "kestrom/door_log.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"
#include "platform/clock.h"

namespace vek {
namespace {

// Lays out a caller's download account as coloured lines and tells them the verdict, raising their
// level on the spot when it is earned. WorkOutAccount comes first: it finds the rule for the level
// and weighs the counters, and the two display steps print from its result. ShowReport writes the
// account down to a dashed line and GiveVerdict goes on beneath it with the balance, so they
// belong in that order. Both also read the user in DoorExitInfo(), which must be the one that was
// weighed. A raise changes that record in memory only; SaveExitInfo takes it to disk.
const char kLabelStillAvailable[] = "          Still available ....................... : ";
const char kRule[] = "                                                    ";  // 52 blanks

// One output line under construction: nothing is written before End or NoEnd. The colours are held
// by reference and must outlive the line. The second initialiser is the text it starts with, a
// colour string or nothing.
struct Line {
  const DoorColours& c;
  Text text;
  // Returns the line itself, so a temporary can be built and written in one expression. TimesThen
  // takes a plain reference, so a line passed to it needs a name.
  Line& Add(std::string_view t) {
    text += t;
    return *this;
  }
  // A figure: ValueColour, the figure, TextColour.
  Line& Value(std::string_view figure) {
    text += c.ValueColour;
    text += figure;
    text += c.TextColour;
    return *this;
  }
  void End() { WriteBothLn(text.view()); }
  void NoEnd() { WriteBoth(text.view()); }
};

// The figures of line 7 and of the messages line: "x", the ratio or
// credit text, and the filler that keeps the colon in place.
Line& TimesThen(Line& line, std::string_view factor) {
  // The filler shrinks as the factor grows: "2" gives 1 + 1 + 12 characters, "10" gives 2 + 12 and
  // "100" gives 3 + 11, 14 each time. A factor of four or more characters pushes the colon to the
  // right.
  line.Add("  x ").Value(factor);
  if (factor.size() < 2) line.Add(" ");
  return line.Add(factor.size() > 2 ? " ....... : " : " ........ : ");
}

}  // namespace

ReportFigures WorkOutFigures(const ControlFile& ctl, int32_t uploads_k, int32_t downloads_k) {
  AccountCounters user;
  user.UploadsK = uploads_k;
  user.DownloadsK = downloads_k;
  const RatioAccount a = WeighAccount({.FreeK = FreeDownloadK(ctl)}, user);
  ReportFigures f;
  f.UploadsK = uploads_k;
  f.DownloadsK = downloads_k;
  f.FreeDownloadK = a.FreeDownloadK;
  f.DistanceK = a.DistanceK;
  f.WithinFreeDownload = a.WithinFreeDownload;
  return f;
}

// 42 gets three blanks and 1234 one, which makes five columns; from 10000 up there are none. A
// negative value counts as below 10 and gets four blanks, whatever its length.
Text JustifyByValue(int32_t value) {
  int blanks = value < 10 ? 4 : value < 100 ? 3 : value < 1000 ? 2 : value < 10000 ? 1 : 0;
  return RepeatChar(' ', blanks);
}

// For figures held as text, which need not be plain numbers. The sign counts here: "-12" gets two
// blanks and still fills five columns. An empty text gets four.
Text JustifyByLength(std::string_view text) {
  const std::size_t n = text.size();
  int blanks = n < 2 ? 4 : n < 3 ? 3 : n < 4 ? 2 : n < 5 ? 1 : 0;
  return RepeatChar(' ', blanks);
}

void ShowReport(const DoorColours& c, const DoorAccount& d) {
  const RatioAccount& a = d.Account;
  const int32_t downloads = DoorExitInfo().User().DownloadsK();
  const int32_t uploads = DoorExitInfo().User().UploadsK();
  Line first{c, c.TextColour};
  first.Add("      Free download: ").Value(d.FreeText.view()).Add(" K                        ");
  // "Effected" is the door's own word, kept as callers see it.
  first.Add(d.Rule.RuleApplies ? "Effected ratio:  1:" : "Default ratio:  1:").Add(c.ValueColour).Add(d.Rule.RatioText.view());
  first.End();
  Line{c, c.TextColour}.End();

  const Text free5 = LeftPart(d.FreeText, 5);
  Line{c, {}}
      .Add("          Free download ......................... : ")
      .Value((JustifyByLength(free5) + free5).view())
      .Add(" K")
      .End();
  Line{c, {}}
      .Add("          Amount downloaded ..................... : ")
      .Value((JustifyByValue(downloads) + NumberText(downloads)).view())
      .Add(" K")
      .End();
  Line{c, {}}.Add(kRule).Add("-----").End();
  Line{c, {}}
      .Add(downloads > a.FreeDownloadK ? "          Too much .............................. : " : kLabelStillAvailable)
      .Value((JustifyByValue(a.DistanceK) + NumberText(a.DistanceK)).view())
      .Add(" K")
      .End();
  const Text p_text = NumberText(a.Credit);
  Line seventh{c, {}};
  seventh.Add("          Amount Uploaded :").Value((JustifyByValue(uploads) + NumberText(uploads)).view()).Add(" K");
  TimesThen(seventh, d.Rule.RatioText.view()).Value((JustifyByLength(p_text) + p_text).view()).Add(" K").End();
  // posts=: the messages' credit adds to the uploads' above the line.
  if (d.Settings && d.Settings->PostsK) {
    const int32_t posted = DoorExitInfo().User().MsgsPosted();
    const Text credit = NumberText(a.MsgCredit);
    Line posts{c, {}};
    posts.Add("          Messages posted :").Value((JustifyByValue(posted) + NumberText(posted)).view()).Add("  ");
    TimesThen(posts, NumberText(*d.Settings->PostsK).view()).Value((JustifyByLength(credit) + credit).view()).Add(" K").End();
  }
  Line{c, {}}.Add(kRule).Add("-----").End();
}

namespace {

// The settings in force for this caller, each on a line of its own under
// the account: the file account, an exempt flag the caller holds, the days
// of grace (for a caller in grace, the days left and the day).
void ShowSettingLines(const DoorColours& c, const DoorAccount& d) {
  const RatioAccount& a = d.Account;
  if (a.FilesInForce) {
    const int32_t files = DoorExitInfo().User().Downloads();
    Line{c, {}}
        .Add("          Files downloaded ...................... : ")
        .Value((JustifyByValue(files) + NumberText(files)).view())
        .Add(" of ")
        .Value(NumberText(a.FilesAllowed).view())
        .Add(" allowed")
        .End();
  }
  if (a.ExemptFlag >= 0) {
    const Text flag(FlagName(a.ExemptFlag));
    Line{c, {}}.Add("          Exempt from lowering by flag .......... : ").Value((JustifyByLength(flag) + flag).view()).End();
  }
  if (a.GraceDays > 0 && a.Verdict == RatioVerdict::Lower) {
    // A caller the run warned already: the days that are left and the night
    // that lowers, as the run's log says it. Never before today: a grace
    // that ran out lowers at the next run.
    if (const std::optional<int32_t> warned = CallerWarnedDay(DoorConfig(), DoorExitInfo())) {
      const int32_t today = DayNumber(platform::GetClock().Today());
      const int32_t lowering = std::max(*warned + a.GraceDays, today);
      const int32_t left = lowering - today;
      Line{c, {}}
          .Add("          Days of grace left .................... : ")
          .Value((JustifyByValue(left) + NumberText(left)).view())
          .Add(" (lowered on ")
          .Value(BoardDate(lowering).view())
          .Add(")")
          .End();
      return;
    }
  }
  if (a.GraceDays > 0) {
    Line{c, {}}
        .Add("          Days of grace before lowering ......... : ")
        .Value((JustifyByValue(a.GraceDays) + NumberText(a.GraceDays)).view())
        .End();
  }
}

}  // namespace

void GiveVerdict(const ControlFile& ctl, const DoorColours& c, const DoorAccount& d) {
  ExitInfo& info = DoorExitInfo();
  const uint16_t level = info.User().Security();
  const RatioAccount& a = d.Account;
  if (!a.KShort) {
    const int32_t abs_b = a.Balance < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a.Balance)) : a.Balance;
    Line{c, {}}.Add(kLabelStillAvailable).Value((JustifyByValue(abs_b) + NumberText(abs_b)).view()).Add(" K").End();
  } else {
    Line{c, {}}
        .Add("          Still too much ........................ : ")
        .Value((JustifyByValue(a.Balance) + NumberText(a.Balance)).view())
        .Add(" K")
        .End();
  }
  Line{c, {}}.Add(kRule).Add("=====").End();
  ShowSettingLines(c, d);
  WriteBothLn("");

  switch (a.Verdict) {
    case RatioVerdict::HighestOk:
      WriteBothLn("You have the highest level allowed, and your ratio is okay !");
      WriteBothLn("");
      return;
    case RatioVerdict::Raise: {
      // "Allright": the door's own spelling, kept as callers see it.
      // From the moment the door says so the level is the caller's: every
      // end of the call after these words (a hang-up during the dots among
      // them) writes it back.
      const int slot = RaiseRuleSlot(ctl, level, /*take_last=*/true);
      if (slot != 0) {
        const uint16_t raised = RaiseTarget(ctl, slot);
        info.User().SetSecurity(raised);
        LogDoorEvent("Level raised from " + std::to_string(level) + " to " + std::to_string(raised));
      }
      // The sysop's status line shows the level the caller now has, not the
      // one the call began with.
      ShowSecurityField();
      WriteBothLn("Allright, you uploaded enough, now I have to upgrade your level");
      WriteBoth("Level upgraded");
      for (int i = 0; i < 5; ++i) {
        LineDelay(platform::PauseForTheEyeMs(400));
        WriteBoth(".");
      }
      WriteBoth("   ");
      return;
    }
    case RatioVerdict::HighestNotOk:
      WriteBothLn("You have the highest level allowed, but your ratio isn't okay!");
      WriteBoth("Please take care...    ");
      return;
    case RatioVerdict::Lower:
      if (a.GraceDays > 0) {
        Line{c, {}}
            .Add("Your ratio isn't correct: upload enough within ")
            .Value(NumberText(a.GraceDays).view())
            .Add(" days of the warning letter !")
            .End();
        return;
      }
      // "acceslevel": the door's own spelling, kept as callers see it.
      WriteBothLn("Your ratio isn't correct, your acceslevel will be lowered tomorrow !");
      return;
    case RatioVerdict::Exempt:
      Line{c, {}}.Add("Your ratio isn't correct, but your flag ").Value(FlagName(a.ExemptFlag)).Add(" keeps your acceslevel !").End();
      return;
    case RatioVerdict::UploadMore:
      break;
  }
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(a.UploadNeededK) + 1u);
  Line more{c, {}};
  more.Add("You have to upload at least ");
  if (a.KShort) more.Value(NumberText(n).view()).Add(" K");
  if (a.KShort && a.FilesShort) more.Add(" and ");
  if (a.FilesShort) more.Value(NumberText(a.FilesNeeded).view()).Add(a.FilesNeeded == 1 ? " file" : " files");
  more.Add(a.FilesShort ? " until your level is upgraded !" : " until your level can be upgraded !...").End();
}

// There is no time limit here: the loop itself ends on key 13 alone. A 0 from GetKey goes to
// DispatchSysopKey and the wait resumes; other keys are dropped without an echo.
void AskForEnter() {
  WriteBoth("Press [Enter] to continue:");
  for (;;) {
    const uint8_t key = GetKey();
    if (key == 13) return;
    if (key == 0) DispatchSysopKey();
  }
}

}  // namespace vek
