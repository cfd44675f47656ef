// The door's line under load and at rest: a large output to a loopback
// caller through the FOSSIL queues (with and without telnet, with and
// without the local screen's mirror, a byte at a time and in blocks), each
// case beside a plain copy of the same bytes over the same kind of socket
// made just before it, medians of five rounds; and the CPU time of a door
// that waits for a key. Usage: door_bench [--megabytes N] [--idle-seconds S]
// [--only CASE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/door_bench_support.h"
#include "kestrom/door_library.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "localterm/local_terminal.h"
#include "platform/pc/crt.h"
#include "platform/line/fossil.h"
#include "tests/support/line_loopback.h"

namespace {

namespace p = vek::platform;
using vek::bench::Clock;
using vek::bench::SampleOutput;
using vek::bench::Seconds;


void OpenLineOn(int fd, bool telnet) {
  std::string endpoint = "fd:" + std::to_string(fd) + (telnet ? ",telnet" : "");
  setenv("VEK_COM1", endpoint.c_str(), 1);
  vek::Door().ComPort = 0;
  vek::FossilOpen(38400);
}

void CloseLine() {
  vek::FossilClose();
  p::GetFossilDriver().Deinitialise();
  vek::Door().LocalMode = true;
}

enum class Path { WriteBoth, SendBlock, SendChar };

double DoorThroughput(std::string_view text, bool telnet, Path path) {
  p::SocketPair pair = p::MakeTcpPair();
  vek::bench::TimedDrain drain(pair.b, vek::bench::BenchCpu(1));
  OpenLineOn(pair.a, telnet);
  const auto start = Clock::now();
  const std::size_t chunk = 200;
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    std::string_view piece = std::string_view(text).substr(at, chunk);
    if (path == Path::WriteBoth) {
      vek::WriteBoth(piece);
    } else if (path == Path::SendBlock) {
      vek::SendBlock(piece);
    } else {
      for (char c : piece) vek::SendChar(static_cast<uint8_t>(c));
    }
  }
  CloseLine();
  p::ShutdownWrite(pair.a);
  const uint64_t got = drain.Join();
  const double seconds = drain.SecondsToLastByte(start);
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  if (got < text.size()) std::fprintf(stderr, "short read: %llu of %zu\n", (unsigned long long)got, text.size());
  return text.size() / seconds / 1e6;
}

// The local screen's part alone: the interpreter fed the same pieces.
double ScreenThroughput(const std::string& text) {
  const auto start = Clock::now();
  for (std::size_t at = 0; at < text.size(); at += 200) vek::EmulateText(std::string_view(text).substr(at, 200));
  return text.size() / Seconds(start) / 1e6;
}

double PlainThroughput(const std::string& text) {
  p::SocketPair pair = p::MakeTcpPair();
  vek::bench::TimedDrain drain(pair.b, vek::bench::BenchCpu(1));
  const auto start = Clock::now();
  const std::size_t chunk = 65536;  // the door's queue on a socket, for a fair copy
  for (std::size_t at = 0; at < text.size(); at += chunk)
    p::SendAll(pair.a, std::string_view(text).substr(at, chunk));
  p::ShutdownWrite(pair.a);
  drain.Join();
  const double seconds = drain.SecondsToLastByte(start);
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  return text.size() / seconds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  vek::bench::BenchOptions options{.idle_seconds = 60, .only = {}};
  if (!vek::bench::ReadBenchOptions(argc, argv, "door_bench", options)) return 2;
  const std::size_t megabytes = options.megabytes;
  const int idle_seconds = options.idle_seconds;
  vek::bench::StartDoorForBench();
  vek::bench::PinThisThread(vek::bench::BenchCpu(0));

  const std::string text = SampleOutput(megabytes << 20);
  // The cases take turns, five rounds, and the median of each is shown,
  // each beside the plain copy of its round: a loopback copy's speed
  // swings by half from one moment to the next on a busy machine.
  struct Case {
    const char* name;
    std::function<double()> run;
    std::vector<double> mb_s, ratio;
  };
  std::vector<Case> cases = {
      {"SendChar, no telnet", [&] { return DoorThroughput(text, false, Path::SendChar); }, {}, {}},
      {"SendChar, telnet", [&] { return DoorThroughput(text, true, Path::SendChar); }, {}, {}},
      {"SendBlock, no telnet", [&] { return DoorThroughput(text, false, Path::SendBlock); }, {}, {}},
      {"SendBlock, telnet", [&] { return DoorThroughput(text, true, Path::SendBlock); }, {}, {}},
      {"WriteBoth (line + screen)", [&] { return DoorThroughput(text, false, Path::WriteBoth); }, {}, {}},
      {"WriteBoth, telnet", [&] { return DoorThroughput(text, true, Path::WriteBoth); }, {}, {}},
      {"the screen alone (EmulateText)", [&] { return ScreenThroughput(text); }, {}, {}},
  };
  if (!options.only.empty())
    std::erase_if(cases, [&](const Case& c) { return std::string(c.name).find(options.only) == std::string::npos; });
  std::vector<double> plain;
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    for (Case& c : cases) {
      const double reference = PlainThroughput(text);
      plain.push_back(reference);
      c.mb_s.push_back(c.run());
      c.ratio.push_back(c.mb_s.back() / reference);
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("large output, %zu MB to a loopback TCP caller (medians of %d rounds):\n", megabytes, kRounds);
  std::printf("  %-32s %8.1f MB/s\n", "plain send() copy", median(plain));
  for (const Case& c : cases)
    std::printf("  %-32s %8.1f MB/s  %.3fx the plain copy beside it\n", c.name, median(c.mb_s), median(c.ratio));

  // A remote caller who does not type: the door waits in WaitForInput.
  p::SocketPair pair = p::MakeTcpPair();
  OpenLineOn(pair.a, true);
  vek::Deadline deadline;
  vek::Tick();
  vek::SetDeadline(deadline, 0, static_cast<uint16_t>(idle_seconds));
  const double cpu_before = p::ProcessCpuMs();
  const auto start = Clock::now();
  vek::WaitForInput(deadline);
  const double waited = Seconds(start);
  const double cpu = p::ProcessCpuMs() - cpu_before;
  std::printf("idle door waiting for a key: %.1f s waited, %.2f ms CPU (%.4f%%)\n", waited, cpu,
              cpu / (waited * 1000) * 100);
  CloseLine();
  p::CloseSocket(pair.a);
  p::CloseSocket(pair.b);
  return 0;
}
