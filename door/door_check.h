// vek_door --check: what the door reads for a call (CONFIG.RA, EXITINFO.BBS,
// USERON.BBS, DORINFO1.DEF and the line, VEK.CTL, vek_door.cfg), read as a
// call reads it, nothing written, and the warnings of VEK.CTL that every
// call also says on standard error.
#pragma once

#include <vector>

#include "rules/control_check.h"

namespace vek {

// Run in the node directory as a call would be; returns the exit code (0
// clean, 1 with warnings, 2 when a call could not start).
int CheckBoardForDoor();

// The places the door looks for VEK.CTL, once CONFIG.RA is read.
std::vector<Text> DoorControlPlaces();

// At a call's start: VEK.CTL's warnings for the sysop, on standard error
// (after the sysop's screen is gone when it shows), never to the caller.
void WarnAboutControlFileInCall(const ControlFiles& files);

}  // namespace vek
