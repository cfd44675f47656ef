// A scripted telnet caller for the sysop-key tests: dials the door's
// tcp-listen endpoint and works through its steps in order, meeting the
// test script (which plays the sysop in tmux) through marker files.
//
//   expect TEXT   read until TEXT arrives after what the last expect matched
//   send TEXT     send the bytes
//   signal FILE   create FILE (the test script waits for it)
//   await FILE    wait until FILE exists (the test script creates it)
//   closed        read until the door hangs up
//   save FILE     write everything received so far to FILE
//
// TEXT takes \e, \r, \n, \0, \\ and \xHH. Every wait gives up after 60
// seconds, by the clock, and the step and what was received are reported.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/line_loopback.h"
#include "tests/support/wait_until.h"

namespace {

namespace p = vek::platform;
using Clock = std::chrono::steady_clock;
using vek::testing_support::kPatience;
using vek::testing_support::Rest;
using vek::testing_support::WaitUntil;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'e': out += '\x1b'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '0': out += '\0'; break;
      case 'x':
        if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
          out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      default: out += c; break;
    }
  }
  return out;
}

// The received bytes with the escape character shown, for a report.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b') out += "\\e";
    else if (c == '\r') out += "\\r";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

int Fail(const std::string& why, const std::string& seen) {
  std::fprintf(stderr, "door_sysop_caller: %s\n--- received (%zu bytes) ---\n%s\n", why.c_str(), seen.size(),
               Shown(seen).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "--port") {
    std::fprintf(stderr,
                 "usage: door_sysop_caller --port N STEP...\n"
                 "steps: expect TEXT | send TEXT | signal FILE | await FILE | closed | save FILE\n");
    return 2;
  }
  const int fd = p::DialTcp("127.0.0.1", std::atoi(argv[2]), 10000);
  if (fd < 0) return Fail(std::string("cannot connect to port ") + argv[2], "");
  std::string received;
  size_t matched = 0;  // where the next expect starts looking
  bool open = true;
  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    const std::string arg = (step == "closed" || i + 1 >= argc) ? "" : argv[++i];
    const auto end = Clock::now() + kPatience;
    if (step == "expect") {
      const std::string text = Unescape(arg);
      size_t at;
      while ((at = received.find(text, matched)) == std::string::npos) {
        if (!open || Clock::now() >= end) return Fail("never received: " + Shown(text), received);
        if (p::ReadWithin(fd, received, 200) == p::ReadOutcome::Closed) open = false;
      }
      matched = at + text.size();
    } else if (step == "send") {
      if (!p::SendAll(fd, Unescape(arg))) return Fail("cannot send: " + arg, received);
    } else if (step == "signal") {
      if (FILE* f = std::fopen(arg.c_str(), "w")) std::fclose(f);
    } else if (step == "await") {
      // Whatever the door sends meanwhile is kept for the next expect.
      const bool made = WaitUntil([&] { return std::filesystem::exists(arg); },
                                  [&] {
                                    if (!open) Rest();
                                    else if (p::ReadWithin(fd, received, 100) == p::ReadOutcome::Closed) open = false;
                                  });
      if (!made) return Fail("the test never made " + arg, received);
    } else if (step == "closed") {
      while (open) {
        if (Clock::now() >= end) return Fail("the door did not hang up", received);
        if (p::ReadWithin(fd, received, 200) == p::ReadOutcome::Closed) open = false;
      }
    } else if (step == "save") {
      FILE* f = std::fopen(arg.c_str(), "wb");
      if (!f) return Fail("cannot write " + arg, received);
      std::fwrite(received.data(), 1, received.size(), f);
      std::fclose(f);
    } else {
      return Fail("unknown step " + step, received);
    }
  }
  p::CloseSocket(fd);
  return 0;
}
