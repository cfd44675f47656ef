// The sysop's status line: the bottom two rows of the local screen, with
// the main page and the extended pages shown by F1 to F10. Nothing of it is
// ever sent to the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

// The StatusPage number each function key shows (F1 = 1 .. F10 = 10).
uint8_t StatusPageOfKey(int function_key);

void EnterStatusArea(bool clear);
void LeaveStatusArea();
void ShowStatusPage(uint8_t page);
void ShowSecurityField();
void ShowTimeLeftField();
void ShowClockField();
void ToggleSysopNext();
void UnhideStatusLine();

// A board date MM-DD-YY as DD-Mon-YY, or "Invalid".
Text DisplayDate(std::string_view date);

}  // namespace vek
