// The caller's record in USERS.BBS and the grace VEK_PRG.GRC holds for it.
#include "door/caller_grace.h"

#include "board/board_files.h"
#include "board/grace_file.h"
#include "common/text_helpers.h"
#include "platform/dos/dos_file.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

}  // namespace

// Tries the record EXITINFO.BBS points to first, then scans the file from record 1. Both paths
// return the name as stored, not the upper-case form used for comparing.
std::optional<CallerInUsers> FindCallerInUsers(const SystemConfig& config, const ExitInfo& exit_info) {
  const Text wanted = UpperCase(exit_info.User().Name().view());
  // An empty name would match the first record whose name is blank, so the search ends before a
  // file is opened.
  if (wanted.empty()) return std::nullopt;
  Text name("users.bbs");
  auto users = platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone);
  if (!users) {
    name = DirectoryWithSeparator(config.MessageBaseDir()) + "users.bbs";
    users = platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone);
  }
  if (!users) return std::nullopt;
  const auto size = users->Size();
  if (!size) return std::nullopt;
  UserRecord record(config.Layout());
  const std::size_t record_size = record.Size();
  // The division drops a partial record at the end of the file: with 1000-byte records, 2500 bytes
  // give 2.
  const uint64_t whole = *size / record_size;
  // Takes n from 1 and fills the one shared record buffer, so record.Name() is that of the last
  // successful read.
  auto read = [&](uint64_t n) {
    return users->ReadAt((n - 1) * record_size, record.bytes.data(), record_size) == static_cast<long>(record_size);
  };
  // The board's own word first; a board that leaves it 0 or stale is
  // caught by the name.
  const int64_t named = static_cast<int64_t>(exit_info.CallerRecord()) + 1;
  if (named >= 1 && static_cast<uint64_t>(named) <= whole && read(static_cast<uint64_t>(named)) &&
      UpperCase(record.Name().view()) == wanted)
    return CallerInUsers{static_cast<int32_t>(named), record.Name(), name};
  for (uint64_t n = 1; n <= whole && n <= INT32_MAX; ++n) {
    // A failed read ends the search with no result; later records are not tried.
    if (!read(n)) return std::nullopt;
    if ((record.Attribute() & kUserDeleted) == 0 && UpperCase(record.Name().view()) == wanted)
      return CallerInUsers{static_cast<int32_t>(n), record.Name(), name};
  }
  return std::nullopt;
}

std::optional<int32_t> CallerWarnedDay(const SystemConfig& config, const ExitInfo& exit_info) {
  const std::optional<CallerInUsers> caller = FindCallerInUsers(config, exit_info);
  if (!caller) return std::nullopt;
  // The grace file is taken from beside the USERS.BBS that matched, so the record number and the
  // grace entries refer to the same user file.
  const std::optional<std::string> text =
      ReadGraceFileBytes(BesideUsersFile(caller->users_file.view(), "VEK_PRG.GRC").view());
  if (!text) return std::nullopt;
  const GraceFileText grace = ReadGraceText(*text);
  const GraceEntry* entry = GraceOf(grace.entries, caller->record, caller->name.view());
  if (!entry) return std::nullopt;
  return entry->warned_day;
}

}  // namespace vek
