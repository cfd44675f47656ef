// An exclusive lock held for a whole run, so that a second run of the same
// program on the same files refuses to start instead of interleaving with
// the first. flock on the file itself: it goes with the process, however
// the process ends, and leaves no lock file behind.
#pragma once

#include <string_view>

namespace vek::platform {

class RunLock {
 public:
  enum class Result { Held, Busy, NoFile };
  RunLock() = default;
  ~RunLock();
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock on the file named (a DOS name) without waiting: Busy
  // when another process holds it, NoFile when the file cannot be opened.
  Result Take(std::string_view dos_name);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace vek::platform
