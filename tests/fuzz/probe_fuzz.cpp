// The catcher of the terminal's answer on a ",auto" line, fed what a caller
// might send in pieces the input chooses, some of them after a pause long
// enough to let held bytes go. Nothing is lost, doubled or reordered: the
// keys are the input less at most one report, however it was cut.
#include <string>

#include "platform/line/line_probe.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vek::platform::CursorReportCatcher;
  vek::testing_support::Input in(data, size);
  const std::string text = in.Rest();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());

  // All at once, and then with everything held let go.
  CursorReportCatcher whole;
  std::string keys;
  auto put = [&](const uint8_t* p, std::size_t n) { keys.append(reinterpret_cast<const char*>(p), n); };
  whole.Receive(bytes, text.size(), 0, put);
  whole.Release(CursorReportCatcher::kHoldMs, put);
  VEK_FUZZ_CHECK(!whole.Holding());
  VEK_FUZZ_CHECK(whole.Report().has_value() == (keys.size() < text.size()));
  VEK_FUZZ_CHECK(keys.size() <= text.size());
  if (!whole.Report()) VEK_FUZZ_CHECK(keys == text);

  // In pieces (each piece's size from its first byte) with no pause: the same.
  CursorReportCatcher cut;
  std::string cut_keys;
  auto put_cut = [&](const uint8_t* p, std::size_t n) { cut_keys.append(reinterpret_cast<const char*>(p), n); };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = std::min<std::size_t>(1 + bytes[at] % 7, text.size() - at);
    cut.Receive(bytes + at, n, 0, put_cut);
    at += n;
  }
  cut.Release(CursorReportCatcher::kHoldMs, put_cut);
  VEK_FUZZ_CHECK(cut_keys == keys);

  // With a pause after every piece that ends in a digit: a report may be
  // lost to it, a byte never.
  CursorReportCatcher slow;
  std::string slow_keys;
  auto put_slow = [&](const uint8_t* p, std::size_t n) { slow_keys.append(reinterpret_cast<const char*>(p), n); };
  uint64_t now = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = std::min<std::size_t>(1 + bytes[at] % 5, text.size() - at);
    slow.Receive(bytes + at, n, now, put_slow);
    at += n;
    if (text[at - 1] >= '0' && text[at - 1] <= '9') now += CursorReportCatcher::kHoldMs;
    slow.Release(now, put_slow);
  }
  slow.Release(now + CursorReportCatcher::kHoldMs, put_slow);
  VEK_FUZZ_CHECK(!slow.Holding());
  VEK_FUZZ_CHECK(slow.Report().has_value() == (slow_keys.size() < text.size()));
  if (!slow.Report()) VEK_FUZZ_CHECK(slow_keys == text);
  return 0;
}
