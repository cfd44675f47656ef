// The BIOS keyboard: "a key is waiting" and "read one key". An extended key
// is read as 0 followed by its PC scan code (F1..F10 59..68, Up 72, Down 80,
// Alt-letters by the PC table).
#pragma once

#include <cstdint>
#include <deque>

namespace vek::platform {

namespace scan {
constexpr uint8_t kAltR = 19, kAltS = 31, kAltH = 35, kAltJ = 36, kAltL = 38, kAltC = 46,
                  kAltN = 49;
constexpr uint8_t kF1 = 59, kF10 = 68, kUp = 72, kDown = 80;
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyWaiting() = 0;
  // One byte of the key stream; waits when nothing is there.
  virtual uint8_t ReadKey() = 0;
  // True when the next key waiting is an extended one (its 0 comes next),
  // so that a reader of extended keys can leave an ordinary key alone.
  virtual bool ExtendedKeyWaiting() = 0;
  // A descriptor that turns readable when a key may be waiting, for blocking
  // waits; -1 when there is none (a fake, or no terminal).
  virtual int WaitDescriptor() { return -1; }
  // True once no key can ever come again: the sysop's terminal has gone
  // away (hung up, closed). A wait for a key must not go on waiting then.
  // A keyboard that never had a terminal (headless) is not lost.
  virtual bool Lost() { return false; }
};

// The keyboard in use: none (never a key) unless a program or test set one.
Keyboard& GetKeyboard();
void SetKeyboard(Keyboard* keyboard);

class NoKeyboard final : public Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 0; }
  bool ExtendedKeyWaiting() override { return false; }
};

// One whole key: an ordinary key's byte, or an extended key's scan code.
struct PcKey {
  uint8_t code = 0;
  bool extended = false;
};

// Reads one key with both bytes of an extended key taken together: a second
// extended key that follows at once must not have its 0 read as the first
// one's scan code, or every other key of a held arrow would be lost.
PcKey ReadPcKey(Keyboard& keyboard);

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
