// vek_prg --check: CONFIG.RA, USERS.BBS, VEK.CTL and its letters,
// MESSAGES.RA and the message bases, each opened for reading only and
// looked at as the run looks at it.
#include "maint/board_check.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/board_files.h"
#include "board/message_areas.h"
#include "common/check_report.h"
#include "common/text_helpers.h"
#include "maint/fatal_end.h"
#include "maint/grace.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "maint/start_warnings.h"
#include "maint/letter_base.h"
#include "platform/charset.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// The pair a rule's letters come from: its letter name's, or the default.
struct LetterPair {
  // own stays false for the default pair. LetterWarnings passes over such a pair, and
  // ShowControlFile calls it "default letters".
  Text up, down;
  bool own = false;
};

// A rule with the letter name "NEW" gets NEW.up and NEW.dow, while an empty name falls back to the
// pair RunMaintenance starts with. The files are not looked for here.
LetterPair PairOf(const ControlFile& ctl, int slot) {
  const Text name(LetterNameOf(ctl.Slot(slot).view()));
  if (name.empty()) return {Text("VEK_PRG.UP"), Text("VEK_PRG.DOW"), false};
  return {name + ".up", name + ".dow", true};
}

// The pair and the files its letters are read from, or what is missing.
std::string PairText(const LetterPair& pair) {
  const std::optional<Text> up = FindLetterFile(pair.up), down = FindLetterFile(pair.down);
  std::string text = pair.up.str() + " and " + pair.down.str();
  if (up && down)
    return text + " (" + platform::ShownHostPath(up->view()) + ", " + platform::ShownHostPath(down->view()) + ")";
  if (!up && !down) return text + " (both missing)";
  return text + " (" + (up ? pair.down : pair.up).str() + " missing)";
}

// A name as the board gives it, and where this machine finds it when that
// is not the same.
std::string NameAndPath(const Text& name) {
  const std::string host = platform::ShownHostPath(name.view());
  return host == name.str() ? host : name.str() + " = " + host;
}

// The board's files a run opens, named as it names them.
struct Board {
  // msg_base_path has been through DirectoryWithSeparator, so a file name can be appended to it
  // directly.
  SystemConfig config;
  Text system_dir, msg_base_path;
};

// The error when CONFIG.RA cannot be read: the check cannot go on.
std::optional<BoardFileError> ShowBoard(CheckReport& out, Board& board) {
  if (std::optional<BoardFileError> error = LoadSystemConfig(board.config, board.system_dir)) return error;
  board.msg_base_path = DirectoryWithSeparator(board.config.MessageBaseDir());
  char version[8];
  std::snprintf(version, sizeof version, "%04Xh", static_cast<unsigned>(board.config.VersionID()));
  out.Found("Board", board.config.SystemName().str() + ", RemoteAccess " +
                         std::string(LayoutName(board.config.Layout())) + " layout (CONFIG.RA version " + version +
                         ")");
  out.Found("CONFIG.RA",
            platform::ShownHostPath(platform::FileExists("CONFIG.RA") ? "CONFIG.RA"
                                                                      : (board.system_dir + "CONFIG.RA").view()));
  out.Found("System dir", NameAndPath(board.system_dir));
  out.Found("Message base", NameAndPath(board.msg_base_path));
  out.Found("Sysop", board.config.SysopName().str() + " (the letters' sender)");
  return std::nullopt;
}

// The error when USERS.BBS is of the other layout: the check cannot go on.
std::optional<BoardFileError> ShowUsers(CheckReport& out, const Board& board) {
  Text name("users.bbs");
  auto users = platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone);
  if (!users) {
    name = board.msg_base_path + "users.bbs";
    users = platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone);
  }
  if (!users) {
    out.Stop(("Error: " + board.msg_base_path + "Users.bbs not found !").str() + "\n" + UsersFileNextStep());
    return std::nullopt;
  }
  Maint().UsersName = name;  // VEK_PRG.GRC stands beside it
  const auto size = users->Size();
  if (!size) {
    out.Stop("I/O error 100 reading USERS.BBS");
    return std::nullopt;
  }
  if (std::optional<BoardFileError> error = CheckUsersFileSize(name.view(), *size, board.config)) return error;
  const std::size_t record = UserRecordSize(board.config.Layout());
  out.Found("Users", Plural(*size / record, "user", "users") + " in " + platform::ShownHostPath(name.view()) + " (" +
                         std::to_string(record) + "-byte records)");
  if (const uint64_t tail = *size % record; tail != 0)
    out.Warn("USERS.BBS ends in " + std::to_string(tail) + " bytes that are no whole record: a run ignores them");
  return std::nullopt;
}

