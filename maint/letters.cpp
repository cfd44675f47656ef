// The run's letters: their templates, read once and found beside the
// control file, the letter composed from a template or the built-in text
// with its @ codes, and its post into the letter base.
#include "maint/letters.h"

#include <optional>
#include <string>

#include "common/system_version.h"
#include "common/text_helpers.h"
#include "maint/board_check.h"
#include "maint/fatal_end.h"
#include "maint/letter_journal.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "maint/run_window.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "rules/control_file.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr std::string_view kCrLf = "\r\n";
// Every letter ends with it, whichever text it has.
constexpr std::string_view kTearLine = "--- VEK v" VEK_SYSTEM_VERSION "\r\n";

}  // namespace

const std::vector<std::string>* LetterTemplate(const Text& name) {
  auto& cache = Maint().Templates;
  auto it = cache.find(name.str());
  if (it == cache.end()) {
    const std::optional<Text> found = FindLetterFile(name);
    it = cache.emplace(name.str(), found ? platform::ReadTextLines(found->view(), om::kRead) : std::nullopt).first;
  }
  return it->second ? &*it->second : nullptr;
}

namespace {

// A template found, or said missing the first time its name comes up.
bool TemplateFound(const Text& name) {
  const bool asked_before = Maint().Templates.count(name.str()) != 0;
  const bool found = LetterTemplate(name) != nullptr;
  if (!found && !asked_before) OperatorText("Cannot find " + name.str() + "!\n");
  return found;
}

}  // namespace

bool LetterPairComplete() {
  MaintState& m = Maint();
  const bool up = TemplateFound(m.UpLetterFile);
  const bool down = TemplateFound(m.DownLetterFile);
  return up && down;
}

void CheckLetterFiles() {
  // Both or neither: with one missing, the built-in letters stand in for
  // both kinds rather than the run failing at the first letter of that kind.
  Maint().LetterFilesOk = LetterPairComplete();
}

void PostLetter(const Text& rule_line) {
  MaintState& m = Maint();
  Text board_name;
  if (m.LetterBoard >= 1 && static_cast<std::size_t>(m.LetterBoard) <= m.BoardNames.size())
    board_name = m.BoardNames[static_cast<std::size_t>(m.LetterBoard - 1)];
  AddDossierLine(("Posting msg in " + board_name).view());
  ComposeLetter(rule_line);
  if (m.DryRun) return;

  LetterHead head;
  head.From = LeftPart(m.Config.SysopName(), 35);
  head.To = LeftPart(m.User.Name(), 35);
  head.Subject = "Your ratio";
  head.Private = true;
  head.Time = platform::GetClock().Now();
  head.Date = platform::GetClock().Today();
  const MsgResult error = m.Letters->Post(head, m.Letter);
  if (!error.Ok()) {
    JournalLetterRefused();
    FatalError("Cannot write message", error.words);
  }
}

namespace {

// A template's lines with their codes expanded, into `lines`: only 40 have
// room; the rest of a longer template is dropped. How many were taken.
int TemplateLines(const std::vector<std::string>& file, std::vector<Text>& lines) {
  int count = 0;
  for (const std::string& line : file) {
    if (count == kLetterLinesMax) break;
    lines.emplace_back(line);
    ++count;
  }
  ExpandLetterCodes(lines, count);
  return count;
}

// The first `count` of `lines` as the letter's text, each with its line
// end, then the blank line and the tear line every letter ends with.
void AppendLetterText(MsgText& letter, const std::vector<Text>& lines, int count) {
  for (int i = 0; i < count; ++i) MsgTextAppend(letter, (lines[static_cast<std::size_t>(i)] + kCrLf).view());
  MsgTextAppend(letter, kCrLf);
  MsgTextAppend(letter, kTearLine);
  MsgTextAppend(letter, kCrLf);
}

}  // namespace

void ComposeLetter(const Text& rule_line) {
  MaintState& m = Maint();
  const Text first_name = Words(m.User.Name(), 1, 1);
  MsgTextFree(m.Letter);
  std::vector<Text> lines;
  int count = 0;
  // The pair of this letter's own rule: its field 4, or the default pair
  // for a rule without one, whatever rule came before it in the pass.
  const Text field4(LetterNameOf(rule_line.view()));
  if (m.LetterIsWarning) {
    // The rule's own warning, else the board's, else the built-in one.
    const std::vector<std::string>* file = nullptr;
    if (!field4.empty()) file = LetterTemplate(field4 + ".wrn");
    if (!file) file = LetterTemplate(Text("VEK_PRG.WRN"));
    if (file) {
      count = TemplateLines(*file, lines);
    } else {
      lines.push_back(" Dear " + first_name + ",");
      for (const char* l : {" Your ratio is no longer okay: you downloaded more than your uploads",
                            " allow. This is a warning: if your ratio is still not okay on"})
        lines.emplace_back(l);
      lines.push_back(" " + m.Verdict.GraceDate + ", your level will be lowered. Upload enough before");
      for (const char* l : {" then and nothing changes. The Ratio Door can tell you how much you",
                            " have to upload..."})
        lines.emplace_back(l);
      count = static_cast<int>(lines.size());
    }
    AppendLetterText(m.Letter, lines, count);
    return;
  }
  if (!field4.empty()) {
    m.UpLetterFile = field4 + ".up";
    m.DownLetterFile = field4 + ".dow";
  } else {
    m.UpLetterFile = "VEK_PRG.UP";
    m.DownLetterFile = "VEK_PRG.DOW";
  }
  // A complete pair gives the letter; an incomplete one gives the built-in
  // text for this letter only, never for the letters of other rules.
  if (LetterPairComplete()) {
    const Text& name = m.LetterIsRestore ? m.UpLetterFile : m.DownLetterFile;
    count = TemplateLines(*LetterTemplate(name), lines);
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
      // "carefull" and "allways": the letter's own spelling, kept as users read it.
      for (const char* l : {"", " As promised, we examined your case again and we came to the",
                            " conclusion that your ratio is now okay again. We have given",
                            " you your old level back.",
                            " Please be carefull next time, and keep in mind that your ratio",
                            " allways must be Okay if you want to continue downloading..."})
        lines.emplace_back(l);
    }
    count = 7;
  }
  AppendLetterText(m.Letter, lines, count);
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
    case 'M': return v.FreeText;
    case 'N': return v.ExcessText;
    case 'O': return v.RatioText;
    case 'P': return v.CreditText;
    case 'Q': return NumberText(m.UploadNeeded);
    case 'R': return NumberText(v.OldLevel);
    case 'S': return NumberText(m.NewLevel);
    case 'T': return NumberText(v.Account.FilesNeeded);
    case 'U': return NumberText(v.Account.FilesAllowed);
    case 'V': return NumberText(v.Account.MsgCredit);
    case 'W': return NumberText(v.Account.FreeFiles);
    case 'X': return v.GraceDate;
    case 'Y': return NumberText(v.Account.GraceDays);
    // The K whose upload gives the level back at the next run: the least
    // that keeps the ratio (@Q is the balance over the ratio, cut short).
    case 'Z': return NumberText(v.Account.UploadToKeepK);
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
