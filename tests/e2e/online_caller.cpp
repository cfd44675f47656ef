// A telnet caller who waits at the door's Enter prompt while something else
// happens on the board: dials the door's tcp-listen endpoint, reads up to
// the prompt, creates the file AT_PROMPT, waits until the file GO exists,
// then presses Enter and reads to the end of the call.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/line_loopback.h"
#include "tests/support/wait_until.h"

namespace {

namespace p = vek::platform;
using vek::testing_support::Rest;
using vek::testing_support::WaitUntil;

bool Contains(const std::string& s, const std::string& piece) { return s.find(piece) != std::string::npos; }

bool ReadUntil(int fd, std::string& text, const std::string& until, int total_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(total_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (!until.empty() && Contains(text, until)) return true;
    if (p::ReadWithin(fd, text, 200) == p::ReadOutcome::Closed) return until.empty();
  }
  return !until.empty() && Contains(text, until);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: online_caller PORT AT_PROMPT GO\n");
    return 2;
  }
  const int fd = p::DialTcp("127.0.0.1", std::atoi(argv[1]), 10000);
  if (fd < 0) {
    std::fprintf(stderr, "online_caller: cannot connect\n");
    return 1;
  }
  std::string text;
  if (!ReadUntil(fd, text, "Press [Enter] to continue:", 20000)) {
    std::fprintf(stderr, "online_caller: no Enter prompt\n%s\n", text.c_str());
    return 1;
  }
  std::ofstream(argv[2]) << text;
  if (!WaitUntil([&] { return access(argv[3], F_OK) == 0; }, Rest)) {
    std::fprintf(stderr, "online_caller: %s never appeared\n", argv[3]);
    return 1;
  }
  if (!p::SendAll(fd, std::string("\r\0", 2)) || !ReadUntil(fd, text, "", 20000)) {
    std::fprintf(stderr, "online_caller: the call did not end\n");
    return 1;
  }
  p::CloseSocket(fd);
  return 0;
}
