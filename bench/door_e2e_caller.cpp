// The caller's end of the door's end-to-end benchmark (door_e2e.sh): dials
// a vek_door on a tcp-listen line, reads to the Enter prompt, has the sysop
// press Alt-L (the door then shows its LOCKOUT display file), and times the
// display between the two markers the file carries. With --key-after it
// instead has the sysop press Alt-R that many bytes into the display and
// times how long the door takes to end the call. Then, in the same process,
// copies the display's bytes over a plain loopback TCP connection, the
// reference the door is measured against.
//
// The sysop's keys go through the door's console socket (--console: attach,
// press, detach once the display runs) or through the door's own terminal
// in tmux (--tmux SERVER: tmux send-keys).
//
// Usage: door_e2e_caller --port N --file DISPLAY (--console SOCKET | --tmux SERVER)
//        [--key-after BYTES] [--raw-rounds R]
// Prints one line of name=value figures.
//        door_e2e_caller --make DISPLAY --megabytes N ART...
// writes a display file of about N MB from the art files, repeated, with
// the markers around it and paging switched off.
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/remote/console_attach.h"
#include "platform/pc/keyboard.h"
#include "tests/support/line_loopback.h"

namespace {

namespace p = vek::platform;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kStartMark = "VEK-E2E-START>";
constexpr std::string_view kEndMark = "<VEK-E2E-END";

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
  int port = 0;
  std::string file, console, tmux;
  long key_after = -1;
  int raw_rounds = 3;
};

// The sysop at the door: a console attached over the socket, or the keys
// typed into the door's own terminal.
class Sysop {
 public:
  explicit Sysop(const Options& o) : o_(o) {}
  ~Sysop() { Detach(); }

  // Alt-L or Alt-R: scan code and tmux key name.
  bool Press(uint8_t scan_code, const char* tmux_key) {
    if (!o_.tmux.empty()) {
      const std::string command = "tmux -L '" + o_.tmux + "' send-keys " + tmux_key;
      return std::system(command.c_str()) == 0;
    }
    if (fd_ < 0) fd_ = p::DialConsoleSocket(o_.console);
    if (fd_ < 0) return false;
    const uint8_t key[2] = {0, scan_code};
    return p::SendAll(fd_, std::string_view(reinterpret_cast<const char*>(key), 2));
  }

  // The console lets go (its keys must have been read by then: the door
  // drops what a detached console left unread).
  void Detach() {
    p::CloseSocket(fd_);
    fd_ = -1;
  }

 private:
  const Options& o_;
  int fd_ = -1;
};

bool ReadTo(int fd, std::string& text, std::string_view what, int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (text.find(what) == std::string::npos) {
    if (Clock::now() > give_up) return false;
    if (p::ReadWithin(fd, text, 200) == p::ReadOutcome::Closed) return text.find(what) != std::string::npos;
  }
  return true;
}

