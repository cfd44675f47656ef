// The verdict on one user: the dossier lines, the ratio, lowering or giving
// the level back by the control file's rules, and the letter.
#include <string>

#include "console/direct_video.h"
#include "common/text_helpers.h"
#include "maint/maint_run.h"
#include "msgbase/jam_base.h"
#include "msgbase/msg_base.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace vek {
namespace {

constexpr uint8_t kYellow = 14, kBlue = 1;
constexpr std::string_view kCrLf = "\r\n";

// 32-bit arithmetic as the run has always done it: wrapping, never undefined.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

Text Over(int pos, std::string_view piece, std::string_view line) { return OverlayText(pos, piece, line); }

void RaiseOrLower(int slot, bool raise) {
  MaintState& m = Maint();
  const Text& rule_line = m.Control.Slot(slot);
  m.User.SetSecurity(LevelFromField(Words(rule_line, raise ? 2 : 1, 1)));
  m.NewLevel = m.User.Security();
  if (raise) {
    ++m.UpgradedCount;
    if (!m.SilentRun) WriteAt(72, 19, kYellow, kBlue, NumberText(m.UpgradedCount));
  } else {
    ++m.DowngradedCount;
    if (!m.SilentRun) WriteAt(72, 20, kYellow, kBlue, NumberText(m.DowngradedCount));
  }
  m.LetterIsRestore = raise;
  if (m.PostRun) PostLetter(rule_line);
  if (m.LogRun) WriteLogRecord();
}

void RatioKept(int32_t balance) {
  MaintState& m = Maint();
  UserVerdict& v = m.Verdict;
  v.BalanceText = NumberText(balance < 0 ? Wrap32(-static_cast<int64_t>(balance)) : balance);
  AddDossierLine(("Conclusion : Still " + v.BalanceText + " K available").view());
  if (!v.RuleApplies || v.AtTargetLevel) {
    AddDossierLine("Highest level allowed, Ratio okay !");
    return;
  }
  AddDossierLine("Uploaded enough, Acceslevel upgraded");
  int slot = RaiseRuleSlot(m.Control, m.User.Security(), false);
  if (slot == 0) return;
  RaiseOrLower(slot, true);
}

void RatioNotKept(int32_t balance) {
  MaintState& m = Maint();
  UserVerdict& v = m.Verdict;
  AddDossierLine(("Conclusion : Still " + v.BalanceText + " K too much").view());
  // A ratio of 0 earns nothing per K uploaded: no upload can be asked for.
  if (v.R == 0)
    m.UploadNeeded = 0;
  else if (v.R == -1)
    m.UploadNeeded = Wrap32(-static_cast<int64_t>(balance));
  else
    m.UploadNeeded = balance / v.R;
  if (!v.RuleApplies) {
    AddDossierLine("Highest level allowed, ratio not correkt");
    return;
  }
  if (v.R < 2 || v.AtTargetLevel) {
    AddDossierLine("Ratio not correct, Acceslevel lowered !");
    int slot = LowerRuleSlot(m.Control, m.User.Security());
    if (slot == 0) return;
    RaiseOrLower(slot, false);
    return;
  }
  AddDossierLine(("Has to upload at least " + NumberText(Wrap32(int64_t{m.UploadNeeded} + 1)) +
                  " K until level upgrade")
                     .view());
}

Text TwoDigits(uint16_t n) {
  Text t;
  t += static_cast<char>('0' + n / 10 % 10);
  t += static_cast<char>('0' + n % 10);
  return t;
}

}  // namespace

