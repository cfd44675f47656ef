// The console socket's cost to the caller: a large output to a loopback
// telnet caller, written as the door writes (lines, with a look at the
// keyboard after each, which is where the console is served), with no
// console attached, with a console that reads, and with one that connects
// and never reads; and the CPU time of a door that waits for a key with the
// socket listening. Usage: console_bench [--megabytes N] [--idle-seconds S]
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/door_bench_support.h"
#include "kestrom/door_library.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "localterm/local_terminal.h"
#include "platform/remote/console_attach.h"
#include "platform/remote/console_socket.h"
#include "platform/pc/crt.h"
#include "platform/line/fossil.h"
#include "platform/pc/keyboard.h"
#include "tests/support/line_loopback.h"

namespace {

namespace p = vek::platform;
using vek::bench::Clock;
using vek::bench::SampleOutput;
using vek::bench::Seconds;


enum class Console { None, Reading, Stuck };

double Median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The door's socket is started afresh for each run and stopped after it,
// which also ends a reading console's stream.
double Throughput(const std::string& text, Console console, const std::string& dir, uint64_t* frames) {
  if (!p::StartConsoleSocket(dir)) std::exit(1);
  int console_fd = -1;
  std::unique_ptr<p::Drain> reader;
  if (console != Console::None) {
    console_fd = p::DialConsoleSocket(p::ConsoleSocketPath(dir));
    p::GetKeyboard().WaitDescriptor();  // the door takes the console
    if (console == Console::Reading) reader = std::make_unique<p::Drain>(console_fd);
  }
  p::SocketPair pair = p::MakeTcpPair();
  p::Drain drain(pair.b);
  setenv("VEK_COM1", ("fd:" + std::to_string(pair.a) + ",telnet").c_str(), 1);
  vek::Door().ComPort = 0;
  vek::FossilOpen(38400);
  const auto start = Clock::now();
  const std::size_t line = 80;
  for (std::size_t at = 0; at < text.size(); at += line) {
    vek::WriteBoth(std::string_view(text).substr(at, line));
    p::GetKeyboard().KeyWaiting();
  }
  vek::FossilClose();
  p::GetFossilDriver().Deinitialise();
  vek::Door().LocalMode = true;
  p::ShutdownWrite(pair.a);
  drain.Join();
  const double seconds = Seconds(start);
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  p::StopConsoleSocket();
  *frames = reader ? reader->Join() / (3 + p::console_message::kFrameLength) : 0;
  p::CloseSocket(console_fd);
  return text.size() / seconds / 1e6;
}

double IdleCpuPercent(int idle_seconds, double* waited) {
  p::SocketPair pair = p::MakeTcpPair();
  setenv("VEK_COM1", ("fd:" + std::to_string(pair.a) + ",telnet").c_str(), 1);
  vek::Door().ComPort = 0;
  vek::FossilOpen(38400);
  vek::Deadline deadline;
  vek::Tick();
  vek::SetDeadline(deadline, 0, static_cast<uint16_t>(idle_seconds));
  const double cpu_before = p::ProcessCpuMs();
  const auto start = Clock::now();
  vek::WaitForInput(deadline);
  *waited = Seconds(start);
  const double cpu = p::ProcessCpuMs() - cpu_before;
  p::GetFossilDriver().Deinitialise();
  vek::Door().LocalMode = true;
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  return cpu / (*waited * 1000) * 100;
}

// A door's write to an attached console's screen: a caller types (now and
// then, now quickly: 5 to 150 ms apart), the door echoes each key as the
// key's number on row 10, and a console reads the frames as vek_console
// does. The time from the door's write to the first frame that shows it.
struct Latency {
  double median_ms = 0, p99_ms = 0, max_ms = 0;
  int keys = 0, missed = 0;
};

Latency ConsoleLatency(const std::string& dir, int keys) {
  using std::chrono::duration;
  if (!p::StartConsoleSocket(dir)) std::exit(1);
  const int console_fd = p::DialConsoleSocket(p::ConsoleSocketPath(dir));
  p::GetKeyboard().WaitDescriptor();  // the door takes the console
  p::SocketPair pair = p::MakeTcpPair();
  p::Drain line_drain(pair.b);
  setenv("VEK_COM1", ("fd:" + std::to_string(pair.a) + ",telnet").c_str(), 1);
  vek::Door().ComPort = 0;
  vek::FossilOpen(38400);

  std::vector<std::atomic<int64_t>> written(static_cast<std::size_t>(keys) + 1);
  std::vector<double> latency(static_cast<std::size_t>(keys) + 1, -1);
  const auto epoch = Clock::now();
  auto now_us = [&] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count(); };
  std::thread console([&] {
    std::vector<uint8_t> pending;
    uint8_t buf[16384];
    int seen = 0;
    for (;;) {
      const ssize_t n = recv(console_fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      const int64_t at = now_us();
      pending.insert(pending.end(), buf, buf + n);
      while (pending.size() >= p::kMessageHead.Size) {
        const std::size_t length = p::MessageLength(pending.data());
        if (pending.size() < p::kMessageHead.Size + length) break;
        if (p::MessageType(pending.data()) == p::console_message::kFrame) {
          const uint8_t* cells = pending.data() + p::kMessageHead.Size + p::kScreenFrame.Cells.at;
          int number = 0;
          for (int column = 0; column < 6; ++column) {
            const uint8_t ch = cells[(9 * 80 + column) * 2];
            number = ch >= '0' && ch <= '9' ? number * 10 + (ch - '0') : -1;
            if (number < 0) break;
          }
          for (; number > seen && seen < keys; ++seen) {
            const int64_t w = written[static_cast<std::size_t>(seen + 1)].load();
            latency[static_cast<std::size_t>(seen + 1)] = w > 0 ? (at - w) / 1000.0 : -1;
          }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(p::kMessageHead.Size + length));
      }
    }
  });
  std::thread caller([&] {
    std::mt19937 random(19);
    std::uniform_int_distribution<int> gap_ms(5, 150);
    for (int i = 0; i < keys; ++i) {
      // The pause between keys is a typist's, part of what is measured.
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
      p::SendAll(pair.b, "a");
    }
  });
  vek::WriteBoth("\x1b[2J");
  for (int i = 1; i <= keys; ++i) {
    while (vek::GetKey() == 0) {
    }
    char text[32];
    std::snprintf(text, sizeof text, "\x1b[10;1H%06d", i);
    written[static_cast<std::size_t>(i)] = now_us();
    vek::WriteBoth(text);
  }
  caller.join();
  // The last frame, as a door that goes on waiting for a key sends it.
  vek::Deadline soon;
  vek::Tick();
  vek::SetDeadline(soon, 0, 1);
  vek::WaitForInput(soon);
  vek::FossilClose();
  p::GetFossilDriver().Deinitialise();
  vek::Door().LocalMode = true;
  p::ShutdownWrite(pair.a);
  line_drain.Join();
  p::StopConsoleSocket();
  console.join();
  p::CloseSocket(console_fd);
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);

