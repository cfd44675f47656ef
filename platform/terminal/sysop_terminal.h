// The sysop's terminal: the video memory shown on the process's controlling
// terminal (CP437 glyphs as Unicode, 16 colours, blink, only changed cells,
// at most about 30 frames a second plus a final one), and the keyboard read
// from it as a PC keyboard. Without a terminal the programs run headless:
// nothing is drawn, no key ever comes. The monochrome adapter is shown as an
// MDA shows it: grey, bright, underline (foreground 1), reverse (70h) and
// invisible (00h). Keys are read raw: Ctrl-C is the key 3, not a stop.
#pragma once

#include <string>

#include "platform/pc/keyboard.h"

namespace vek::platform {

struct SysopTerminalOptions {
  // False keeps the console headless even on a terminal (the door with the
  // stdio endpoint: the caller owns that terminal).
  bool allowed = true;
  // True for vek_prg: the last screen stays visible after the program ends.
  bool leave_final_screen = false;
};

// Takes over the controlling terminal when there is one and it is allowed.
// True when the screen is now shown there; false when headless.
bool StartSysopTerminal(const SysopTerminalOptions& options);
bool SysopTerminalActive();

// Brings every screen the sysop watches up to date: this terminal (what
// changed since the last frame, without `force` at most about 30 times a
// second) and an attached console, each a wait watcher. Cheap when nothing
// changed. Real clock waits and the terminal keyboard's polls call it, so
// drawing keeps up without the programs asking.
void RefreshSysopTerminal(bool force = false);

// Milliseconds until the terminal needs a look again (a held-back frame is
// due, or a lone ESC becomes the ESC key); -1 when it needs none. A wait
// that polls the keyboard's WaitDescriptor() should wake by then and call
// KeyWaiting().
int SysopTerminalAttentionMs();

// Hands the terminal back to a child program (the sysop's shell) and takes
// it over again afterwards, redrawing everything.
void SuspendSysopTerminal();
void ResumeSysopTerminal();

// Draws the final frame and gives the terminal back. Also runs at every
// program end through the exit hooks. Writes VEK_SCREEN_DUMP and
// VEK_SCREEN_IMAGE when set.
void StopSysopTerminal();

// The screen as 25 lines of text (UTF-8), as VEK_SCREEN_DUMP writes it.
std::string ScreenAsText();

// The PC keyboard read from the terminal: F1..F10, arrows and Alt-letters
// (ESC quickly followed by a letter) as 0 and the scan code, ESC alone as
// 27. Headless (or while suspended) it has no key and no descriptor, and
// ReadKey returns 0 at once.
Keyboard& SysopKeyboard();

}  // namespace vek::platform
