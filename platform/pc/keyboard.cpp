// Keyboard selection.
#include "platform/pc/keyboard.h"

namespace vek::platform {
namespace {
// Borrowed, not owned: nothing here deletes it, and null makes GetKeyboard fall back.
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
  // Up arrives as 0 then 72 and becomes code 72, extended; NoKeyboard yields code 0, extended.
  if (key.code == 0) {
    key.extended = true;
    key.code = keyboard.ReadKey();
  }
  return key;
}

}  // namespace vek::platform
