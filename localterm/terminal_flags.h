// Settings of the local screen that the board's configuration gives the door
// and that the local terminal reads: all false until CONFIG.RA is loaded.
#pragma once

namespace vek {

struct TerminalFlags {
  bool MonoMode = false;        // monochrome screen: colour codes are dropped
  bool QuietMode = false;       // outside the paging hours: no bell, no music
  bool UseDirectVideo = false;  // write the screen straight into video memory
  bool UseSnowCheck = false;    // touch video memory only in the retrace
};

// The one set of flags of the process. Defined here so that the
// interpreter's colour changes read them without a call.
inline TerminalFlags& SharedTerminalFlags() {
  static TerminalFlags flags;
  return flags;
}

}  // namespace vek
