// The FOSSIL driver in memory, for tests: scripted input, a carrier that
// drops at a chosen moment, and a record of every call that matters.
#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "tests/support/fake_fossil.h"

namespace vek::platform {
namespace {

std::string Hex(uint8_t v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

// Fakes step time in small slices so that a keyboard script, whose next
// moment they cannot see, is still noticed close to its moment.
constexpr uint64_t kFakeSliceMs = 100;

}  // namespace

bool FakeFossil::Carrier() const { return GetClock().MonotonicMs() < carrier_drop_ms_; }

void FakeFossil::SetParameters(uint8_t parameter_byte) { calls.push_back("00h " + Hex(parameter_byte)); }

void FakeFossil::Transmit(uint8_t ch) { sent_ += static_cast<char>(ch); }

uint8_t FakeFossil::Receive() {
  calls.push_back("02h");
  while (!input_.empty() || Carrier()) {
    uint64_t now = GetClock().MonotonicMs();
    if (!input_.empty() && input_.front().at_ms <= now) {
      uint8_t ch = input_.front().ch;
      input_.pop_front();
      return ch;
    }
    if (input_.empty() && carrier_drop_ms_ == UINT64_MAX) return 0;  // nothing will ever come
    Wait(-1, 1000);
  }
  return 0;
}

uint16_t FakeFossil::Status() {
  uint16_t status = fossil_status::kOutputEmpty | fossil_status::kOutputRoom;
  if (Carrier()) status |= fossil_status::kCarrier;
  if (!input_.empty() && input_.front().at_ms <= GetClock().MonotonicMs())
    status |= fossil_status::kInputReady;
  return status;
}

FossilInitResult FakeFossil::Initialise(uint8_t port) {
  calls.push_back("04h");
  initialised_port = port;
  return {answer_ax, answer_revision};
}

void FakeFossil::Deinitialise() { calls.push_back("05h"); }
void FakeFossil::SetDtr(bool on) {
  if (on_dtr) on_dtr(on);
  calls.push_back(on ? "06h 1" : "06h 0");
}
void FakeFossil::WaitSent(uint32_t at_most_ms) { calls.push_back("sent? " + std::to_string(at_most_ms)); }
void FakeFossil::PurgeOutput() { calls.push_back("09h"); }
void FakeFossil::SetFlowControl(uint8_t mask) { calls.push_back("0Fh " + Hex(mask)); }

void FakeFossil::Wait(int, uint32_t timeout_ms) {
  uint64_t now = GetClock().MonotonicMs();
  uint64_t step = std::min<uint64_t>(timeout_ms, kFakeSliceMs);
  if (!input_.empty() && input_.front().at_ms > now) step = std::min(step, input_.front().at_ms - now);
  if (carrier_drop_ms_ > now) step = std::min(step, carrier_drop_ms_ - now);
  if (step > 0) GetClock().WaitMs(static_cast<uint32_t>(step));
}

void FakeFossil::Send(uint64_t at_ms, const std::string& bytes) {
  for (char c : bytes) input_.push_back({at_ms, static_cast<uint8_t>(c)});
}

}  // namespace vek::platform
