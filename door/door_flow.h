// The door's call flow: its phases from module start-up to the closing
// line, with DORINFO1.DEF, vek_door.cfg, the banner and FatalExit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/lenstr.h"
#include "door/caller_line.h"
#include "door/ratio_report.h"

namespace vek {

// Clears the local screen, writes "error: " and the message on it
// (standard error too when headless), then the next step when there is
// one, and ends with exit code 1.
[[noreturn]] void FatalExit(std::string_view message, std::string_view next_step = {});

// What the sysop does about the door's own errors: the line after each.
inline constexpr char kDorInfoNextStep[] =
    "run vek_door in the caller's node directory, where the board left DORINFO1.DEF";
inline constexpr char kPortLineNextStep[] =
    "line 4 of DORINFO1.DEF must be COM0 (a local call) or COM1 to COM4, in capitals, with nothing after it";
inline constexpr char kDoor32NextStep[] =
    "set VEK_COMn for the port, or have the board write the line's type and handle into DOOR32.SYS";
// VEK.CTL in none of the door's places, which it names.
std::string DoorControlFileNextStep();

// When the line is opened: local call or the line opened at the caller's
// speed, as `line` (TakeCallerLine's) names it.
void OpenCallerLine(const CallerLine& line);

// The colour strings for the caller's terminal mode.
DoorColours ReadDoorColours();

// The boxed banner.
void ShowBanner(const DoorColours& colours);

// The end up to the exit: the closing lines and the line's release.
void CloseDoor(const DoorColours& colours);

// The whole call, the local screen to the end; returns the exit code of the normal end.
int RunDoor();

// The call on the keyboard and line in use: the module start-ups after the
// local screen, then the board's files to the end (tests run this on fakes).
// The line RunDoor took with the local screen; without it the drop files are
// read here.
int RunCall(const std::optional<CallerLine>& taken = std::nullopt);
void StartDoorModules();

}  // namespace vek
