// A telnet caller for the door's end-to-end test: dials the door's
// tcp-listen endpoint, reads the banner and report, checks the colour codes
// for the caller's terminal mode, then presses Enter (or hangs up) and
// reads to the end. When the line asks about the terminal (a ,auto line)
// it answers as a CP437 terminal does (the cursor two columns on); the
// question and its wipe are the line's, not the door's text, and are cut
// out before the colour codes are looked at. With --timed-dots it also
// holds the raise's five dots to their two seconds: the prompt after them
// cannot come sooner than that after the call was dialled.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/line_loopback.h"

namespace {

namespace p = vek::platform;

int Fail(const std::string& why, const std::string& seen) {
  std::fprintf(stderr, "door_caller: %s\n--- received (%zu bytes) ---\n%s\n", why.c_str(), seen.size(),
               seen.c_str());
  return 1;
}

bool Contains(const std::string& s, const std::string& piece) { return s.find(piece) != std::string::npos; }

// Reads until the text holds `until` or the stream ends or the time is up.
// The time is measured, not counted in reads: a door that sends in many
// small pieces (a slow machine, the upgrade's dots) must not run it out.
p::ReadOutcome ReadUntil(int fd, std::string& text, const std::string& until, int total_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(total_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (!until.empty() && Contains(text, until)) return p::ReadOutcome::Data;
    p::ReadOutcome r = p::ReadWithin(fd, text, 200);
    if (r == p::ReadOutcome::Closed) return r;
  }
  return (!until.empty() && Contains(text, until)) ? p::ReadOutcome::Data : p::ReadOutcome::Timeout;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string mode = "ansi";
  bool drop = false;
  bool timed_dots = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (a == "--mode" && i + 1 < argc) mode = argv[++i];
    else if (a == "--drop") drop = true;
    else if (a == "--timed-dots") timed_dots = true;
    else {
      std::fprintf(stderr, "usage: door_caller --port N [--mode ansi|avatar|plain] [--drop] [--timed-dots]\n");
      return 2;
    }
  }
  int fd = p::DialTcp("127.0.0.1", port, 10000);
  if (fd < 0) return Fail("cannot connect to port " + std::to_string(port), "");
  const auto dialled = std::chrono::steady_clock::now();
  std::string text;
  const std::string probe = "\r\xC3\xA4\x1b[6n", wipe = "\r      \r";
  const std::string prompt = "Press [Enter] to continue:";
  // The question, when it comes, comes before any of the door's text.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Contains(text, probe) && !Contains(text, "VEK_DOOR") && std::chrono::steady_clock::now() < end)
    if (p::ReadWithin(fd, text, 200) == p::ReadOutcome::Closed) return Fail("the door hung up at once", text);
  if (const std::size_t asked = text.find(probe); asked != std::string::npos) {
    if (!p::SendAll(fd, "\x1b[1;3R")) return Fail("cannot answer the cursor position request", text);
    if (ReadUntil(fd, text, wipe, 20000) != p::ReadOutcome::Data) return Fail("the question was not wiped", text);
    const std::size_t wiped = text.find(wipe, asked);
    text.erase(wiped, wipe.size());
    text.erase(asked, probe.size());
  }
  if (ReadUntil(fd, text, prompt, 20000) != p::ReadOutcome::Data) return Fail("no Enter prompt", text);
  if (timed_dots && std::chrono::steady_clock::now() - dialled < std::chrono::milliseconds(2000))
    return Fail("the prompt came less than two seconds after the call began: the five dots were cut short", text);
  // The door asked for binary mode, character mode and its own echo.
  if (!Contains(text, "\xff\xfb\x01") || !Contains(text, "\xff\xfd\x00")) return Fail("no telnet options", text);
  for (const char* piece : {"VEK_DOOR", "Free download", "Amount Uploaded", "Level upgraded....."})
    if (!Contains(text, piece)) return Fail(std::string("missing ") + piece, text);
  const bool ansi = Contains(text, "\x1b[");
  const bool avatar_codes = Contains(text, "\x16") || Contains(text, "\f");
  if (mode == "ansi" && (!ansi || !Contains(text, "\x1b[2J"))) return Fail("an ANSI caller got no ANSI", text);
  if (mode == "avatar" && (ansi || !avatar_codes)) return Fail("an AVATAR caller got ANSI or no AVATAR", text);
  if (mode == "plain" && (ansi || Contains(text, "\x16"))) return Fail("a plain caller got colour codes", text);
  if (drop) {
    p::CloseSocket(fd);
    return 0;
  }
  if (!p::SendAll(fd, std::string("\r\0", 2))) return Fail("cannot press Enter", text);
  if (ReadUntil(fd, text, "", 20000) != p::ReadOutcome::Closed) return Fail("the door did not hang up", text);
  if (!Contains(text, "Now returning to ")) return Fail("no closing line", text);
  p::CloseSocket(fd);
  return 0;
}
