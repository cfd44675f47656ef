// Finding out the caller's terminal on a ",auto" line, as many boards do:
// a two-byte UTF-8 character at the start of a line, then a cursor position
// request. A terminal that takes UTF-8 shows one character and reports
// column 2; one that shows each byte (CP437, Latin-1) reports column 3; a
// terminal without ANSI does not answer at all. The answer, ESC [ row ;
// column R, is the terminal's and never the caller's: it is taken out of the
// input wherever it turns up, a late one included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vek::platform {

// The bytes that ask, and those that wipe what the asking left on the
// caller's screen on a terminal of any kind (one without ANSI shows the
// request as text): back to the line's start, blanks over it, back again.
std::string_view TerminalProbe();
std::string_view TerminalProbeWipe();

struct CursorReport {
  uint32_t row = 0, column = 0;
};

// Whether the answer to TerminalProbe says the terminal takes UTF-8.
bool ReportMeansUtf8(const CursorReport& report);

// Takes the first cursor position report out of the caller's bytes and
// lets every other byte through in order. Bytes that may begin a report are
// held while it goes on; a report that stops short for kHoldMs (a lone ESC
// the caller typed, an arrow key cut by the line) goes on as keys after all.
class CursorReportCatcher {
 public:
  static constexpr uint64_t kHoldMs = 200;

  // Feeds the bytes that came at `now_ms`; what is no report goes to
  // `put(const uint8_t*, std::size_t)` in runs.
  template <class Put>
  void Receive(const uint8_t* bytes, std::size_t n, uint64_t now_ms, Put&& put) {
    uint8_t run[kRun];
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (used + kMaxHeld + 1 > kRun) {
        put(run, used);
        used = 0;
      }
      used += Step(bytes[i], run + used);
    }
    if (held_ > 0) held_at_ms_ = now_ms;
    if (used > 0) put(run, used);
  }

  // Lets the held bytes go on as keys once the report has stopped short.
  template <class Put>
  void Release(uint64_t now_ms, Put&& put) {
    if (held_ == 0 || now_ms < HoldUntil()) return;
    const std::size_t n = held_;
    Reset();
    put(held_bytes_, n);
  }

  bool Holding() const { return held_ > 0; }
  uint64_t HoldUntil() const { return held_at_ms_ + kHoldMs; }
  // The report caught; once there is one, every byte goes through.
  const std::optional<CursorReport>& Report() const { return report_; }

 private:
  // ESC [, up to five digits, ";", up to five digits: R is the end.
  static constexpr std::size_t kMaxDigits = 5;
  static constexpr std::size_t kMaxHeld = 2 + kMaxDigits + 1 + kMaxDigits;
  static constexpr std::size_t kRun = 256;
  enum class State : uint8_t { Idle, Esc, Row, Column };

  // One byte: what it lets through into `out` (held bytes that turned out
  // to be no report, then the byte itself), at most kMaxHeld + 1 bytes.
  std::size_t Step(uint8_t b, uint8_t* out);
  void Hold(uint8_t b) { held_bytes_[held_++] = b; }
  void Reset() {
    state_ = State::Idle;
    held_ = digits_ = 0;
    row_ = column_ = 0;
  }

  State state_ = State::Idle;
  uint8_t held_bytes_[kMaxHeld] = {};
  std::size_t held_ = 0, digits_ = 0;
  uint32_t row_ = 0, column_ = 0;
  uint64_t held_at_ms_ = 0;
  std::optional<CursorReport> report_;
};

}  // namespace vek::platform
