// The board's system files.
#include "board/board_files.h"

#include <cstdio>
#include <string>

#include "common/text_helpers.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/environment.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

const char kBoardErrorMark = static_cast<char>(254);

constexpr char kRaNextStep[] = "set RA to the board's system directory, where CONFIG.RA is";
constexpr char kLayoutNextStep[] =
    "set RA to the system directory of the board this file belongs to: a board's CONFIG.RA, USERS.BBS,"
    " MESSAGES.RA and EXITINFO.BBS are of one layout";
constexpr char kExitInfoNextStep[] =
    "run vek_door in the caller's node directory, where the board left EXITINFO.BBS";

// A file of the other layout than CONFIG.RA's: the file, its size and what
// the board's layout expects, so that the sysop sees which file is foreign.
std::string LayoutMismatch(std::string_view file, uint64_t size, std::string_view found,
                           const SystemConfig& config, std::string_view expected) {
  char version[8];
  std::snprintf(version, sizeof version, "%04Xh", static_cast<unsigned>(config.VersionID()));
  return " ERROR: " + std::string(file) + " is " + std::to_string(size) + " bytes" + std::string(found) +
         ", not " + std::string(expected) + " of the RemoteAccess " + std::string(LayoutName(config.Layout())) +
         " layout that CONFIG.RA (version " + version + ") names";
}

}  // namespace

std::vector<std::string> BoardErrorLines(const BoardFileError& error) {
  std::vector<std::string> lines;
  lines.push_back(kBoardErrorMark + error.line);
  if (!error.why.empty()) lines.push_back(kBoardErrorMark + error.why);
  if (!error.next_step.empty()) lines.push_back(error.next_step);
  return lines;
}

std::string BoardErrorText(const BoardFileError& error) {
  std::string text;
  for (const std::string& line : BoardErrorLines(error)) text += (text.empty() ? "" : "\n") + line;
  return text;
}

Text SystemDirFromEnvironment() {
  Text dir(platform::GetEnv("RA"));
  // EleBBS on Linux names its system directory in ELEBBS.
  if (dir.empty()) dir = Text(platform::GetEnv("ELEBBS"));
  return dir.empty() ? dir : DirectoryWithSeparator(dir);
}

std::optional<BoardFileError> LoadSystemDir(Text& dir) {
  dir = SystemDirFromEnvironment();
  if (dir.empty()) return BoardFileError{.line = " ERROR: RA environment variable not found", .next_step = kRaNextStep};
  return std::nullopt;
}

Text DirectoryWithSeparator(Text dir) {
  const std::string_view v = dir.view();
  if (v.empty() || v.back() == '\\' || v.back() == '/') return dir;
  const std::size_t last = v.find_last_of("\\/");
  char separator = '/';
  if (last != std::string_view::npos)
    separator = v[last];
  else if (v.size() == 2 && v[1] == ':')
    separator = '\\';
  dir += separator;
  return dir;
}

bool OutsidePagingHours(std::string_view paging_start, std::string_view paging_end,
                        uint16_t hour, uint16_t minute) {
  auto hhmm = [](std::string_view t) {
    return static_cast<uint16_t>(TextToInt16(RightPart(t, 2)) + 100 * TextToInt16(LeftPart(t, 2)));
  };
  uint16_t now = static_cast<uint16_t>(hour * 100 + minute);
  return now < hhmm(paging_start) || now > hhmm(paging_end);
}

