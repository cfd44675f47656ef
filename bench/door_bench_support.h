// What the door's benchmarks share: the clock, the sample text, the two
// options and the library's start-up as the door has it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <cerrno>

#include "kestrom/door_library.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "localterm/local_terminal.h"
#include "platform/pc/crt.h"

namespace vek::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The sender and the reader each on a CPU of its own, the same two for
// every copy: left to the scheduler, a round whose reader lands on the
// sender's CPU runs at half the speed of the next, and a ratio taken
// against the copy beside it says more of the placement than of the door.
// With one CPU allowed, both stay on it.
inline int BenchCpu(int which) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  int seen = 0, last = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (seen++ == which) return cpu;
    last = cpu;
  }
  return last;
}
inline void PinThisThread(int cpu) {
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

// Reads a socket to its end on a thread of its own, keeping the moment the
// last byte came: the door's line ends with a pause for the modem, which is
// no part of how fast the bytes went.
class TimedDrain {
 public:
  explicit TimedDrain(int fd, int cpu = -1) : fd_(fd), last_(Clock::now()) {
    thread_ = std::thread([this, cpu] {
      PinThisThread(cpu);
      char buf[65536];
      for (;;) {
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes_ += static_cast<uint64_t>(n);
        last_ = Clock::now();
      }
    });
  }
  ~TimedDrain() { Join(); }
  TimedDrain(const TimedDrain&) = delete;
  TimedDrain& operator=(const TimedDrain&) = delete;
  // Waits for the end of the stream; the number of bytes read.
  uint64_t Join() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }
  // Seconds from `since` to the last byte; after Join.
  double SecondsToLastByte(Clock::time_point since) const {
    return std::chrono::duration<double>(last_ - since).count();
  }

 private:
  int fd_;
  uint64_t bytes_ = 0;
  Clock::time_point last_;
  std::thread thread_;
};

// Text like the door's: report lines with a colour change now and then.
inline std::string SampleOutput(std::size_t bytes) {
  std::string line = "          Amount downloaded ..................... : \x1b[1;33m  120\x1b[0;32m K\n\r";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  text.resize(bytes);
  return text;
}

struct BenchOptions {
  std::size_t megabytes = 16;
  int idle_seconds;
  std::string only;  // run only the cases whose name holds this (for a profile of one)
};

// --megabytes N and --idle-seconds S; false (after the usage line) for
// anything else.
inline bool ReadBenchOptions(int argc, char** argv, const char* name, BenchOptions& o) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--megabytes") && i + 1 < argc) o.megabytes = std::strtoul(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--idle-seconds") && i + 1 < argc) o.idle_seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) o.only = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--megabytes N] [--idle-seconds S] [--only CASE]\n", name);
      return false;
    }
  }
  return true;
}

// The door library's start-up, with the status rows off so that only the
// line's own cost is measured.
inline void StartDoorForBench() {
  platform::CrtReset();
  StartLocalTerminal();
  StartTimeKeeping();
  StartDoorLibrary();
  Door().StatusLineOff = true;
}

}  // namespace vek::bench
