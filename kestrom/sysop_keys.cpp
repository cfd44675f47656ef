// The sysop's keys and EndCall.
#include "kestrom/sysop_keys.h"

#include "kestrom/door_board.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_functions.h"
#include "platform/crt_console.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/sysop_terminal.h"

namespace vek {
namespace {

namespace scan = platform::scan;

// Null until a module installs one. It is asked only about codes the switch below leaves over, so
// it can take Alt-S from SysopFunctionKey, but not F1 or Alt-H.
SysopKeyHandler g_more_keys = nullptr;

// One box row of 20 characters: two edges around 18 fills, or around a middle that must itself be
// 18 wide, since it is neither padded nor cut.
Text Edge(char left, char fill, char right, std::string_view middle = {}) {
  Text t;
  t += left;
  if (middle.empty()) {
    for (int i = 0; i < 18; ++i) t += fill;
  } else {
    t += middle;
  }
  t += right;
  return t;
}

void ChangeTime(int delta) {
  DoorState& door = Door();
  ShowStatusPage(0);
  // Left and used move in opposite directions, so their sum stays the same: 10 left and 20 used
  // become 11 and 19 on a +1.
  door.MinutesLeft = static_cast<int16_t>(door.MinutesLeft + delta);
  door.MinutesUsed = static_cast<int16_t>(door.MinutesUsed - delta);
  ShowTimeLeftField();
  if (door.MinutesLeft == 0) TimeUp();
  if (door.MinutesLeft == 1) TimeWarning(1);
  if (door.MinutesLeft == 2) TimeWarning(2);
}

}  // namespace

uint8_t SysopWindowAttr() {
  const SystemConfig& config = DoorConfig();
  // The background fills bits 4 to 6, while the foreground brings its low four bits and bit 7, the
  // blink bit. Background 1 with foreground 15 gives 0x1F.
  return static_cast<uint8_t>(((config.WindowBackground() & 7) << 4) | (config.WindowForeground() & 0x8F));
}

void SysopBoxRow(int row, std::string_view text) {
  const char go[4] = {'\x16', '\x08', static_cast<char>(row), static_cast<char>(30)};
  WriteLocal(std::string_view(go, 4));
  WriteLocal(text);
}

void SetMoreSysopKeys(SysopKeyHandler handler) { g_more_keys = handler; }

uint8_t DispatchSysopKey() {
  // Only an extended key is taken here, both its bytes at once: an ordinary
  // key waiting is the next GetKey's to read, not a scan code.
  platform::Keyboard& keyboard = platform::GetKeyboard();
  if (!Door().SysopKeysEnabled || !keyboard.ExtendedKeyWaiting()) return ' ';
  const uint8_t code = platform::ReadPcKey(keyboard).code;
  HandleSysopScanCode(code);
  return code;
}

void HandleSysopScanCode(uint8_t code) {
  DoorState& door = Door();
  if (code >= scan::kF1 && code <= scan::kF10) {
    // This relies on the codes for F1 to F10 being consecutive: kF1 + 2 gives key 3.
    ShowStatusPage(StatusPageOfKey(code - scan::kF1 + 1));
    return;
  }
  switch (code) {
    case scan::kAltR:
      SetCallLocal();  // the line stays up: the board takes the caller back
      // EndCall never returns, so control cannot fall into the Alt-H case.
      EndCall();
    case scan::kAltH:
      if (!door.SysopKeysRestricted) EndCall();
      return;
    case scan::kAltN:
      if (!door.SysopKeysRestricted) ToggleSysopNext();
      return;
    case scan::kUp:
      if (!door.RawMode) ChangeTime(+1);
      return;
    case scan::kDown:
      if (!door.RawMode) ChangeTime(-1);
      return;
    default:
      if (g_more_keys && g_more_keys(code)) return;
      SysopFunctionKey(code);
      return;
  }
}

void EndCall() {
  DoorState& door = Door();
  // An open security box holds LocalMode at true, which would make a remote call look local and
  // skip DropLine below. The call's own value therefore goes back first; after Alt-R it is true
  // and the line stays up.
  door.LocalMode = CallIsLocal();
  DrainOutput();
  platform::CrtSetTextAttr(SysopWindowAttr());
  SysopBoxRow(10, Edge('\xC9', '\xCD', '\xBB').view());
  SysopBoxRow(11, Edge('\xBA', ' ', '\xBA').view());
  SysopBoxRow(12, Edge('\xBA', ' ', '\xBA', " Terminating call ").view());
  SysopBoxRow(13, Edge('\xBA', ' ', '\xBA').view());
  SysopBoxRow(14, Edge('\xC8', '\xCD', '\xBC').view());
  platform::RefreshSysopTerminal(true);  // the sysop sees the box while the line drops
  if (!door.LocalMode) DropLine();
  platform::CrtSetTextAttr(7);
  platform::CrtClearWindow();
  // Must precede SaveExitInfo, or a lock-out cut short would be saved with the old level.
  if (door.LockingOut) DoorExitInfo().User().SetSecurity(0);
  SaveExitInfo(DoorExitInfo());
  platform::ExitProgram(door.ErrorExitCode);
}

}  // namespace vek