void ShowControlFile(CheckReport& out, const std::optional<ControlFiles>& files) {
  if (!files) {
    out.Stop("Error: vek.ctl not found !\n" + ControlFileNextStep());
    return;
  }
  const ControlFile& ctl = files->run;
  SetControlPlace(files->place);
  out.Found("VEK.CTL", platform::ShownHostPath(files->place.view()));
  out.Found("Free download", std::to_string(FreeDownloadK(ctl)) + " K");
  out.Found("Default ratio",
            "1:" + ShownText(ctl.Slot(2).view()) + (ReadNumberText(ctl.Slot(2).view()) ? "" : " (read as 0)"));
  out.Found("Letters", PairText({Text("VEK_PRG.UP"), Text("VEK_PRG.DOW"), false}) +
                           ", for rules without a letter name; built-in letters stand in for a pair"
                           " that is not whole");
  int rules = 0;
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot) rules += SlotHoldsRule(ctl, slot) ? 1 : 0;
  out.Found("Rules", rules == 0 ? std::string("none: every caller is measured by the default ratio")
                                : std::to_string(rules) + ", as vek_prg applies them:");
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot) {
    if (!SlotHoldsRule(ctl, slot)) continue;
    const LetterPair pair = PairOf(ctl, slot);
    std::string line = "line " + std::to_string(ctl.file_line[static_cast<std::size_t>(slot - 1)]) + ": " +
                       RuleSummary(ctl, slot) + ", " +
                       (pair.own ? "letters " + PairText(pair) : std::string("default letters"));
    if (ctl.Settings(slot).GraceDays) {
      const Text name(LetterNameOf(ctl.Slot(slot).view()));
      std::optional<Text> warning;
      if (!name.empty()) warning = FindLetterFile(name + ".wrn");
      if (!warning) warning = FindLetterFile(Text("VEK_PRG.WRN"));
      line += ", warning letter " + (warning ? platform::ShownHostPath(warning->view()) : std::string("built in"));
    }
    out.Item(line);
  }
  std::vector<ControlWarning> warnings = ControlFileWarnings(files->run, files->door);
  for (ControlWarning& w : LetterWarnings(ctl)) warnings.push_back(std::move(w));
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const ControlWarning& a, const ControlWarning& b) { return a.line < b.line; });
  for (ControlWarning& w : warnings) out.Warn(std::move(w.text));
}

// The error when MESSAGES.RA is of the other layout: the check cannot go on.
std::optional<BoardFileError> ShowMessageAreas(CheckReport& out, const Board& board) {
  const std::vector<Text> places = MessageAreaPlaces();
  std::optional<Text> found;
  for (const Text& place : places)
    if (!found && platform::FileExists(place.view())) found = place;
  auto areas = ReadMessageAreas(places, board.config.VersionID());
  if (!areas || !found) {
    out.Found("MESSAGES.RA", "not found");
    out.Warn("MESSAGES.RA is not found in the current directory nor in " + board.system_dir.str() +
             ": a run with /M stops with \"Error: " + board.system_dir.str() + "messages.ra not found\"");
    return std::nullopt;
  }
  if (std::optional<BoardFileError> error = CheckMessageAreasLayout()) return error;
  const std::vector<const MessageArea*> named = NamedBoards(*areas);
  out.Found("MESSAGES.RA", platform::ShownHostPath(found->view()) + ", " +
                               Plural(static_cast<int>(named.size()), "board", "boards") + " a run can post to (/M<n>):");
  // Each base is looked at once, before the list, said on each line of its
  // areas, and given its own line after the list.
  LetterBases bases({board.msg_base_path, Maint().SystemDir});
  for (const MessageArea* area : named) bases.For(*area);
  for (const auto& base : bases.All()) base->CheckBefore(out);
  for (const MessageArea* listed : named) {
    const MessageArea& area = *listed;
    std::string line = "/M" + std::to_string(area.Number);
    line.append(line.size() < 6 ? 6 - line.size() : 1, ' ');
    line += area.Name.str();
    line += ": " + bases.For(area).CheckArea(area, out);
    out.Item(line);
  }
  for (const auto& base : bases.All()) base->CheckAfter(out);
  return std::nullopt;
}

}  // namespace

