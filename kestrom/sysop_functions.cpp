// The sysop's shell, security change and lock-out.
//
// Where these deliberately differ from the board's old door: the caller's
// output drains before the shell starts, since nothing sends it while the
// shell runs (the caller would see the shelled notice only after); the
// shell puts back the window the door had (rows 1 to 25 while F10 has hidden the
// status rows), not always rows 1 to 23; the security change puts the
// cursor back where it was before the box although the status line's
// refresh saves the cursor again while the box is open, puts back the exact
// text attribute (a plain-text caller has no colour code that would), and
// holds a level typed beyond 65535 at 65535 rather than wrapping it, and
// leaves the level as it was when the sysop typed ESC in the answer, full
// or not; the box's wait sees the caller hang up and ends the call at once,
// the level as it was before the box; while the box is open the keys that
// would take over the local screen or write to the caller behind it (chat,
// shell, a second security box, lock-out) do nothing; a caller who hangs up
// while LOCKOUT is shown is locked out all the same.
#include "kestrom/sysop_functions.h"

#include "common/text_helpers.h"
#include "kestrom/chat.h"
#include "kestrom/display_file.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"
#include "localterm/local_terminal.h"
#include "localterm/screen_save.h"
#include "platform/terminal/command_interpreter.h"
#include "platform/pc/crt.h"
#include "platform/pc/keyboard.h"

namespace vek {
namespace {

namespace scan = platform::scan;

constexpr std::string_view kShellBanner = "Type \"EXIT\" to return\r\n";

// The security box's hold on LocalMode: open, and the call's own value.
struct SecurityBox {
  bool open = false;
  bool call_local = false;
};
SecurityBox g_box;

// Closes the box also when the call ends inside it.
struct BoxHeld {
  ~BoxHeld() {
    g_box = {};
    FreeScreen();
  }
};

// The AVATAR cursor command, relative to the current window.
void GoTo(int row, int column) {
  const char command[4] = {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
  WriteLocal(std::string_view(command, 4));
}

Text ColourOf(const PcColour& colour) { return ColourCode(colour.Foreground, colour.Background); }

// The cursor the interpreter will restore with ESC "[u", set as a cursor
// report sets it.
void SetSavedCursor(uint16_t row, uint16_t column) {
  WriteLocal(Text("\x1b[" + NumberText(row) + ";" + NumberText(column) + "R").view());
}

void DrawSecurityBox() {
  const Text blank_row = "\xBA" + RepeatChar(' ', 18) + "\xBA";
  SysopBoxRow(10, Text("\xC9" + RepeatChar('\xCD', 4) + " Security: " + RepeatChar('\xCD', 3) + "\xBB").view());
  for (int row = 11; row <= 13; ++row) SysopBoxRow(row, blank_row.view());
  SysopBoxRow(14, Text("\xC8" + RepeatChar('\xCD', 18) + "\xBC").view());
}

}  // namespace

uint16_t SecurityOfAnswer(std::string_view answer) {
  const int32_t level = TextToInt32(answer);
  if (level < 0) return 0;
  if (level > 0xFFFF) return 0xFFFF;
  return static_cast<uint16_t>(level);
}

bool CallIsLocal() { return g_box.open ? g_box.call_local : Door().LocalMode; }

void SetCallLocal() {
  Door().LocalMode = true;
  g_box.call_local = true;
}

bool CallerGoneDuringBox() {
  if (!g_box.open || g_box.call_local) return false;
  // The line is asked as the call has it, not as the box borrowed it.
  DoorState& door = Door();
  door.LocalMode = false;
  const bool carrier = CarrierPresent();
  door.LocalMode = true;
  return !carrier;
}

void DosShell() {
  DoorState& door = Door();
  RememberColour();
  const PcColour colour = door.SavedColour;
  const bool was_frozen = door.TimeFrozen;
  door.TimeFrozen = true;

  FreshLine(FreshLineEnd::WithTick);
  WriteBoth(ColourCode(15, 0).view());
  WriteBothLn("Sysop shelled to DOS...");
  // Nothing moves the line while the shell runs: the caller is told first.
  DrainOutput();

  WriteLocal("\x1b[s");
  const platform::CrtWindow window = platform::CrtGetWindow();
  SaveScreen();
  platform::CrtSetWindow(1, 1, 80, 25);
  platform::CrtClearWindow();
  for (char c : kShellBanner) platform::CrtWrite(static_cast<uint8_t>(c));
  // The child is a process of its own: nothing it does to its directory
  // reaches the door's, so the door's needs no putting back.
  platform::GetCommandInterpreter().Run(platform::CommandInterpreterName(), std::string(kShellBanner));
  RestoreScreen();
  FreeScreen();
  platform::CrtSetWindow(window.left, window.top, window.right, window.bottom);
  WriteLocal("\x1b[u");

  WriteBothLn("Sysop returned from DOS...");
  WriteBoth(ColourOf(colour).view());
  door.TimeFrozen = was_frozen;
}

void ChangeSecurity() {
  DoorState& door = Door();
  const bool was_local = door.LocalMode;
  RememberColour();
  const PcColour colour = door.SavedColour;
  const uint8_t attr = platform::CrtTextAttr();
  WriteLocal("\x1b[s");
  const uint16_t row = SavedRow(), column = SavedColumn();
  SaveScreen();

  platform::CrtSetTextAttr(SysopWindowAttr());
  DrawSecurityBox();
  GoTo(12, 38);
  g_box = {true, was_local};
  const BoxHeld held;
  door.LocalMode = true;
  Text answer;
  bool escaped = false;
  ReadLine(answer, 5, NumberText(DoorExitInfo().User().Security()).view(), &escaped);
  // ESC is the sysop's way out of the box, however full the line: the
  // level stays as it was, rather than reading as a non-number (level 0,
  // a lock-out by mistake) or as the digits typed before it.
  if (!escaped) DoorExitInfo().User().SetSecurity(SecurityOfAnswer(answer.view()));
  door.LocalMode = g_box.call_local;
  g_box = {};

  RestoreScreen();
  FreeScreen();
  SetSavedCursor(row, column);
  WriteLocal("\x1b[u");
  WriteLocal(ColourOf(colour).view());
  platform::CrtSetTextAttr(attr);
  ShowSecurityField();
}

void LockOut() {
  // A caller who hangs up at LOCKOUT's page prompt, or a Ctrl-K X in it,
  // ends the call before the level below is set: EndCall sets it then.
  Door().LockingOut = true;
  if (!ShowFile("LOCKOUT", true, true, true, "")) {
    FreshLine();
    WriteBoth(ColourCode(12, 0).view());
    WriteBothLn("  ** LOCKING OUT USER **");
    WriteBothLn("  ** SECURITY LOCK-OUT COMPLETE **");
  }
  DoorExitInfo().User().SetSecurity(0);
  EndCall("the sysop locked the caller out (Alt-L), level 0");
}

bool SysopFunctionKey(uint8_t code) {
  const DoorState& door = Door();
  const bool refused = door.SysopKeysRestricted || g_box.open;
  switch (code) {
    case scan::kAltC:
      if (!refused && !door.InChat) ChatMode();
      return true;
    case scan::kAltJ:
      if (!refused) DosShell();
      return true;
    case scan::kAltS:
      if (!refused) ChangeSecurity();
      return true;
    case scan::kAltL:
      if (!refused) LockOut();
      return true;
    default:
      return false;
  }
}

}  // namespace vek
