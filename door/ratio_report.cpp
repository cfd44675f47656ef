// The ratio report and the level upgrade.
#include "door/ratio_report.h"

#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"

namespace vek {
namespace {

// Signed 32-bit arithmetic that wraps, as the board's figures always have.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t Abs(int32_t a) { return a < 0 ? Sub(0, a) : a; }

const char kLabelStillAvailable[] = "          Still available ....................... : ";
const char kRule[] = "                                                    ";  // 52 blanks

struct Line {
  const DoorColours& c;
  Text text;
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

struct Verdict {
  int32_t P = 0, B = 0;
  bool Short = false;
};

Verdict Work(const ReportFigures& f, int32_t ratio) {
  Verdict v;
  v.P = Mul(f.U, ratio);
  v.B = f.WithinFreeDownload ? Add(f.X, v.P) : Sub(f.X, v.P);
  v.Short = !f.WithinFreeDownload && v.B > 0;
  return v;
}

}  // namespace

ReportFigures WorkOutFigures(const ControlFile& ctl, int32_t uploads_k, int32_t downloads_k) {
  ReportFigures f;
  f.U = uploads_k;
  f.D = downloads_k;
  f.F = FreeDownloadK(ctl);
  const int32_t diff = Sub(f.D, f.F);
  f.X = diff > 0 ? diff : Sub(f.F, f.D);
  f.WithinFreeDownload = f.D <= f.F;
  return f;
}

Text JustifyByValue(int32_t value) {
  int blanks = value < 10 ? 4 : value < 100 ? 3 : value < 1000 ? 2 : value < 10000 ? 1 : 0;
  return RepeatChar(' ', blanks);
}

Text JustifyByLength(std::string_view text) {
  const std::size_t n = text.size();
  int blanks = n < 2 ? 4 : n < 3 ? 3 : n < 4 ? 2 : n < 5 ? 1 : 0;
  return RepeatChar(' ', blanks);
}

void ShowReport(const ControlFile& ctl, const DoorColours& c, const ReportFigures& f) {
  Line first{c, c.TextColour};
  first.Add("      Free download: ").Value(LeftPart(ctl.Slot(1), 7).view()).Add(" K                        ");
  // The rule is looked up between the two halves of the first line.
  const LevelRule rule = FindRule(ctl, DoorExitInfo().User().Security());
  // "Effected" is the door's own word, kept as callers see it.
  first.Add(rule.RuleApplies ? "Effected ratio:  1:" : "Default ratio:  1:").Add(c.ValueColour).Add(rule.RatioText.view());
  first.End();
  Line{c, c.TextColour}.End();

  const Text free5 = LeftPart(ctl.Slot(1), 5);
  Line{c, {}}
      .Add("          Free download ......................... : ")
      .Value((JustifyByLength(free5) + free5).view())
      .Add(" K")
      .End();
  Line{c, {}}
      .Add("          Amount downloaded ..................... : ")
      .Value((JustifyByValue(f.D) + NumberText(f.D)).view())
      .Add(" K")
      .End();
  Line{c, {}}.Add(kRule).Add("-----").End();
  Line{c, {}}
      .Add(f.D > f.F ? "          Too much .............................. : " : kLabelStillAvailable)
      .Value((JustifyByValue(f.X) + NumberText(f.X)).view())
      .Add(" K")
      .End();
  const Verdict v = Work(f, rule.Ratio);
  const Text& ratio = rule.RatioText;
  const Text p_text = NumberText(v.P);
  Line seventh{c, {}};
  seventh.Add("          Amount Uploaded :").Value((JustifyByValue(f.U) + NumberText(f.U)).view()).Add(" K");
  seventh.Add("  x ").Value(ratio.view());
  if (ratio.size() < 2) seventh.Add(" ");
  seventh.Add(ratio.size() > 2 ? " ....... : " : " ........ : ");
  seventh.Value((JustifyByLength(p_text) + p_text).view()).Add(" K").End();
  Line{c, {}}.Add(kRule).Add("-----").End();
}

void GiveVerdict(const ControlFile& ctl, const DoorColours& c, const ReportFigures& f) {
  ExitInfo& info = DoorExitInfo();
  const uint16_t level = info.User().Security();
  const LevelRule rule = FindRule(ctl, level);
  const Verdict v = Work(f, rule.Ratio);
  if (!v.Short) {
    const int32_t a = Abs(v.B);
    Line{c, {}}.Add(kLabelStillAvailable).Value((JustifyByValue(a) + NumberText(a)).view()).Add(" K").End();
  } else {
    Line{c, {}}
        .Add("          Still too much ........................ : ")
        .Value((JustifyByValue(v.B) + NumberText(v.B)).view())
        .Add(" K")
        .End();
  }
  Line{c, {}}.Add(kRule).Add("=====").End();
  WriteBothLn("");

  const bool highest = !rule.RuleApplies || rule.AtTargetLevel;
  if (!v.Short) {
    if (highest) {
      WriteBothLn("You have the highest level allowed, and your ratio is okay !");
      WriteBothLn("");
      return;
    }
    // "Allright": the door's own spelling, kept as callers see it.
    WriteBothLn("Allright, you uploaded enough, now I have to upgrade your level");
    WriteBoth("Level upgraded");
    for (int i = 0; i < 5; ++i) {
      LineDelay(400);
      WriteBoth(".");
    }
    WriteBoth("   ");
    const int slot = RaiseRuleSlot(ctl, level, /*take_last=*/true);
    if (slot != 0) info.User().SetSecurity(LevelFromField(Words(ctl.Slot(slot), 2, 1).view()));
    // The sysop's status line shows the level the caller now has, not the
    // one the call began with.
    ShowSecurityField();
    return;
  }
  if (!rule.RuleApplies) {
    WriteBothLn("You have the highest level allowed, but your ratio isn't okay!");
    WriteBoth("Please take care...    ");
    return;
  }
  if (rule.AtTargetLevel || rule.Ratio < 2) {
    // "acceslevel": the door's own spelling, kept as callers see it.
    WriteBothLn("Your ratio isn't correct, your acceslevel will be lowered tomorrow !");
    return;
  }
  const int32_t n = Add(v.B / rule.Ratio, 1);
  Line{c, {}}
      .Add("You have to upload at least ")
      .Value(NumberText(n).view())
      .Add(" K until your level can be upgraded !...")
      .End();
}

void AskForEnter() {
  WriteBoth("Press [Enter] to continue:");
  for (;;) {
    const uint8_t key = GetKey();
    if (key == 13) return;
    if (key == 0) DispatchSysopKey();
  }
}

}  // namespace vek
