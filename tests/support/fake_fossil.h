// The FOSSIL driver in memory, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/line/fossil.h"

namespace vek::platform {

// A driver in memory for tests: bytes sent are kept, bytes for the door are
// scripted at moments of the clock in use, the carrier can be dropped at a
// moment, and every driver call is recorded.
class FakeFossil final : public FossilDriver {
 public:
  // What function 04h answers.
  uint16_t answer_ax = kFossilSignature;
  uint8_t answer_revision = 5;
  // What Terminal answers.
  CallerTerminal terminal;

  void SetParameters(uint8_t parameter_byte) override;
  void Transmit(uint8_t ch) override;
  uint8_t Receive() override;
  uint16_t Status() override;
  FossilInitResult Initialise(uint8_t port) override;
  void Deinitialise() override;
  void SetDtr(bool on) override;
  void PurgeOutput() override;
  void SetFlowControl(uint8_t mask) override;
  void Wait(int keyboard_fd, uint32_t timeout_ms) override;
  CallerTerminal Terminal() const override { return terminal; }
  bool HasDtrWire() const override { return dtr_wire; }
  void WaitSent(uint32_t at_most_ms) override;

  // A serial line with a modem (the default), or a socket, stdio, a pipe.
  bool dtr_wire = true;
  // Called at each DTR change, before it is recorded: what the test needs to
  // see at that moment (the board's files as they then are).
  std::function<void(bool on)> on_dtr;

  // Input from the caller, due at a moment of the clock (monotonic ms).
  void Send(uint64_t at_ms, const std::string& bytes);
  // The caller hangs up at this moment.
  void DropCarrierAt(uint64_t at_ms) { carrier_drop_ms_ = at_ms; }
  // Bytes the door sent.
  const std::string& Sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }

  // The calls made, as short names ("04h", "0Fh FB", "00h 23", "06h 1"...).
  std::vector<std::string> calls;
  int initialised_port = -1;

 private:
  bool Carrier() const;
  struct Input {
    uint64_t at_ms;
    uint8_t ch;
  };
  std::deque<Input> input_;
  std::string sent_;
  uint64_t carrier_drop_ms_ = UINT64_MAX;
};

}  // namespace vek::platform
