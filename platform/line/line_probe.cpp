// The probe of a ",auto" line and the catcher of its answer.
#include "platform/line/line_probe.h"

#include <cstring>

namespace vek::platform {
namespace {

constexpr uint8_t kEsc = 27;

// "ä" in UTF-8: neither byte is a C1 control to a terminal that reads
// bytes, so such a terminal shows two characters and nothing else happens.
constexpr char kProbe[] = "\r\xC3\xA4\x1b[6n";
// Wide enough for the most a terminal shows of the probe: two characters,
// and the request as text on one that knows no ANSI.
constexpr char kWipe[] = "\r      \r";

// The probe starts at column 1: one character on is column 2.
constexpr uint32_t kUtf8Column = 2;

}  // namespace

std::string_view TerminalProbe() { return {kProbe, sizeof kProbe - 1}; }

std::string_view TerminalProbeWipe() { return {kWipe, sizeof kWipe - 1}; }

bool ReportMeansUtf8(const CursorReport& report) { return report.column == kUtf8Column; }

std::size_t CursorReportCatcher::Step(uint8_t b, uint8_t* out) {
  if (report_) {
    out[0] = b;
    return 1;
  }
  const bool digit = b >= '0' && b <= '9';
  switch (state_) {
    case State::Idle:
      if (b == kEsc) {
        Hold(b);
        state_ = State::Esc;
        return 0;
      }
      out[0] = b;
      return 1;
    case State::Esc:
      if (b == '[') {
        Hold(b);
        state_ = State::Row;
        return 0;
      }
      break;
    case State::Row:
      if (digit && digits_ < kMaxDigits) {
        Hold(b);
        row_ = row_ * 10 + (b - '0');
        ++digits_;
        return 0;
      }
      if (b == ';' && digits_ > 0) {
        Hold(b);
        state_ = State::Column;
        digits_ = 0;
        return 0;
      }
      break;
    case State::Column:
      if (digit && digits_ < kMaxDigits) {
        Hold(b);
        column_ = column_ * 10 + (b - '0');
        ++digits_;
        return 0;
      }
      if (b == 'R' && digits_ > 0) {
        report_ = CursorReport{row_, column_};
        Reset();
        return 0;
      }
      break;
  }
  // No report after all: what was held goes on, and the byte that broke it
  // is looked at afresh (it may be the ESC of the real one).
  const std::size_t n = held_;
  std::memcpy(out, held_bytes_, n);
  Reset();
  return n + Step(b, out + n);
}

}  // namespace vek::platform
