// Files opened the DOS way: a name (resolved by ResolveDosPath) and the open
// mode byte of DOS function 3Dh, whose sharing bits become advisory locks.
// Record reads and writes are positioned; nothing here buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::platform {

namespace open_mode {
// Access in bits 0-2, sharing in bits 4-6, as DOS has them.
constexpr uint8_t kRead = 0x00, kWrite = 0x01, kReadWrite = 0x02;
constexpr uint8_t kCompat = 0x00, kDenyAll = 0x10, kDenyWrite = 0x20, kDenyRead = 0x30,
                  kDenyNone = 0x40;
}  // namespace open_mode

// Which file it is: its device and inode, whatever name reaches it.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileIdentity identity;
  uint64_t size = 0;
};

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens an existing file. A lock the sharing mode asks for and cannot get
  // within a short retry is a failed open, as a sharing violation is on DOS.
  static std::optional<DosFile> Open(std::string_view dos_name, uint8_t mode);
  // Creates the file, or empties it when it exists; read and write access.
  static std::optional<DosFile> Create(std::string_view dos_name);
  // Opens the file as Open does; when there is no such file, creates it as
  // Create does. A file that is there but cannot be opened in the mode (a
  // lock, a permission) is never created over: `refused` says so.
  struct Opened;
  static Opened OpenOrCreate(std::string_view dos_name, uint8_t mode);

  bool IsOpen() const { return fd_ >= 0; }
  // Reads exactly n bytes at the current position; false on a short read.
  bool ReadExact(void* buffer, std::size_t n);
  // Reads up to n bytes; the count read, 0 at the end, -1 on an error.
  long Read(void* buffer, std::size_t n);
  bool Write(const void* buffer, std::size_t n);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // All of the bytes at `position`, in one call where the system takes them
  // so; the file's own position stays where it was.
  bool WriteAt(uint64_t position, const void* buffer, std::size_t n);
  // Up to n bytes from `position` (fewer at the end of the file), or -1;
  // the file's own position stays where it was.
  long ReadAt(uint64_t position, void* buffer, std::size_t n);
  bool Seek(uint64_t position);
  std::optional<uint64_t> Size();
  // The open file's identity and size, from one fstat.
  std::optional<FileStatus> Status();
  bool Flush();
  // Cuts the file to `size` bytes (used to take back a partial record).
  bool Truncate(uint64_t size);
  // The fcntl byte-range write lock that other programs on the same files
  // keep (for example byte 407 of MSGINFO.BBS, byte 0 of a JAM .jhr),
  // retried for at most `wait_ms` milliseconds. False when it cannot be had.
  // A wait longer than the one set with SetLockWaitNotice is said.
  bool LockRange(uint64_t offset, uint64_t length, int wait_ms);
  void UnlockRange(uint64_t offset, uint64_t length);
  void Close();
  const std::string& HostName() const { return host_path_; }

 private:
  int fd_ = -1;
  std::string host_path_;
};

struct DosFile::Opened {
  std::optional<DosFile> file;  // none: refused, or it could not be created
  bool created = false;         // there was no such file; it is new and empty
  bool refused = false;         // it is there, but not to be had in the mode
};

// The file a host path (a HostName) gives now, from one stat, with no DOS
// name walk: whether a name still reaches the file that is open on it.
// nullopt when the name gives none.
std::optional<FileIdentity> HostPathIdentity(const std::string& host_path);

// What one stat of a host path says of the file there: which file, its size
// and when it was last written, to tell whether it changed since a look.
struct FileStamp {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> HostPathStamp(const std::string& host_path);
// Whether the stamp's time is so near the system's time now (a tenth of a
// second) that a second write could still come with the same time, file
// times being coarser than writes: a reader that takes an unchanged stamp
// for an unchanged file reads such a file again next time.
bool StampTooRecent(const FileStamp& stamp);

// Called with true once a LockRange has waited `after_ms` for another
// program, and with false when that wait ends, with the lock or without:
// a program that waits seconds for a base says so instead of seeming hung.
// nullptr for none (the start).
using LockWaitNotice = void (*)(bool waiting);
void SetLockWaitNotice(int after_ms, LockWaitNotice notice);

bool FileExists(std::string_view dos_name);
bool DirectoryExists(std::string_view dos_name);
// Creates the directory and every missing one above it.
bool MakeDirectories(std::string_view dos_name);
// The process's current directory as a host path.
std::string CurrentDirectory();
bool DeleteFile(std::string_view dos_name);
// Puts `from` in the place of `to` in one step (rename): a reader sees the
// old file or the new one, never a mix.
bool ReplaceFile(std::string_view from, std::string_view to);

// A whole text file as lines, the way a Pascal text file reads: lines end at
// CR LF or LF, and a Ctrl-Z ends the file. nullopt when it cannot be opened
// or read.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view dos_name,
                                                      uint8_t mode = open_mode::kRead);

// The system's words for why the last file operation here failed ("No space
// left on device", "Permission denied", "held by another program"); empty
// after one that went well or only met the end of its file. Every message
// that a file cannot be opened, read or written says them after the file's.
std::string FileErrorWords();
// Those words for a sharing lock another program holds.
std::string FileErrorWordsOfLock();
// The text, then ": " and those words when there are any.
std::string WithFileErrorWords(std::string text);

// Prints why a DOS name could not be turned into a host path, once per
// setting, on standard error; the caller then reports the failed open in its
// own words.
void ReportPathProblem(const std::string& problem);

}  // namespace vek::platform
