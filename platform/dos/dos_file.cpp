// DOS-style files on Linux: resolved names, sharing modes as flock locks.
#include "platform/dos/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/charset.h"
#include "platform/dos/dos_path.h"

namespace vek::platform {
namespace {

// DOS fails an open on a sharing conflict; waiting a moment lets another
// node finish a short read or write first, but never holds the door.
bool LockForSharing(int fd, uint8_t mode) {
  // Bits 4-6 alone pick the lock. Mode 0x22 (read and write, deny write) leaves 0x20 and so a
  // shared lock; 0x42 leaves 0x40 and takes none.
  int sharing = mode & 0x70;
  int kind;
  // Deny-all and deny-read exclude every other locked open. Deny-write openers share, so several
  // can hold the file together while an exclusive one is kept out.
  if (sharing == open_mode::kDenyAll || sharing == open_mode::kDenyRead)
    kind = LOCK_EX;
  else if (sharing == open_mode::kDenyWrite)
    kind = LOCK_SH;
  else
    return true;
  // Twenty tries, 50 ms apart: a conflict fails the open after about a second.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (flock(fd, kind | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: go on
    usleep(50000);
  }
  return false;
}

LockWaitNotice g_lock_notice = nullptr;
int g_lock_notice_after_ms = 0;

// Why the last file operation failed: errno, kLockedOut for a sharing lock
// another program holds, 0 after one that went well or fell short without
// an error (the end of a file).
constexpr int kLockedOut = -1;
// One value for the whole process: the next operation that calls Begin wipes it, so the words must
// be fetched before another file is touched.
int g_last_error = 0;

// The start of an operation: nothing failed yet.
void Begin() { g_last_error = 0; }
// A failed operation and its reason; false, for the caller to return.
bool Failed(int error) {
  g_last_error = error;
  return false;
}

}  // namespace

std::string FileErrorWordsOfLock() { return "held by another program"; }

std::string FileErrorWords() {
  // Tested before strerror, since -1 is no errno value and has no system text.
  if (g_last_error == kLockedOut) return FileErrorWordsOfLock();
  if (g_last_error == 0) return "";
  return std::strerror(g_last_error);
}

// "Cannot open X" becomes "Cannot open X: Permission denied" after EACCES, and stays as it is when
// no error is recorded.
std::string WithFileErrorWords(std::string text) {
  const std::string words = FileErrorWords();
  if (!words.empty()) text += ": " + words;
  return text;
}

void SetLockWaitNotice(int after_ms, LockWaitNotice notice) {
  g_lock_notice_after_ms = after_ms;
  g_lock_notice = notice;
}

void ReportPathProblem(const std::string& problem) {
  static std::set<std::string> told;
  // insert reports whether the text was new, so each distinct problem is printed once per process,
  // however many opens run into it.
  if (!told.insert(problem).second) return;
  if (!WriteToStderrSink("vek: " + problem + "\n")) std::fprintf(stderr, "vek: %s\n", problem.c_str());
}

DosFile::~DosFile() { Close(); }

DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_), host_path_(std::move(other.host_path_)) {
  // The source must forget the descriptor, or its destructor would close it and drop the lock
  // under the new owner.
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  // Without this test a self-assignment would close the descriptor and then keep nothing.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
  }
  return *this;
}