// Reads both directories from Maint(), which must be filled by then. ReadMaintControlFile uses
// this list too, so a change here moves the run and the check together.
std::vector<Text> RunControlPlaces() {
  const MaintState& m = Maint();
  return {Text("VEK.CTL"), m.SystemDir + "vek.ctl", m.MsgBasePath + "vek.ctl"};
}

namespace {

bool Opens(const Text& name) { return platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone).has_value(); }

Text DirectoryOf(const Text& place) {
  const std::string s = place.str();
  const std::size_t at = s.find_last_of("/\\");
  return at == std::string::npos ? Text() : Text(s.substr(0, at + 1));
}

}  // namespace

void SetControlPlace(const Text& place) { Maint().ControlDir = DirectoryOf(place); }

std::optional<Text> FindLetterFile(const Text& name) {
  if (Opens(name)) return name;
  const Text& dir = Maint().ControlDir;
  if (!dir.empty() && Opens(dir + name)) return dir + name;
  return std::nullopt;
}

bool LetterFileThere(const Text& name) { return FindLetterFile(name).has_value(); }

std::optional<Text> LetterFileElsewhere(const Text& name) {
  for (const Text& place : RunControlPlaces()) {
    const Text dir = DirectoryOf(place);
    if (dir.empty() || dir == Maint().ControlDir) continue;
    if (Opens(dir + name)) return dir + name;
  }
  return std::nullopt;
}

namespace {

// Where the letters are looked for, as a warning says it.
std::string LetterPlacesText() {
  const Text& dir = Maint().ControlDir;
  return dir.empty() ? std::string("the current directory")
                     : "the current directory and beside VEK.CTL (" + platform::ShownHostPath(dir.view()) + ")";
}

// What of a pair is missing ("the letter X.dow is"), with the files of those
// names that stand elsewhere on the board's search path; empty when whole.
std::string MissingLetters(const LetterPair& pair) {
  const bool up = LetterFileThere(pair.up), down = LetterFileThere(pair.down);
  if (up && down) return {};
  std::string text = !up && !down ? "the letters " + pair.up.str() + " and " + pair.down.str() + " are"
                     : !up        ? "the letter " + pair.up.str() + " is"
                                  : "the letter " + pair.down.str() + " is";
  text += " missing";
  std::string elsewhere;
  for (const Text* name : {&pair.up, &pair.down}) {
    if ((name == &pair.up ? up : down)) continue;
    if (const std::optional<Text> there = LetterFileElsewhere(*name))
      elsewhere += (elsewhere.empty() ? "" : ", ") + platform::ShownHostPath(there->view());
  }
  if (!elsewhere.empty())
    text += " from " + LetterPlacesText() + ", where letters are looked for, though " + elsewhere +
            (elsewhere.find(", ") == std::string::npos ? " stands" : " stand") + " on the board's path";
  return text;
}

}  // namespace

