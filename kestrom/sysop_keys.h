// The sysop's keys and the one way a call ends early. The dispatcher here
// knows the status pages, the time keys, return to the board and hang-up;
// the keys for chat, shell, security change and lock-out are
// handed to the handler that their module installs.
#pragma once

#include <cstdint>

namespace vek {

// If a local key is waiting (and sysop keys are enabled), reads it as a scan
// code and carries out its function; returns the code, else a space.
uint8_t DispatchSysopKey();
// Carries out the function bound to a scan code already read.
void HandleSysopScanCode(uint8_t scan_code);

// Ends the call and the program: drain, the box, hang-up, EXITINFO.BBS,
// exit with ErrorExitCode. Never returns.
[[noreturn]] void EndCall();

// A module that binds further keys installs its handler here; it returns
// true when it took the key.
using SysopKeyHandler = bool (*)(uint8_t scan_code);
void SetMoreSysopKeys(SysopKeyHandler handler);

}  // namespace vek