void EvaluateUser() {
  MaintState& m = Maint();
  UserVerdict& v = m.Verdict;
  UserRecord& u = m.User;
  v = UserVerdict{};

  // 1. The user lines.
  v.F = FreeDownloadK(m.Control);
  const int64_t down = u.DownloadsK();
  Text upload_text = NumberText(u.UploadsK());
  Text download_text = NumberText(u.DownloadsK());
  const int32_t distance = Wrap32(down - v.F > 0 ? down - v.F : v.F - down);
  v.ExcessText = NumberText(distance);
  v.BalanceText = v.ExcessText;
  const Text free_text = LeftPart(m.Control.Slot(1), 7);
  AddDossierLine(Over(23, ("Name   : " + u.Name()).view(), ("Dossier    : " + NumberText(m.RecordNumber)).view()));
  AddDossierLine(Over(23, ("Free K : " + free_text).view(), ("Level      : " + NumberText(u.Security())).view()));
  AddDossierLine(Over(23, ("Upload : " + upload_text).view(), ("Download   : " + download_text).view()));

  // 2. The ratio line.
  LevelRule rule = FindRule(m.Control, u.Security());
  v.RatioText = rule.RatioText;
  v.RuleApplies = rule.RuleApplies;
  v.AtTargetLevel = rule.AtTargetLevel;
  v.WithinFreeDownload = down <= v.F;
  const char* label = v.WithinFreeDownload ? "Available  : " : "Too much   : ";
  download_text = v.ExcessText;
  v.R = TextToInt32(v.RatioText);
  v.CreditText = NumberText(Wrap32(int64_t{u.UploadsK()} * v.R));
  Text ratio_line = Text(label) + v.ExcessText;
  ratio_line = Over(23, ("x " + v.RatioText).view(), ratio_line);
  ratio_line = Over(30, (": " + v.CreditText).view(), ratio_line);
  AddDossierLine(ratio_line);

  // 3. The verdict.
  const int32_t credit = TextToInt32(v.CreditText);
  const int32_t excess = TextToInt32(download_text);
  v.OldLevel = u.Security();
  if (u.Security() == 0) {
    AddDossierLine("user has level 0, no comment");
    return;
  }
  const int32_t balance = Wrap32(v.WithinFreeDownload ? int64_t{excess} + credit : int64_t{excess} - credit);
  v.BalanceText = NumberText(balance);
  v.BalanceCovered = balance <= 0;
  if (v.BalanceCovered || v.WithinFreeDownload)
    RatioKept(balance);
  else
    RatioNotKept(balance);
  AddDossierLine("");
}

void PostLetter(const Text& rule_line) {
  MaintState& m = Maint();
  Text board_name;
  if (m.LetterBoard >= 1 && static_cast<std::size_t>(m.LetterBoard) <= m.BoardNames.size())
    board_name = m.BoardNames[static_cast<std::size_t>(m.LetterBoard - 1)];
  AddDossierLine(("Posting msg in " + board_name).view());
  ComposeLetter(rule_line);

  MsgHeader header;
  header.SetMsgNum(static_cast<int16_t>(MsgBase().Info.HighMsg() + 1));
  header.SetWhoFrom(LeftPart(m.Config.SysopName(), 35));
  header.SetWhoTo(LeftPart(m.User.Name(), 35));
  header.SetSubject("Your ratio");
  platform::TimeOfDay now = platform::GetClock().Now();
  platform::CalendarDate today = platform::GetClock().Today();
  header.SetPostTime((TwoDigits(now.hour) + ":" + TwoDigits(now.minute)).view());
  header.SetPostDate((TwoDigits(today.month) + "-" + TwoDigits(today.day) + "-" +
                      TwoDigits(static_cast<uint16_t>(today.year % 100)))
                         .view());
  header.SetBoard(static_cast<uint8_t>(m.LetterBoard));
  header.SetMsgAttr(MsgHeader::kAttrLocal | MsgHeader::kAttrPrivate);
  header.SetNetAttr(0);
  if (m.LetterAreaIsJam) {
    // The same letter, as a JAM area keeps it.
    JamLetter letter;
    letter.From = header.WhoFrom();
    letter.To = header.WhoTo();
    letter.Subject = header.Subject();
    letter.Private = (header.MsgAttr() & MsgHeader::kAttrPrivate) != 0;
    letter.DateWritten = JamLocalSeconds(today, now);
    if (PostJamMessage(letter, m.Letter) != 0) FatalError("Cannot write message");
    return;
  }
  if (PostMessage(header, m.Letter) != 0) FatalError("Cannot write message");
}