// The median MB/s of copies of `bytes` from one end of a loopback TCP
// connection to the other, in the door's queue-sized pieces.
double RawCopyMbPerS(const std::string& bytes, int rounds) {
  std::vector<double> runs;
  for (int i = 0; i < rounds; ++i) {
    p::SocketPair pair = p::MakeTcpPair();
    const auto start = Clock::now();
    {
      p::Drain drain(pair.b);
      for (std::size_t at = 0; at < bytes.size(); at += 16384)
        p::SendAll(pair.a, std::string_view(bytes).substr(at, 16384));
      p::ShutdownWrite(pair.a);
      drain.Join();
    }
    runs.push_back(bytes.size() / (Ms(start, Clock::now()) / 1000) / 1e6);
    p::CloseSocket(pair.a);
    p::CloseSocket(pair.b);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The art as a display file shows it: without its SAUCE record (after the
// last Ctrl-Z) and without the bytes the display file reader would act on
// (waits for Enter, macro codes, paging and stop-key switches, Ctrl-Z).
std::string ArtBody(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string art((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t sauce = art.rfind('\x1a');
  if (sauce != std::string::npos) art.resize(sauce);
  std::erase_if(art, [](char c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 5 || c == 6 || c == 11 || c == 23 || c == 26; });
  return art;
}

int MakeDisplay(const std::string& path, std::size_t megabytes, const std::vector<std::string>& art_files) {
  std::string pieces;
  for (const std::string& f : art_files) pieces += "\x1b[0m\x1b[2J" + ArtBody(f);
  if (pieces.empty()) return 1;
  std::string display = "\x05\x1b[0m";  // no page prompts
  display += kStartMark;
  while (display.size() < (megabytes << 20)) display += pieces;
  display += "\x1b[0m\r\n";
  display += kEndMark;
  display += "\r\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << display;
  return 0;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "door_e2e_caller: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--make") == 0 && std::strcmp(argv[3], "--megabytes") == 0)
    return MakeDisplay(argv[2], std::strtoul(argv[4], nullptr, 10), std::vector<std::string>(argv + 5, argv + argc));
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) o.port = std::atoi(argv[++i]);
    else if (a == "--file" && i + 1 < argc) o.file = argv[++i];
    else if (a == "--console" && i + 1 < argc) o.console = argv[++i];
    else if (a == "--tmux" && i + 1 < argc) o.tmux = argv[++i];
    else if (a == "--key-after" && i + 1 < argc) o.key_after = std::atol(argv[++i]);
    else if (a == "--raw-rounds" && i + 1 < argc) o.raw_rounds = std::max(1, std::atoi(argv[++i]));
    else return Fail("usage: door_e2e_caller --port N --file DISPLAY (--console SOCKET | --tmux SERVER) [--key-after BYTES] [--raw-rounds R]");
  }
  if (o.file.empty() || o.console.empty() == o.tmux.empty()) return Fail("needs --file and one of --console, --tmux");
  std::ifstream in(o.file, std::ios::binary);
  const std::string display((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t from = display.find(kStartMark), to = display.find(kEndMark);
  if (from == std::string::npos || to == std::string::npos) return Fail(o.file + " carries no markers");
  // What the caller is timed on: from the start marker to the end marker.
  const std::string timed = display.substr(from, to + kEndMark.size() - from);

  const int fd = p::DialTcp("127.0.0.1", o.port, 10000);
  if (fd < 0) return Fail("cannot connect to port " + std::to_string(o.port));
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  std::string text;
  if (!ReadTo(fd, text, "continue:", 20000)) return Fail("no Enter prompt");
  Sysop sysop(o);
  if (!sysop.Press(p::scan::kAltL, "M-l")) return Fail("cannot press Alt-L");

  // From here on only the position of the markers matters: the bytes are
  // counted, not kept.
  std::string window;
  bool started = false, ended = false, pressed = false;
  uint64_t since_start = 0;
  Clock::time_point start{}, end{}, key_at{};
  const auto give_up = Clock::now() + std::chrono::minutes(10);
  std::vector<char> buf(1 << 20);
  for (;;) {
    if (Clock::now() > give_up) return Fail("the display did not end within ten minutes");
    const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const auto now = Clock::now();
    // A marker may be cut between two reads: the tail of the last read
    // is searched with the new bytes.
    window.append(buf.data(), static_cast<std::size_t>(n));
    if (!started) {
      const std::size_t at = window.find(kStartMark);
      if (at != std::string::npos) {
        started = true;
        start = now;
        since_start = window.size() - at;
        if (!o.console.empty() && o.key_after < 0) sysop.Detach();
      }
    } else {
      since_start += static_cast<uint64_t>(n);
    }
    if (started && !ended && window.find(kEndMark) != std::string::npos) {
      ended = true;
      end = now;
    }
    if (started && o.key_after >= 0 && !pressed && since_start >= static_cast<uint64_t>(o.key_after)) {
      pressed = true;
      key_at = Clock::now();
      if (!sysop.Press(p::scan::kAltR, "M-r")) return Fail("cannot press Alt-R");
    }
    const std::size_t keep = std::max(kStartMark.size(), kEndMark.size());
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
  const auto closed = Clock::now();
  p::CloseSocket(fd);
  if (!started) return Fail("the display never started");

  const double raw = RawCopyMbPerS(timed, o.raw_rounds);
  if (o.key_after >= 0) {
    if (!pressed) return Fail("the display ended before the key was due");
    if (ended) return Fail("the display ran to its end although Alt-R was pressed");
    std::printf("key_ms=%.1f shown_bytes=%llu raw_mb_s=%.1f\n", Ms(key_at, closed),
                static_cast<unsigned long long>(since_start), raw);
    return 0;
  }
  if (!ended) return Fail("the call ended before the display did");
  const double seconds = Ms(start, end) / 1000;
  const double door = timed.size() / seconds / 1e6;
  std::printf("door_mb_s=%.2f raw_mb_s=%.1f ratio=%.4f bytes=%zu seconds=%.3f\n", door, raw, door / raw, timed.size(),
              seconds);
  return 0;
}
