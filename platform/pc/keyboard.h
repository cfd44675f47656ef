// The BIOS keyboard: "a key is waiting" and "read one key". An extended key
// is read as 0 followed by its PC scan code (F1..F10 59..68, Up 72, Down 80,
// Alt-letters by the PC table).
#pragma once

#include <cstdint>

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

}  // namespace vek::platform
