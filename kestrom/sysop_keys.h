// The sysop's keys and the one way a call ends early. The dispatcher here
// knows the status pages, the time keys, return to the board and hang-up;
// any other key goes first to a handler a further module may install, then
// to the chat, shell, security change and lock-out (sysop_functions.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

// If a local key is waiting (and sysop keys are enabled), reads it as a scan
// code and carries out its function; returns the code, else a space.
uint8_t DispatchSysopKey();
// Carries out the function bound to a scan code already read.
void HandleSysopScanCode(uint8_t scan_code);

// Ends the call and the program: drain, the box, EXITINFO.BBS, hang-up,
// exit with ErrorExitCode. `how` the call ended goes to the door's log;
// without it the log says what was found (a stop, the sysop's terminal
// gone, the caller gone). Never returns.
[[noreturn]] void EndCall(std::string_view how = {});

// A module that binds further keys installs its handler here; it returns
// true when it took the key.
using SysopKeyHandler = bool (*)(uint8_t scan_code);
void SetMoreSysopKeys(SysopKeyHandler handler);

// The sysop's boxes on the local screen (the call's end, the security
// change): the window colours of CONFIG.RA, and one row of a box whose
// left edge is column 30, placed with the AVATAR cursor command.
uint8_t SysopWindowAttr();
void SysopBoxRow(int row, std::string_view text);

}  // namespace vek
