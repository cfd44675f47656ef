// The standings bulletins: the users read from USERS.BBS with the board's
// own record reader, weighed as the door weighs a caller, ranked, laid out
// and written whole under a new name before each takes its place, so that
// a caller never sees half a bulletin.
#include "maint/bulletins.h"

#include <string>

#include "board/board_files.h"
#include "common/text_helpers.h"
#include "maint/bulletin_layout.h"
#include "maint/fatal_end.h"
#include "maint/grace.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "maint/users_pass.h"
#include "platform/dos/dos_file.h"
#include "rules/door_account.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// RemoteAccess's user editor marks it, in both layouts.
constexpr uint8_t kAttribute2Hidden = 0x08;    // Attribute2, bit 3: hidden from the user list

std::vector<StandingUser> ReadStandingUsers(const ControlFile& door_control) {
  const MaintState& m = Maint();
  auto file = platform::DosFile::Open(m.UsersName.view(), om::kRead | om::kDenyNone);
  if (!file) IoFailure(100, "reading USERS.BBS");
  auto size = file->Size();
  if (!size) IoFailure(100, "reading USERS.BBS");
  UserRecord user(m.Config.Layout());
  const uint64_t records = *size / user.Size();
  const Text sysop = UpperCase(m.Config.SysopName().view());
  std::vector<StandingUser> users;
  const RuleBook book(door_control);
  for (uint64_t i = 0; i < records; ++i) {
    if (!file->ReadExact(user.bytes.data(), user.bytes.size())) IoFailure(100, "reading USERS.BBS");
    // A deleted record, or one without a name, is nobody's.
    if ((user.Attribute() & kUserDeleted) != 0 || user.Name().empty()) continue;
    StandingUser s;
    s.name = user.Name().str();
    s.hidden = (user.Attribute2() & kAttribute2Hidden) != 0;
    const bool is_sysop = !sysop.empty() && UpperCase(user.Name().view()) == sysop;
    s.listed = !s.hidden && !is_sysop;
    s.uploads_k = user.UploadsK();
    s.downloads_k = user.DownloadsK();
    const DoorAccount account = WorkOutAccount(door_control, book, ConstUserRef(user.bytes.data(), user.Layout()));
    s.k_available = KStillAvailable(account.Account);
    s.within_ratio = account.Account.RatioKept();
    // A warning counts for the same record under the same name, as the run
    // keeps it.
    const auto grace = m.Grace.find(static_cast<int32_t>(i + 1));
    s.in_grace = grace != m.Grace.end() && grace->second.name == s.name;
    users.push_back(std::move(s));
  }
  return users;
}

void WriteWhole(const Text& dir, std::string_view name, const std::string& bytes) {
  const Text target = dir + name;
  const Text fresh = LeftPart(target, static_cast<int>(target.size()) - 1) + "~";
  ReplaceWhole(fresh, target, bytes, fresh.view(), target.view());
}

void WriteBulletins(const Text& dir, const RunCounts& counts) {
  // VEK.CTL as the run read it at its start: the bulletins weigh by the
  // same rules.
  const MaintState& m = Maint();
  Standings standings = RankUsers(ReadStandingUsers(m.DoorControl));
  standings.raised = counts.raised;
  standings.lowered = counts.lowered;
  const auto rows =
      LayOutBulletin(standings, m.Config.SystemName().str(), LongDate(platform::GetClock().Today()));
  const Text place = DirectoryWithSeparator(dir);
  WriteWhole(place, kBulletinAnsiName, BulletinAsAnsi(rows));
  WriteWhole(place, kBulletinAsciiName, BulletinAsAscii(rows));
}

std::optional<int32_t> CountAfter(const std::string& line, std::string_view label) {
  if (!line.starts_with(label)) return std::nullopt;
  const std::string_view rest = std::string_view(line).substr(label.size());
  const std::size_t digits = rest.find_first_not_of(' ');
  if (digits == std::string_view::npos || rest[digits] < '0' || rest[digits] > '9') return std::nullopt;
  return TextToInt32(rest.substr(digits));
}

}  // namespace

void CheckBulletinDirectory(const Text& dir) {
  if (!platform::DirectoryExists(dir.view()))
    FatalError(("bulletin directory " + dir + " not found").view(), {},
               "give --bulletins the directory the board shows its text files from (its text file directory)");
}

RunCounts CountsFromLog(const std::vector<std::string>& lines) {
  RunCounts counts;
  for (std::string line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (auto n = CountAfter(line, " Total upgraded  :")) counts.raised = n;
    if (auto n = CountAfter(line, " Total downgraded:")) counts.lowered = n;
  }
  return counts;
}

std::string LongDate(const platform::CalendarDate& d) {
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  std::string text;
  if (d.day_of_week < 7) text = std::string(kDays[d.day_of_week]) + " ";
  text += std::to_string(d.day) + " ";
  if (d.month >= 1 && d.month <= 12) text += std::string(kMonths[d.month - 1]) + " ";
  return text + std::to_string(d.year);
}

void WriteBulletinsAfterRun(const Text& dir) {
  const MaintState& m = Maint();
  if (m.DryRun) {
    OperatorText("A dry run (/N) writes no bulletins: " + dir.str() + " is left as it is\n");
    return;
  }
  WriteBulletins(dir, {m.UpgradedCount, m.DowngradedCount});
}

int RunBulletinsOnly(const Text& dir) {
  MaintState& m = Maint();
  if (const std::optional<BoardFileError> error = LoadSystemConfig(m.Config, m.SystemDir)) EndWithBoardError(*error);
  m.MsgBasePath = DirectoryWithSeparator(m.Config.MessageBaseDir());
  CheckBulletinDirectory(dir);
  // Read as a run reads, and nothing of the board's written: USERS.BBS
  // opened for reading only, the run's lock held while it is read.
  m.DryRun = true;
  ReadMaintControlFile();
  OpenUsersFile();
  m.UsersFile.reset();
  ReadGraceFile();
  RunCounts counts;
  if (auto log = platform::ReadTextLines("VEK_PRG.LOG", om::kRead)) counts = CountsFromLog(*log);
  WriteBulletins(dir, counts);
  const Text place = DirectoryWithSeparator(dir);
  OperatorText("Bulletins written: " + (place + kBulletinAnsiName).str() + " and " +
               (place + kBulletinAsciiName).str() + "\n");
  return 0;
}

}  // namespace vek
