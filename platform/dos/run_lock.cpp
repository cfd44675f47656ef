// The run lock through flock(2).
#include "platform/dos/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_path.h"

namespace vek::platform {

RunLock::~RunLock() { Release(); }

RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

RunLock::Result RunLock::Take(std::string_view dos_name) {
  Release();
  HostPath host = ResolveDosPath(dos_name);
  if (!host.ok) return Result::NoFile;
  int fd = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result::NoFile;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    // A file system without flock cannot keep two runs apart; it does not
    // stop the one run either.
    if (!busy) return Result::Held;
    return Result::Busy;
  }
  fd_ = fd;
  return Result::Held;
}

void RunLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vek::platform
