// The endpoint texts' charsets, and the catcher of the terminal's answer on
// its own: the report comes out wherever it is and however the input is
// cut, and every other byte goes on in order.
#include <gtest/gtest.h>

#include <string>

#include "platform/line/line_endpoint.h"
#include "platform/line/line_probe.h"

namespace vek::platform {
namespace {

TEST(EndpointCharset, WhatEachTextSpeaks) {
  const struct {
    const char* text;
    EndpointKind kind;
    CharsetChoice charset;
    bool telnet;
  } cases[] = {
      {"/dev/ttyS0", EndpointKind::Device, CharsetChoice::Cp437, false},   // as before
      {"fd:3,telnet", EndpointKind::Fd, CharsetChoice::Cp437, true},       // as before
      {"stdio", EndpointKind::Stdio, CharsetChoice::Cp437, false},         // as before
      {"tcp-listen:0.0.0.0:23", EndpointKind::TcpListen, CharsetChoice::Auto, true},  // the new default
      {"tcp-listen:0.0.0.0:23,utf8", EndpointKind::TcpListen, CharsetChoice::Utf8, true},
      {"tcp-listen:0.0.0.0:23,cp437", EndpointKind::TcpListen, CharsetChoice::Cp437, true},
      {"fd:3,telnet,auto", EndpointKind::Fd, CharsetChoice::Auto, true},
      {"fd:3,auto,telnet", EndpointKind::Fd, CharsetChoice::Auto, true},
      {"stdio,utf8", EndpointKind::Stdio, CharsetChoice::Utf8, false},
      {"/dev/ttyS1,auto", EndpointKind::Device, CharsetChoice::Auto, false},
      {"fd:3,utf8,cp437", EndpointKind::Fd, CharsetChoice::Cp437, false},  // the last named counts
      {"fd:3,cp437,telnet,auto", EndpointKind::Fd, CharsetChoice::Auto, true},
  };
  for (const auto& c : cases) {
    const EndpointSetting e = ParseEndpoint(c.text);
    EXPECT_EQ(e.kind, c.kind) << c.text;
    EXPECT_EQ(e.charset, c.charset) << c.text;
    EXPECT_EQ(e.telnet, c.telnet) << c.text;
  }
  EXPECT_EQ(ParseEndpoint("fd:3,telnet,auto").target, "3");
  EXPECT_EQ(ParseEndpoint("tcp-listen:127.0.0.1:2323,cp437").target, "127.0.0.1:2323");
}

TEST(TerminalProbe, AsksAfterATwoByteCharacterAtTheLineStart) {
  EXPECT_EQ(TerminalProbe(), "\r\xC3\xA4\x1b[6n");
  // Blanks over the most any terminal shows of it ("├ñ←[6n"), from column 1.
  EXPECT_EQ(TerminalProbeWipe(), "\r      \r");
  EXPECT_TRUE(ReportMeansUtf8({1, 2}));
  EXPECT_TRUE(ReportMeansUtf8({24, 2}));
  EXPECT_FALSE(ReportMeansUtf8({1, 3}));  // each byte a character
  EXPECT_FALSE(ReportMeansUtf8({1, 1}));  // nothing shown: no UTF-8 either
}

struct Caught {
  std::string keys;
  std::optional<CursorReport> report;
};

// Feeds the input in blocks of `block` bytes, all at one moment.
Caught Feed(const std::string& in, std::size_t block) {
  CursorReportCatcher catcher;
  Caught c;
  auto put = [&](const uint8_t* p, std::size_t n) { c.keys.append(reinterpret_cast<const char*>(p), n); };
  for (std::size_t at = 0; at < in.size(); at += block)
    catcher.Receive(reinterpret_cast<const uint8_t*>(in.data()) + at, std::min(block, in.size() - at), 0, put);
  catcher.Release(CursorReportCatcher::kHoldMs, put);  // what is left held goes on
  c.report = catcher.Report();
  return c;
}

TEST(CursorReportCatcher, TakesTheReportOutAndLetsTheRestThrough) {
  const struct {
    const char* name;
    std::string in, keys;
    int row, column;  // 0: no report
  } cases[] = {
      {"a report alone", "\x1b[24;2R", "", 24, 2},
      {"typed around it", "ab\x1b[1;3Rcd", "abcd", 1, 3},
      {"an arrow key before it", "\x1b[A\x1b[5;2R", "\x1b[A", 5, 2},
      {"a lone ESC before it", "\x1b\x1b[5;2R", "\x1b", 5, 2},
      {"only the first report", "\x1b[1;2R\x1b[1;3R", "\x1b[1;3R", 1, 2},
      {"keys that only look like one", "\x1b[24R\x1b[;2R\x1b[1;R", "\x1b[24R\x1b[;2R\x1b[1;R", 0, 0},
      {"too many digits", "\x1b[123456;2R", "\x1b[123456;2R", 0, 0},
      {"five digits are a report", "\x1b[99999;99999R", "", 99999, 99999},
      {"cut short at the end", "x\x1b[24;", "x\x1b[24;", 0, 0},
      {"no ESC at all", "hello\r", "hello\r", 0, 0},
      {"CP437 bytes", "\xC3\xA4\x1b\xFF", "\xC3\xA4\x1b\xFF", 0, 0},
  };
  for (const auto& c : cases) {
    for (std::size_t block : {c.in.size(), std::size_t{1}, std::size_t{3}}) {
      if (block == 0) continue;
      const Caught got = Feed(c.in, block);
      EXPECT_EQ(got.keys, c.keys) << c.name << ", blocks of " << block;
      EXPECT_EQ(got.report.has_value(), c.row != 0) << c.name << ", blocks of " << block;
      if (got.report && c.row != 0) {
        EXPECT_EQ(got.report->row, static_cast<uint32_t>(c.row)) << c.name;
        EXPECT_EQ(got.report->column, static_cast<uint32_t>(c.column)) << c.name;
      }
    }
  }
}

// A report that stops short is held only for a while: the caller's own ESC
// reaches the door, a little late, and the report's rest can still follow
// within that while.
TEST(CursorReportCatcher, HoldsAReportBegunForAWhileOnly) {
  CursorReportCatcher catcher;
  std::string keys;
  auto put = [&](const uint8_t* p, std::size_t n) { keys.append(reinterpret_cast<const char*>(p), n); };
  auto feed = [&](const char* s, uint64_t at) {
    catcher.Receive(reinterpret_cast<const uint8_t*>(s), std::char_traits<char>::length(s), at, put);
  };
  feed("\x1b", 1000);
  EXPECT_TRUE(catcher.Holding());
  EXPECT_EQ(catcher.HoldUntil(), 1000 + CursorReportCatcher::kHoldMs);
  catcher.Release(1000 + CursorReportCatcher::kHoldMs - 1, put);
  EXPECT_EQ(keys, "");
  catcher.Release(1000 + CursorReportCatcher::kHoldMs, put);
  EXPECT_EQ(keys, "\x1b");
  EXPECT_FALSE(catcher.Holding());

  // Each byte that goes on with the report gives it the while again (a
  // slow serial line sends it a byte at a time).
  feed("\x1b[2", 2000);
  feed("4;", 2150);
  catcher.Release(2300, put);
  EXPECT_TRUE(catcher.Holding());
  feed("2R", 2300);
  EXPECT_EQ(keys, "\x1b");
  ASSERT_TRUE(catcher.Report().has_value());
  EXPECT_EQ(catcher.Report()->column, 2u);
  // After the report every byte goes through, ESC too.
  feed("\x1b", 2400);
  EXPECT_FALSE(catcher.Holding());
  EXPECT_EQ(keys, "\x1b\x1b");
}

}  // namespace
}  // namespace vek::platform
