// The sysop's shell, security change and lock-out, and the binding of the
// keys for them and for the chat (Alt-J, Alt-S, Alt-L, Alt-C).
#pragma once

#include <cstdint>

#include "common/lenstr.h"

namespace vek {

// Alt-J: the command interpreter on the sysop's terminal, with the local
// screen saved around it and time standing still.
void DosShell();
// Alt-S: the pop-up box in which the sysop edits the caller's level.
void ChangeSecurity();
// Alt-L: level 0 and the end of the call. Never returns.
[[noreturn]] void LockOut();

// The level stored for the sysop's answer in the security box: the number,
// 0 for an empty or non-numeric answer, and a number beyond the level's
// range held at its nearest end (0 or 65535) rather than wrapped.
uint16_t SecurityOfAnswer(std::string_view answer);

// Carries out Alt-C, Alt-J, Alt-S or Alt-L with the key table's refusals;
// false for any other code.
bool SysopFunctionKey(uint8_t scan_code);

// The security box borrows LocalMode (so its prompt reads the local
// keyboard only); these give the call's own value while it does, so that
// a call ended meanwhile still hangs up a remote line, and Alt-R still
// leaves it up.
bool CallIsLocal();
void SetCallLocal();
// True when the caller of a remote call has hung up while the security box
// holds LocalMode (which keeps CarrierPresent from looking at the line).
bool CallerGoneDuringBox();

}  // namespace vek
