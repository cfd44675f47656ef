// Keyboard selection and the scripted fake.
#include "platform/keyboard.h"

#include "platform/clock.h"

namespace vek::platform {
namespace {
// Hands out the keyboard in use, or one that never has a key, and plays scripted keys against the
// clock. Only the front of the script is looked at, so keys come in the order typed.
Keyboard* g_keyboard = nullptr;
}

Keyboard& GetKeyboard() {
  static NoKeyboard none;
  return g_keyboard ? *g_keyboard : none;
}
void SetKeyboard(Keyboard* keyboard) { g_keyboard = keyboard; }

PcKey ReadPcKey(Keyboard& keyboard) {
  PcKey key;
  key.code = keyboard.ReadKey();
  // An empty script reads as 0 twice, giving an extended key with code 0.
  if (key.code == 0) {
    key.extended = true;
    key.code = keyboard.ReadKey();
  }
  return key;
}

bool FakeKeyboard::ExtendedKeyWaiting() { return KeyWaiting() && keys_.front().key == 0; }

// After LoseAt(500), a key due at 499 still counts as waiting, one due at 500 does not.
bool FakeKeyboard::KeyWaiting() {
  return !keys_.empty() && keys_.front().at_ms <= GetClock().MonotonicMs() && keys_.front().at_ms < lost_at_ms_;
}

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