std::vector<ControlWarning> LetterWarnings(const ControlFile& ctl) {
  std::vector<ControlWarning> warnings;
  bool default_pair_used = false;
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot) {
    if (!SlotHoldsRule(ctl, slot) || LooksLikeComment(ctl.Slot(slot).view())) continue;
    const LetterPair pair = PairOf(ctl, slot);
    if (!pair.own) {
      default_pair_used = true;
      continue;
    }
    const std::string missing = MissingLetters(pair);
    if (missing.empty()) continue;
    const int line = ctl.file_line[static_cast<std::size_t>(slot - 1)];
    warnings.push_back({line, "VEK.CTL line " + std::to_string(line) + ": " + missing +
                                  ": with /M, callers of this rule get the built-in letters instead"});
  }
  // The board's own pair is no mistake when missing, but one that stands
  // where the run does not look was meant to be used.
  const LetterPair board_pair{Text("VEK_PRG.UP"), Text("VEK_PRG.DOW"), false};
  const std::string missing = MissingLetters(board_pair);
  if (default_pair_used && missing.find(" though ") != std::string::npos)
    warnings.insert(warnings.begin(),
                    {0, missing + ": with /M, callers of rules without a letter name get the built-in letters instead"});
  return warnings;
}

void WarnAboutControlFile(const ControlFiles& files) {
  // Warn also keeps the line, so that RepeatWarnings can say it again once the run window is gone.
  for (const ControlWarning& w : ControlFileWarnings(files.run, files.door)) Warn("Warning: " + w.text + "\n");
}

void WarnAboutLetters(const ControlFile& ctl) {
  for (const ControlWarning& w : LetterWarnings(ctl)) Warn("Warning: " + w.text + "\n");
}

namespace {

// VEK_PRG.GRC, read as a run reads it and left as it is: how many users are
// in grace, and the first day one of them can be lowered.
void ShowGraceFile(CheckReport& out, const std::optional<ControlFiles>& files) {
  MaintState& m = Maint();
  if (!files || m.UsersName.empty()) return;
  m.Control = files->run;
  int32_t shortest = 0;
  for (int k = 3; k <= ControlFile::kSlots; ++k)
    if (const int32_t d = m.Control.Settings(k).GraceDays.value_or(0); d > 0 && (shortest == 0 || d < shortest))
      shortest = d;
  if (shortest == 0) return;  // no grace= rule: a run never reads the file
  m.DryRun = true;  // a check removes nothing the file's last rewrite left
  ReadGraceFile();
  const std::string name = platform::ShownHostPath(GraceFileName().view());
  if (m.Grace.empty()) {
    out.Found("VEK_PRG.GRC", name + ": no user in grace");
    return;
  }
  int32_t first = m.Grace.begin()->second.warned_day;
  for (const auto& [record, entry] : m.Grace) first = std::min(first, entry.warned_day);
  out.Found("VEK_PRG.GRC", name + ": " + Plural(m.Grace.size(), "user", "users") +
                               " in grace; the next lowering on " + BoardDate(first + shortest).str() +
                               " at the earliest (warned " + BoardDate(first).str() + ", the shortest grace " +
                               Plural(static_cast<std::size_t>(shortest), "day", "days") + ")");
}

}  // namespace

int CheckBoardForRun() {
  MaintState& m = Maint();
  CheckReport out;
  platform::WriteStdout("vek_prg --check: the board as a run reads it; nothing is written.\n\n");
  // A board file that keeps a run from starting keeps the check from going
  // on: the board's own words, and nothing after them.
  const auto unreadable = [&](const BoardFileError& error) {
    out.Stop(BoardErrorText(error));
    return kCheckUnreadable;
  };
  Board board;
  if (const std::optional<BoardFileError> error = ShowBoard(out, board)) return unreadable(*error);
  m.Config = board.config;
  m.SystemDir = board.system_dir;
  m.MsgBasePath = board.msg_base_path;
  if (const std::optional<BoardFileError> error = ShowUsers(out, board)) return unreadable(*error);
  const std::optional<ControlFiles> control = ReadControlFiles(RunControlPlaces());
  ShowControlFile(out, control);
  ShowGraceFile(out, control);
  if (const std::optional<BoardFileError> error = ShowMessageAreas(out, board)) return unreadable(*error);
  return out.Finish("a run could not start");
}

}  // namespace vek
