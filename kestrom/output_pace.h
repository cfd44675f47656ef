// How often a long output looks around: at the keys of the sysop and the
// caller, at the clock (and with it the minute handler), at the sysop's
// screens. Each of those costs a system call or more; output that looked at
// them for every character would spend its time there. So a writer counts
// what it wrote, and looks when a few hundred bytes have gone or a few
// milliseconds have passed, whichever comes first; the time is read on the
// coarse clock, which costs little more than a memory read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

class OutputPace {
 public:
  static constexpr std::size_t kLookBytes = 512;
  static constexpr uint64_t kLookMs = 4;

  OutputPace();
  // Counts `bytes` written; true while a look is due. A due look stays due
  // until Looked().
  bool Due(std::size_t bytes);
  void Looked();
  // The next Due() is true: after a wait, say, whose keys are to be seen
  // before more is written.
  void LookNext() { bytes_ = kLookBytes; }
  // No look for a long while (kOverdueMs), though one was due: a writer
  // that puts a look off (until a sequence ends) makes it all the same.
  bool Overdue() const;

  static constexpr uint64_t kOverdueMs = 1000;

 private:
  std::size_t bytes_ = 0;
  uint64_t looked_ms_ = 0;
};

}  // namespace vek