  Latency result;
  std::vector<double> got;
  for (int i = 1; i <= keys; ++i) {
    if (latency[static_cast<std::size_t>(i)] >= 0) got.push_back(latency[static_cast<std::size_t>(i)]);
    else ++result.missed;
  }
  std::sort(got.begin(), got.end());
  result.keys = keys;
  if (!got.empty()) {
    result.median_ms = got[got.size() / 2];
    result.p99_ms = got[std::min(got.size() - 1, got.size() * 99 / 100)];
    result.max_ms = got.back();
  }
  return result;
}

// The reference: one byte from one thread to another over a UNIX socket
// pair, as often and as far apart as the keys above; the median in ms.
double SocketPairMedianMs(int bytes) {
  p::SocketPair pair = p::MakeUnixPair();
  std::vector<double> took;
  std::atomic<int64_t> sent_at{0};
  const auto epoch = Clock::now();
  auto now_us = [&] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count(); };
  std::thread reader([&] {
    char b;
    for (int i = 0; i < bytes && recv(pair.b, &b, 1, 0) == 1; ++i) took.push_back((now_us() - sent_at.load()) / 1000.0);
  });
  std::mt19937 random(19);
  std::uniform_int_distribution<int> gap_ms(5, 150);
  for (int i = 0; i < bytes; ++i) {
    // The pause between bytes is a typist's, part of what is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
    sent_at = now_us();
    p::SendAll(pair.a, "a");
  }
  reader.join();
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  return Median(took);
}

}  // namespace

