/*
 * Plays scripted keys against the clock in use: the queries compare the front key's moment with
 * now, and a read waits out the gap.
 */
#include "tests/support/fake_keyboard.h"

#include "platform/clock.h"

namespace vek::platform {

bool FakeKeyboard::ExtendedKeyWaiting() { return KeyWaiting() && keys_.front().key == 0; }

bool FakeKeyboard::KeyWaiting() {
  return !keys_.empty() && keys_.front().at_ms <= GetClock().MonotonicMs() && keys_.front().at_ms < lost_at_ms_;
}

// A key due before the loss holds this false until it is read, even when the moment has passed.
bool FakeKeyboard::Lost() { return GetClock().MonotonicMs() >= lost_at_ms_ && !KeyWaiting(); }

uint8_t FakeKeyboard::ReadKey() {
  if (keys_.empty()) return 0;
  uint64_t now = GetClock().MonotonicMs();
  if (keys_.front().at_ms > now) GetClock().WaitMs(static_cast<uint32_t>(keys_.front().at_ms - now));
  uint8_t key = keys_.front().key;
  keys_.pop_front();
  return key;
}

}  // namespace vek::platform