void ComposeLetter(const Text& rule_line) {
  MaintState& m = Maint();
  const Text first_name = Words(m.User.Name(), 1, 1);
  MsgTextFree(m.Letter);
  std::vector<Text> lines;
  int count = 0;
  if (m.LetterFilesOk) {
    Text field4 = Words(rule_line, 4, 1);
    // A rule without letter names uses the default pair, whatever rule came
    // before it in the pass.
    if (!field4.empty()) {
      m.UpLetterFile = field4 + ".up";
      m.DownLetterFile = field4 + ".dow";
    } else {
      m.UpLetterFile = "VEK_PRG.UP";
      m.DownLetterFile = "VEK_PRG.DOW";
    }
    CheckLetterFiles();
    const Text& name = m.LetterIsRestore ? m.UpLetterFile : m.DownLetterFile;
    const std::vector<std::string>* file_lines = LetterTemplate(name);
    if (!file_lines) FatalError((name + " not found !").view());
    // Only 40 lines have room; the rest of a longer template is dropped.
    for (const std::string& line : *file_lines) {
      if (count == kLetterLinesMax) break;
      lines.emplace_back(line);
      ++count;
    }
    ExpandLetterCodes(lines, count);
  } else {
    lines.push_back(" Dear " + first_name + ",");
    if (!m.LetterIsRestore) {
      for (const char* l : {" After enormous calculations we came to the conclusion that you",
                            " downloaded more than you are allowed. We have lowered your level",
                            " so that we prevent you of becoming too selfish.",
                            " After you have uploaded enough, we will examine your case again,",
                            " and give you your old level back. The Ratio Door can tell you how",
                            " much you have to upload..."})
        lines.emplace_back(l);
    } else {
      for (const char* l : {"", " As promised, we examined your case again and we came to the",
                            " conclusion that your ratio is now okay again. We have given",
                            " you your old level back.",
                            " Please be carefull next time, and keep in mind that your ratio",
                            " allways must be Okay if you want to continue downloading..."})
        lines.emplace_back(l);
    }
    count = 7;
  }
  for (int i = 0; i < count; ++i) MsgTextAppend(m.Letter, (lines[static_cast<std::size_t>(i)] + kCrLf).view());
  MsgTextAppend(m.Letter, kCrLf);
  MsgTextAppend(m.Letter, "--- VEK v2.51\r\n");
  MsgTextAppend(m.Letter, kCrLf);
}

namespace {

Text CodeReplacement(char code) {
  MaintState& m = Maint();
  const UserRecord& u = m.User;
  const UserVerdict& v = m.Verdict;
  switch (code) {
    case 'A': return u.Name();
    case 'B': return Words(u.Name(), 1, 1);
    case 'C': return Words(u.Name(), 2, WordCount(u.Name()) - 1);
    case 'D': return u.Location();
    case 'E': return u.LastTime();
    case 'F': return u.LastDate();
    case 'G': return NumberText(u.TimesCalled());
    case 'H': return NumberText(u.Uploads());
    case 'I': return NumberText(u.UploadsK());
    case 'J': return NumberText(u.Downloads());
    case 'K': return NumberText(u.DownloadsK());
    case 'L': return v.BalanceText;
    case 'M': return LeftPart(m.Control.Slot(1), 7);
    case 'N': return v.ExcessText;
    case 'O': return v.RatioText;
    case 'P': return v.CreditText;
    case 'Q': return NumberText(m.UploadNeeded);
    case 'R': return NumberText(v.OldLevel);
    case 'S': return NumberText(m.NewLevel);
    default: return Text();
  }
}

// Each pass over a line replaces one code; a name or a place that itself
// holds a code would bring it back for ever, so a line gets at most this
// many replacements (far more than a 255-character line can hold codes).
constexpr int kMostReplacementsPerLine = 256;

}  // namespace

void ExpandLetterCodes(std::vector<Text>& lines, int count) {
  for (int i = 0; i < count && static_cast<std::size_t>(i) < lines.size(); ++i) {
    Text& line = lines[static_cast<std::size_t>(i)];
    for (int n = 0; n < kMostReplacementsPerLine; ++n) {
      std::string_view view = line.view();
      std::size_t at = view.find('@');
      if (at == std::string_view::npos) break;
      Text result(view.substr(0, at));
      std::size_t after = at + 1;
      if (after < view.size()) {
        result += CodeReplacement(UpperCase(view.substr(after, 1))[0]).view();
        ++after;
      }
      result += view.substr(after);
      line = result;
    }
  }
}

}  // namespace vek