int main(int argc, char** argv) {
  vek::bench::BenchOptions options{.idle_seconds = 30, .only = {}};
  if (!vek::bench::ReadBenchOptions(argc, argv, "console_bench", options)) return 2;
  const std::size_t megabytes = options.megabytes;
  const int idle_seconds = options.idle_seconds;
  vek::bench::StartDoorForBench();

  char dir[] = "/tmp/vek-console-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  p::NoKeyboard none;
  p::SetKeyboard(&p::ConsoleKeyboard(none));

  double waited = 0;
  const double idle_without = IdleCpuPercent(idle_seconds, &waited);
  std::printf("idle door waiting for a key, no console socket: %.1f s, %.4f%% CPU\n", waited, idle_without);
  if (!p::StartConsoleSocket(dir)) return 1;
  const double idle_with = IdleCpuPercent(idle_seconds, &waited);
  p::StopConsoleSocket();
  std::printf("idle door waiting for a key, socket listening:  %.1f s, %.4f%% CPU\n", waited, idle_with);

  const Latency latency = ConsoleLatency(dir, 200);
  const double reference_ms = SocketPairMedianMs(200);
  std::printf("a door's write on an attached console's screen, %d keys typed 5 to 150 ms apart and echoed:\n"
              "  median %.2f ms, p99 %.2f ms, max %.2f ms (%d never shown); one byte over a UNIX socket pair %.3f ms\n",
              latency.keys, latency.median_ms, latency.p99_ms, latency.max_ms, latency.missed, reference_ms);

  const std::string text = SampleOutput(megabytes << 20);
  std::printf("caller's throughput, %zu MB in 80-byte lines over telnet, a key look after each:\n", megabytes);
  uint64_t frames = 0, unused = 0;
  // The cases take turns, five rounds, and the median of each is shown, so
  // that a warm-up or a neighbour's load does not favour one.
  constexpr int kRounds = 5;
  std::vector<double> none_runs, reading_runs, stuck_runs;
  for (int round = 0; round < kRounds; ++round) {
    none_runs.push_back(Throughput(text, Console::None, dir, &unused));
    reading_runs.push_back(Throughput(text, Console::Reading, dir, &frames));
    stuck_runs.push_back(Throughput(text, Console::Stuck, dir, &unused));
  }
  const double none_mb = Median(none_runs), reading_mb = Median(reading_runs), stuck_mb = Median(stuck_runs);
  for (int round = 0; round < kRounds; ++round)
    std::printf("  round %d: none %.1f, reading %.1f, never reading %.1f MB/s\n", round + 1, none_runs[round],
                reading_runs[round], stuck_runs[round]);
  std::printf("  no console attached            %8.1f MB/s (median of %d)\n", none_mb, kRounds);
  std::printf("  a console that reads           %8.1f MB/s (%llu frames in the last run)\n", reading_mb,
              static_cast<unsigned long long>(frames));
  std::printf("  a console that never reads     %8.1f MB/s (%+.1f %% against none)\n", stuck_mb,
              (stuck_mb / none_mb - 1) * 100);
  std::filesystem::remove(dir);
  return 0;
}
