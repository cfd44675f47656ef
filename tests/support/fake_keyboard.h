// A scripted keyboard for tests.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pc/keyboard.h"

namespace vek::platform {

// A script of keys, each due at a moment of the clock in use. Reading a key
// that is not yet due waits on the clock until it is.
class FakeKeyboard final : public Keyboard {
 public:
  void Type(uint64_t at_ms, uint8_t key) { keys_.push_back({at_ms, key}); }
  void TypeExtended(uint64_t at_ms, uint8_t scan_code) {
    Type(at_ms, 0);
    Type(at_ms, scan_code);
  }
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  bool ExtendedKeyWaiting() override;
  bool Lost() override;
  bool Empty() const { return keys_.empty(); }
  // The sysop's terminal goes away at this moment: keys still due before
  // it are read, none after.
  void LoseAt(uint64_t at_ms) { lost_at_ms_ = at_ms; }

 private:
  struct Key {
    uint64_t at_ms;
    uint8_t key;
  };
  std::deque<Key> keys_;
  uint64_t lost_at_ms_ = UINT64_MAX;
};

}  // namespace vek::platform
