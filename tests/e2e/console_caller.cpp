// A telnet caller for the console tests, who stays on the line as long as
// the test wants: dials the door, reads to the Enter prompt, keeps every
// byte received in a file, says so in a ready file, then waits for the test
// to create a go file (or for the door to hang up) and presses Enter or
// hangs up. With --type it sends those bytes first (a UTF-8 "é", say).
// Usage: console_caller --port N --save FILE --ready FILE --go FILE
//        [--hangup] [--type BYTES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/line_loopback.h"

namespace {

namespace p = vek::platform;

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Written whole and renamed into place: the test reads the file while the
// caller is still on the line and must never see it half written.
void Save(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  std::ofstream(part, std::ios::binary | std::ios::trunc) << bytes;
  std::rename(part.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string save, ready, go, type;
  bool hangup = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (a == "--save" && i + 1 < argc) save = argv[++i];
    else if (a == "--ready" && i + 1 < argc) ready = argv[++i];
    else if (a == "--go" && i + 1 < argc) go = argv[++i];
    else if (a == "--type" && i + 1 < argc) type = argv[++i];
    else if (a == "--hangup") hangup = true;
    else {
      std::fprintf(stderr, "usage: console_caller --port N --save FILE --ready FILE --go FILE [--hangup] [--type BYTES]\n");
      return 2;
    }
  }
  const int fd = p::DialTcp("127.0.0.1", port, 10000);
  if (fd < 0) {
    std::fprintf(stderr, "console_caller: cannot connect to port %d\n", port);
    return 1;
  }
  std::string text;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (text.find("continue:") == std::string::npos) {
    if (p::ReadWithin(fd, text, 200) == p::ReadOutcome::Closed || std::chrono::steady_clock::now() > give_up) {
      Save(save, text);
      std::fprintf(stderr, "console_caller: no Enter prompt\n");
      return 1;
    }
  }
  if (!type.empty()) p::SendAll(fd, type);
  Save(save, text);
  Save(ready, "ready\n");
  // The door may end the call itself (a sysop's hang-up) while we wait.
  bool closed = false;
  while (!Exists(go) && !closed) {
    closed = p::ReadWithin(fd, text, 100) == p::ReadOutcome::Closed;
    Save(save, text);
  }
  if (closed) return 0;
  if (hangup) {
    p::CloseSocket(fd);
    return 0;
  }
  p::SendAll(fd, std::string("\r\0", 2));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!closed && std::chrono::steady_clock::now() < end) closed = p::ReadWithin(fd, text, 200) == p::ReadOutcome::Closed;
  Save(save, text);
  p::CloseSocket(fd);
  return closed ? 0 : 1;
}