std::optional<BoardFileError> LoadSystemConfig(SystemConfig& config, Text& system_dir, uint8_t share) {
  if (std::optional<BoardFileError> error = LoadSystemDir(system_dir)) return error;
  const uint8_t mode = om::kRead | share;
  auto file = platform::DosFile::Open("CONFIG.RA", mode);
  if (!file) file = platform::DosFile::Open((system_dir + "CONFIG.RA").view(), mode);
  if (!file)
    return BoardFileError{.line = (" ERROR: " + system_dir + "CONFIG.RA not found").str(),
                          .next_step = "CONFIG.RA is looked for in the current directory, then in the system "
                                       "directory RA names (" +
                                       system_dir.str() + "): " + kRaNextStep};
  // The 1.x record first; its VersionID tells whether the 2.x rest follows.
  config.SetLayout(BoardLayout::Ra1x);
  bool read = file->ReadExact(config.bytes.data(), config.Size());
  if (read && LayoutOfVersionID(config.VersionID()) == BoardLayout::Ra2x) {
    config.SetLayout(BoardLayout::Ra2x);
    read = file->ReadExact(config.bytes.data() + kConfig1x.Size, kConfig2x.Size - kConfig1x.Size);
  }
  if (!read) {
    // Too short for the layout its VersionID names: the file read (the
    // line above names the system directory's, whichever it was), its size
    // and that layout, as a file of the other layout beside it is named.
    std::string why;
    const auto size = file->Size();
    const BoardLayout named = LayoutOfVersionID(config.VersionID());
    const std::size_t need = ConfigTableOf(named).Size;
    if (size && *size < 2) {
      why = " ERROR: " + file->HostName() + " is " + std::to_string(*size) + " bytes, not even a VersionID";
    } else if (size && *size < need) {
      char version[8];
      std::snprintf(version, sizeof version, "%04Xh", static_cast<unsigned>(config.VersionID()));
      why = " ERROR: " + file->HostName() + " is " + std::to_string(*size) + " bytes, not the " + std::to_string(need) +
            " of the RemoteAccess " + std::string(LayoutName(named)) + " layout that its version " + version +
            " names";
    }
    return BoardFileError{.line = platform::WithFileErrorWords(" ERROR: Cannot read " + system_dir.str() + "CONFIG.RA"),
                          .why = why};
  }
  file->Close();
  return std::nullopt;
}

std::optional<BoardFileError> CheckUsersFileSize(std::string_view file_name, uint64_t size,
                                                 const SystemConfig& config) {
  return CheckLayoutFileSize(file_name, size, config, UserRecordSize(config.Layout()),
                      UserRecordSize(OtherLayout(config.Layout())));
}

std::optional<BoardFileError> CheckLayoutFileSize(std::string_view file_name, uint64_t size,
                                                  const SystemConfig& config, std::size_t own, std::size_t other) {
  if (size % own == 0 || size % other != 0) return std::nullopt;
  return BoardFileError{.line = LayoutMismatch(file_name, size,
                                               ", whole " + std::to_string(other) + "-byte records of the " +
                                                   std::string(LayoutName(OtherLayout(config.Layout()))) + " layout",
                                               config, "the " + std::to_string(own) + "-byte records"),
                        .next_step = kLayoutNextStep};
}

namespace {

// EXITINFO.BBS opened for reading where the call finds it; `name` says where.
// A single-line EleBBS leaves it in the system directory. Only a node
// without one of its own looks there: a node's file that is held by
// another process is not swapped for what may be another caller's record.
std::optional<platform::DosFile> OpenExitInfo(Text& name, std::string_view system_dir) {
  name = Text("EXITINFO.BBS");
  auto file = platform::DosFile::Open(name.view(), om::kRead | om::kDenyAll);
  if (!file && !system_dir.empty() && !platform::FileExists(name.view())) {
    name = Text(system_dir) + "EXITINFO.BBS";
    file = platform::DosFile::Open(name.view(), om::kRead | om::kDenyAll);
  }
  return file;
}

}  // namespace

std::optional<uint16_t> ReadExitInfoSpeed(std::string_view system_dir) {
  static_assert(kExit1x.BaudRate.at == kExit2x.BaudRate.at && kExit1x.BaudRate.width == kExit2x.BaudRate.width);
  Text name;
  auto file = OpenExitInfo(name, system_dir);
  ExitInfo info;
  const FieldAt speed = kExit1x.BaudRate;
  if (!file || !file->ReadExact(info.bytes.data(), speed.at + speed.width)) return std::nullopt;
  file->Close();
  return info.BaudRate();
}