std::optional<DosFile> DosFile::Open(std::string_view dos_name, uint8_t mode) {
  Begin();
  HostPath host = ResolveDosPath(dos_name);
  if (!host.ok) {
    ReportPathProblem(host.error);
    return std::nullopt;
  }
  // The low three bits choose the access; a value other than 1 or 2 opens for reading only.
  // O_CREAT is absent, so a missing file fails with ENOENT.
  int access = mode & 0x07;
  int flags = access == open_mode::kWrite ? O_WRONLY : access == open_mode::kReadWrite ? O_RDWR : O_RDONLY;
  int fd = ::open(host.path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    Failed(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Linux lets a directory be opened for reading, so it has to be turned away here, before a lock
  // is tried on it.
  const bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  if (directory || !LockForSharing(fd, mode)) {
    Failed(directory ? EISDIR : kLockedOut);
    ::close(fd);
    return std::nullopt;
  }
  DosFile file;
  file.fd_ = fd;
  file.host_path_ = host.path;
  return file;
}

std::optional<DosFile> DosFile::Create(std::string_view dos_name) {
  Begin();
  HostPath host = ResolveDosPath(dos_name);
  if (!host.ok) {
    ReportPathProblem(host.error);
    return std::nullopt;
  }
  // An existing file is emptied by the open itself. The 0664 permissions apply only to a new file
  // and are narrowed by the process's umask.
  int fd = ::open(host.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) {
    Failed(errno);
    return std::nullopt;
  }
  DosFile file;
  file.fd_ = fd;
  file.host_path_ = host.path;
  return file;
}

DosFile::Opened DosFile::OpenOrCreate(std::string_view dos_name, uint8_t mode) {
  Opened result;
  result.file = Open(dos_name, mode);
  if (result.file) return result;
  // FileExists does not call Begin, so after a refusal FileErrorWords still gives the reason Open
  // failed.
  if (FileExists(dos_name)) {
    result.refused = true;
    return result;
  }
  // Set before the creation is tried, so it is true even when Create fails; look at `file` first.
  result.created = true;
  result.file = Create(dos_name);
  return result;
}

bool DosFile::ReadExact(void* buffer, std::size_t n) {
  Begin();
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd_, p + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    // The end of the file is recorded as 0, which gives no error words and so tells a short file
    // from a failed read. The bytes read before it are in the buffer and the position has moved
    // past them.
    if (got <= 0) return Failed(got < 0 ? errno : 0);
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// A single read, retried only when a signal interrupts it. It may return fewer than n bytes before
// the end, so a caller wanting the whole file loops until 0, as ReadTextLines does.
long DosFile::Read(void* buffer, std::size_t n) {
  Begin();
  for (;;) {
    ssize_t got = ::read(fd_, buffer, n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Failed(errno);
    return static_cast<long>(got);
  }
}

bool DosFile::Write(const void* buffer, std::size_t n) {
  Begin();
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(fd_, p + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; looping on it might never end. Bytes
    // already written stay in the file.
    if (put <= 0) return Failed(put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool DosFile::WriteAt(uint64_t position, const void* buffer, std::size_t n) {
  Begin();
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    // After a partial write both offsets advance: with position 1000, n 512 and 200 bytes taken,
    // the next call writes 312 bytes at 1200.
    ssize_t put = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(position + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Failed(put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Unlike Read, this keeps going until n bytes or the end of the file. An error midway returns -1,
// and the count so far is lost.
long DosFile::ReadAt(uint64_t position, void* buffer, std::size_t n) {
  Begin();
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Failed(errno);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

bool DosFile::Seek(uint64_t position) {
  Begin();
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position)) return true;
  return Failed(errno);
}

std::optional<uint64_t> DosFile::Size() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<FileStatus> DosFile::Status() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return std::nullopt;
  return FileStatus{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                    static_cast<uint64_t>(st.st_size)};
}

bool DosFile::Flush() {
  Begin();
  // A closed file is reported as EBADF without calling fsync, since errno would then hold
  // something unrelated.
  return (fd_ >= 0 && ::fsync(fd_) == 0) || Failed(fd_ >= 0 ? errno : EBADF);
}

// The file position does not move with the cut, so seek before the next Write. A size beyond the
// end extends the file with zeros.
bool DosFile::Truncate(uint64_t size) {
  Begin();
  for (;;) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
    if (errno != EINTR) return Failed(errno);
  }
}

// A waiting writer polls rather than blocks, so a reader that never lets go
// costs a bounded wait and a clear message instead of a hung run.
bool DosFile::LockRange(uint64_t offset, uint64_t length, int wait_ms) {
  // These locks belong to the process, not the descriptor: two DosFiles on one file here do not
  // block each other, and closing either drops the locks of both.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  const LockWaitNotice notice = g_lock_notice;
  bool said = false;
  // Every return goes through here, so a notice(true) is always followed by one notice(false).
  auto ended = [&](bool held) {
    if (said) notice(false);
    return held;
  };
  // Counts the time slept, in steps of 20 ms. With wait_ms 50 it tries at 0, 20, 40 and 60 and
  // then gives up; with 0 it tries once.
  for (int waited = 0;; waited += 20) {
    if (::fcntl(fd_, F_SETLK, &lock) == 0) return ended(true);
    // EACCES and EAGAIN both mean that another process holds the range. ENOLCK passes as held;
    // other errors fail at once, such as EBADF for a file not open for writing.
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return ended(errno == ENOLCK);  // no locks here
    if (waited >= wait_ms) return ended(false);
    if (notice && !said && waited >= g_lock_notice_after_ms) {
      said = true;
      notice(true);
    }
    usleep(20000);
  }
}

// Give the range that was locked: a smaller one frees only that part.
void DosFile::UnlockRange(uint64_t offset, uint64_t length) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  ::fcntl(fd_, F_SETLK, &lock);
}

// Harmless to repeat, as -1 marks a closed file. The host path is kept, so HostName still answers.
void DosFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
  }
}

std::optional<FileIdentity> HostPathIdentity(const std::string& host_path) {
  // Links followed, as an open of the name follows them.
  struct stat st {};
  if (host_path.empty() || ::stat(host_path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<FileStamp> HostPathStamp(const std::string& host_path) {
  struct stat st {};
  if (host_path.empty() || ::stat(host_path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                   static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool StampTooRecent(const FileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Wall-clock time, the clock file times are kept in. A file written 50 ms ago is too recent, one
  // written 200 ms ago is not; a time in the future gives a negative difference and counts as
  // recent.
  const int64_t now_ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // File times move in steps of the kernel's clock tick, a few
  // milliseconds; a tenth of a second is well past the coarsest.
  return now_ns - stamp.modified_ns < 100000000;
}

bool FileExists(std::string_view dos_name) {
  HostPath host = ResolveDosPath(dos_name);
  struct stat st {};
  return host.ok && ::stat(host.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view dos_name) {
  HostPath host = ResolveDosPath(dos_name);
  struct stat st {};
  return host.ok && ::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(std::string_view dos_name) {
  Begin();
  HostPath host = ResolveDosPath(dos_name);
  if (!host.ok) return false;
  std::string sofar;
  for (size_t i = 0; i < host.path.size(); ++i) {
    sofar += host.path[i];
    // Each slash and the last character end a prefix to create: "/srv/bbs" makes "/srv/" and then
    // "/srv/bbs".
    if (host.path[i] == '/' || i + 1 == host.path.size()) {
      if (sofar == "/") continue;
      if (::mkdir(sofar.c_str(), 0775) != 0 && errno != EEXIST) return Failed(errno);
    }
  }
  struct stat st {};
  // EEXIST is also what mkdir says when a plain file has the name, so the finished path is checked
  // to be a directory.
  if (::stat(host.path.c_str(), &st) != 0) return Failed(errno);
  return S_ISDIR(st.st_mode) || Failed(ENOTDIR);
}

std::string CurrentDirectory() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

bool DeleteFile(std::string_view dos_name) {
  HostPath host = ResolveDosPath(dos_name);
  return host.ok && ::unlink(host.path.c_str()) == 0;
}

// rename works only within one file system. A program that has the old `to` open keeps the old
// file, which comparing HostPathIdentity with Status reveals.
bool ReplaceFile(std::string_view from, std::string_view to) {
  HostPath a = ResolveDosPath(from);
  HostPath b = ResolveDosPath(to);
  return a.ok && b.ok && ::rename(a.path.c_str(), b.path.c_str()) == 0;
}

std::optional<std::vector<std::string>> ReadTextLines(std::string_view dos_name, uint8_t mode) {
  auto file = DosFile::Open(dos_name, mode);
  if (!file) return std::nullopt;
  std::string all;
  char buffer[8192];
  for (;;) {
    long got = file->Read(buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    all.append(buffer, static_cast<std::size_t>(got));
  }
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;  // a line has begun (or a line end is owed)
  for (char c : all) {
    if (c == '\x1a') break;
    if (c == '\n') {
      // Only the one CR before the LF goes; a CR elsewhere stays in the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      line += c;
      pending = true;
    }
  }
  // Keeps a last line that has no line end: "a\r\nb" gives "a" and "b", while "a\r\n" gives just
  // "a". An empty file gives an empty list, not nullopt.
  if (pending) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace vek::platform