std::optional<BoardFileError> ReadExitInfo(ExitInfo& exit_info, const SystemConfig& config,
                                        std::string_view system_dir) {
  Text name;
  auto file = OpenExitInfo(name, system_dir);
  if (!file) {
    // A file that is there but will not open is no wrong directory.
    const std::string words = platform::FileErrorWords();
    const bool there = platform::FileExists(name.view());
    const std::string shown = platform::ShownHostPath(name.view());
    const std::string locked = platform::FileErrorWordsOfLock();
    return BoardFileError{.line = " ERROR: Could not open exitinfo.bbs",
                          .next_step = !there            ? std::string(kExitInfoNextStep)
                          : words.empty()   ? shown +
                                                " is there, but held by another program or not readable and "
                                                "writable for the door's user"
                          : words == locked ? shown + " is there, but " + locked
                                            : shown + " is there, but the door's user cannot open it for reading and "
                                                      "writing: " + words};
  }
  const BoardLayout layout = config.Layout();
  const std::size_t own = ExitTableOf(layout).Size;
  const std::size_t other = ExitTableOf(OtherLayout(layout)).Size;
  // A file of the other layout's size is foreign; a 2.x board's file has no
  // shorter form. A 1.x file too short is the read error below.
  if (auto size = file->Size(); size && (*size == other || (layout == BoardLayout::Ra2x && *size < own)))
    return BoardFileError{.line = LayoutMismatch(name.view(), *size, "", config, "the " + std::to_string(own)),
                          .next_step = kLayoutNextStep};
  exit_info.SetLayout(layout);
  exit_info.FileName = name;
  if (!file->ReadExact(exit_info.bytes.data(), exit_info.Size()))
    return BoardFileError{.line = platform::WithFileErrorWords(" ERROR: Could not read exitinfo.bbs")};
  file->Close();
  return std::nullopt;
}

std::optional<std::string> WriteExitInfo(const ExitInfo& exit_info) {
  auto file = platform::DosFile::Open(exit_info.FileName.view(), om::kWrite | om::kDenyAll);
  if (!file || !file->Write(exit_info.bytes.data(), exit_info.Size()))
    return platform::WithFileErrorWords(" ERROR: Problems writing exitinfo.bbs");
  file->Close();
  return std::nullopt;
}

uint16_t FindLineNumber(const SystemConfig& config, std::string_view system_dir,
                        const ExitInfo& exit_info) {
  if (config.MultiLine() == 0) return 1;
  auto file = platform::DosFile::Open((Text(system_dir) + "USERON.BBS").view(),
                                      om::kRead | om::kDenyNone);
  if (!file) return 1;
  auto size = file->Size();
  if (!size) return 1;
  const Text wanted = UpperCase(exit_info.User().Name());
  uint16_t found = 0;
  UseronRecord record(config.Layout());
  const std::size_t record_size = record.bytes.size();
  uint64_t whole = *size / record_size;
  for (uint64_t n = 1; n <= whole; ++n) {
    if (!file->ReadExact(record.bytes.data(), record_size)) return 1;
    if (UpperCase(record.Name()) == wanted) found = static_cast<uint16_t>(n);
  }
  // A cut last record is a read that fails, however much matched before.
  if (*size % record_size != 0) return 1;
  return found;
}

namespace {

std::vector<Text> NamesOnLine(std::optional<platform::DosFile> file, BoardLayout layout) {
  std::vector<Text> names;
  if (!file) return names;
  auto size = file->Size();
  if (!size) return names;
  UseronRecord record(layout);
  const std::size_t record_size = record.bytes.size();
  for (uint64_t n = *size / record_size; n > 0; --n) {
    if (!file->ReadExact(record.bytes.data(), record_size)) break;
    const Text name = record.Name();
    if (!name.empty()) names.push_back(UpperCase(name));
  }
  return names;
}

}  // namespace

std::vector<Text> UsersOnLine(const SystemConfig& config, std::string_view system_dir) {
  return NamesOnLine(platform::DosFile::Open((Text(system_dir) + "USERON.BBS").view(), om::kRead | om::kDenyNone),
                     config.Layout());
}

OnLineWatch::OnLineWatch(const SystemConfig& config, std::string_view system_dir)
    : layout_(config.Layout()), host_path_(platform::ResolveDosPath((Text(system_dir) + "USERON.BBS").view()).path) {}

const std::vector<Text>& OnLineWatch::Names() {
  // Looked at most once per millisecond of the clock: a run asks for
  // thousands of users a second, and a log-on is as much a millisecond late
  // as it can be a moment after any look.
  const uint64_t ms = platform::GetClock().CoarseMs();
  if (read_ && ms == looked_ms_) return names_;
  looked_ms_ = ms;
  std::optional<platform::FileStamp> now = platform::HostPathStamp(host_path_);
  if (read_ && now == stamp_) return names_;
  // A file written a moment ago may be written again within the same file
  // time: it is read again at the next ask rather than taken as unchanged.
  read_ = !now || !platform::StampTooRecent(*now);
  stamp_ = now;
  names_ = now ? NamesOnLine(platform::DosFile::Open(host_path_, om::kRead | om::kDenyNone), layout_)
               : std::vector<Text>();
  return names_;
}

}  // namespace vek
