// The sysop's status line on rows 24 and 25 of the local screen.
#include "kestrom/status_line.h"

#include <utility>

#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "localterm/local_terminal.h"
#include "platform/pc/crt.h"

namespace vek {
namespace {

// Holds the main window's colour from EnterStatusArea to LeaveStatusArea. There is one slot, so
// the pair must not be nested.
uint8_t g_main_window_attr = 7;

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The AVATAR cursor command, relative to the current window.
void GoTo(int row, int column) {
  // The array has no terminating zero, so its length is passed along.
  const char command[4] = {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
  WriteLocal(std::string_view(command, 4));
}

// Within the status window row 1 is screen row 24 and row 2 is screen row 25.
void At(int row, int column, std::string_view text) {
  GoTo(row, column);
  WriteLocal(text);
}

Text Num(int32_t v) { return NumberText(v); }

// Lowest bit first: 0x81 shows as "X------X".
Text FlagSet(uint8_t bits) {
  Text t;
  for (int bit = 0; bit < 8; ++bit) t += (bits & (1u << bit)) ? 'X' : '-';
  return t;
}

// What the line speaks to a remote caller; "?" when the terminal was asked
// and did not answer, so that CP437 is only the default.
Text CharsetField() {
  // A terminal that was never asked shows "[CP437]" without the question mark.
  const platform::CallerTerminal terminal = LineTerminal();
  if (terminal.charset == platform::LineCharset::Utf8) return "[UTF-8]";
  return terminal.asked && !terminal.answered ? "[CP437?]" : "[CP437]";
}

// Like the other page drawers, it writes its first text without a cursor command and so relies on
// EnterStatusArea(true) having just cleared the window. ShowSecurityField, ShowTimeLeftField and
// ToggleSysopNext rewrite single fields at the positions used here; move a field in both places.
void DrawMainPage() {
  const DoorState& door = Door();
  const ExitInfo& info = DoorExitInfo();
  const Text baud = Num(static_cast<int32_t>(CallerBaud(info.BaudRate())));
  WriteLocal((info.User().Name() + " of " + info.User().Location() + " at " + baud + " baud").view());
  At(1, 71, ("[Line: " + Num(door.LineNumber) + "]").view());
  At(2, 1, ("Security: " + Num(info.User().Security())).view());
  At(2, 18, ("Time: " + Num(door.MinutesLeft) + " mins").view());
  At(2, 71, "[F9]=Help");
  if (info.SysopNext()) At(2, 34, "[SN]");
  if (door.AnsiMode) At(2, 38, "[Ansi]");
  if (door.AvatarMode) At(2, 44, "[Avat]");
  if (door.LocalMode) At(2, 50, "[Local]");
  else At(2, 61, CharsetField().view());
  if (info.WantChat()) At(2, 50, "[Wantchat]");
}

void DrawPhonesPage() {
  ConstUserRef user = std::as_const(DoorExitInfo()).User();
  WriteLocal(("Voice#: " + user.VoicePhone()).view());
  At(1, 24, ("Lastcall     : " + user.LastTime() + " on " + DisplayDate(user.LastDate())).view());
  At(1, 58, ("First Call : " + DisplayDate(DoorExitInfo().FirstCallDate())).view());
  At(2, 1, ("Data #: " + user.DataPhone()).view());
  At(2, 24, ("Times called : " + Num(user.TimesCalled())).view());
  At(2, 58, ("Birthdate  : " + DisplayDate(DoorExitInfo().BirthDate())).view());
}

void DrawTransfersPage() {
  ConstUserRef user = std::as_const(DoorExitInfo()).User();
  WriteLocal(("Uploads: " + Num(user.UploadsK()) + "k, " + Num(user.Uploads()) + " files").view());
  At(1, 40, ("Downloads: " + Num(user.DownloadsK()) + "k, " + Num(user.Downloads()) + " files").view());
  At(2, 1, ("Flags:  (A): " + FlagSet(user.Flags(0)) + "  (B): " + FlagSet(user.Flags(1)) + "  (C): " +
            FlagSet(user.Flags(2)) + "  (D): " + FlagSet(user.Flags(3)))
               .view());
}

void DrawSystemPage() {
  const ExitInfo& info = DoorExitInfo();
  WriteLocal(("Lastcaller: " + info.LastCaller()).view());
  // ShowClockField refreshes the time at this same position.
  At(1, 68, ("[" + TimeOfDayText() + "]").view());
  const Text event_time = info.NextEventTime();
  // Only a time of exactly five characters counts as an event; otherwise the page shows "None" and
  // errorlevel 0.
  const bool has_event = event_time.size() == 5;
  At(2, 1, ("Next event: " + (has_event ? event_time : Text("None")) + ", Errorlevel: " +
            Num(has_event ? info.NextEventErrorlevel() : 0))
               .view());
  At(2, 48, ("Total system calls: " + Num(info.TotalCalls())).view());
}

void DrawMessagesPage() {
  const ExitInfo& info = DoorExitInfo();
  ConstUserRef user = info.User();
  WriteLocal(("Msgs Posted   : " + Num(user.MsgsPosted())).view());
  At(1, 30, ("Highread : " + Num(user.HighRead())).view());
  At(1, 65, ("Group : " + Num(user.Group())).view());
  At(2, 1, ("Netmailcredit : " + Num(user.Credit())).view());
  At(2, 30, ("Handle   : " + info.Handle()).view());
}

void DrawExtraTextPage() { WriteLocal(DoorExitInfo().ExtraText().view()); }

void DrawLibraryPage() {
  WriteLocalLn("             KESTROM v2.6 - Door/Communication Programming Unit");
  WriteLocal("             Vekmark door library for Linux: line, screen, keys and time");
}

// The first line's line end leads to the second row. The second is written without one, since a
// line end on the last row would scroll the two-row window.
void DrawUserLinesPage() {
  WriteLocalLn(Door().UserStatusLine1.view());
  WriteLocal(Door().UserStatusLine2.view());
}

void DrawHelpPage() {
  WriteLocalLn("  ALT: [C]hat [H]angup [J] Shell [S]ecurity [L]ock-out [N]extOn [R]eturn bbs");
  WriteLocal("  (ArrUp) Increase Time   (ArrDwn) Decrease time     [F1-F7] Extended Info ");
}

// Page 7 stands for "no status rows". The two rows are blanked in black, then the window is
// widened to all 25 rows so that the caller's text can use them.
void SwitchStatusRowsOff() {
  DoorState& door = Door();
  if (door.StatusLineOff || door.StatusPage == 7 || door.StatusPageLocked) return;
  door.StatusPage = 7;
  WriteLocal("\x1b[s");
  platform::CrtSetWindow(1, 24, 80, 25);
  WriteLocal("\x1b[40m");
  platform::CrtClearWindow();
  platform::CrtSetWindow(1, 1, 80, 25);
  WriteLocal("\x1b[u");
}

// Guards the single-field updates: on another page they would write over that page's text.
bool MainFieldShown() {
  const DoorState& door = Door();
  return !door.StatusLineOff && door.StatusPage == 0;
}

}  // namespace

// F1 to F6 give pages 0 to 5, F7 and F8 pages 10 and 11, F9 the help page 6, and F10 page 7, which
// switches the rows off. Any other key gives 99, for which ShowStatusPage draws nothing.
uint8_t StatusPageOfKey(int function_key) {
  static const uint8_t kPages[10] = {0, 1, 2, 3, 4, 5, 10, 11, 6, 7};
  return (function_key >= 1 && function_key <= 10) ? kPages[function_key - 1] : 99;
}

void EnterStatusArea(bool clear) {
  const SystemConfig& config = DoorConfig();
  // Colour and cursor are saved before the window changes. Text drawn before LeaveStatusArea must
  // not save the cursor again, or the main window's position is lost.
  g_main_window_attr = platform::CrtTextAttr();
  WriteLocal("\x1b[s");
  platform::CrtSetWindow(1, 24, 80, 25);
  uint8_t attr = platform::CrtTextAttr();
  // Puts in the background, then the foreground with its blink bit. With background 3 and
  // foreground 14, attribute 0x07 becomes 0x37 and then 0x3E; nothing of the old attribute
  // survives.
  attr = static_cast<uint8_t>((attr & 0x8F) | ((config.StatusBackground() & 7) << 4));
  attr = static_cast<uint8_t>((attr & 0x70) | (config.StatusForeground() & 0x8F));
  platform::CrtSetTextAttr(attr);
  if (clear) platform::CrtClearWindow();
}

void LeaveStatusArea() {
  // The window is set back first, so that the cursor is restored in the main window rather than in
  // the status rows.
  platform::CrtSetWindow(1, 1, 80, 23);
  WriteLocal("\x1b[u");
  platform::CrtSetTextAttr(g_main_window_attr);
}

void ShowStatusPage(uint8_t page) {
  DoorState& door = Door();
  if (page == 7) {
    SwitchStatusRowsOff();
    return;
  }
  // A page already on show is not redrawn, so calling this again does not refresh its figures; the
  // field functions do that for some of them.
  if (door.StatusLineOff || door.StatusPage == page || door.StatusPageLocked) return;
  void (*draw)() = nullptr;
  switch (page) {
    case 0: draw = DrawMainPage; break;
    case 1: draw = DrawPhonesPage; break;
    case 2: draw = DrawTransfersPage; break;
    case 3: draw = DrawSystemPage; break;
    case 4: draw = DrawMessagesPage; break;
    case 5: draw = DrawExtraTextPage; break;
    case 6: draw = DrawHelpPage; break;
    case 10: draw = DrawLibraryPage; break;
    case 11: draw = DrawUserLinesPage; break;
    // An unknown page leaves before anything has changed.
    default: return;
  }
  // Has to run while StatusPage still says 7, since that is what it tests, and before
  // EnterStatusArea, which saves the cursor position it may have moved.
  UnhideStatusLine();
  door.StatusPage = page;
  EnterStatusArea(true);
  draw();
  LeaveStatusArea();
}

void ShowSecurityField() {
  if (!MainFieldShown()) return;
  EnterStatusArea(false);
  // Padded to five places because the area is not cleared: after 32000, a level of 50 needs three
  // blanks to wipe the old digits.
  At(2, 1, ("Security: " + PadRight(NumberText(DoorExitInfo().User().Security()), 5)).view());
  LeaveStatusArea();
}

void ShowTimeLeftField() {
  if (!MainFieldShown()) return;
  EnterStatusArea(false);
  // The trailing blanks wipe what is left when the number gets shorter, as from 100 to 99. With
  // three digits the field ends at column 33, just before "[SN]".
  At(2, 18, ("Time: " + NumberText(Door().MinutesLeft) + " mins  ").view());
  LeaveStatusArea();
}

void ShowClockField() {
  const DoorState& door = Door();
  if (door.StatusLineOff || door.StatusPage != 3) return;
  EnterStatusArea(false);
  At(1, 68, ("[" + TimeOfDayText() + "]").view());
  LeaveStatusArea();
}

void ToggleSysopNext() {
  ExitInfo& info = DoorExitInfo();
  // The flag is changed even when the main page is not on show; only the drawing is skipped.
  info.SetSysopNext(!info.SysopNext());
  if (!MainFieldShown()) return;
  EnterStatusArea(false);
  // Four blanks, the width of "[SN]", take the mark away again.
  At(2, 34, info.SysopNext() ? "[SN]" : "    ");
  LeaveStatusArea();
}

// Frees rows 24 and 25 after page 7 let text run into them. It leaves StatusPage alone;
// ShowStatusPage sets it afterwards.
void UnhideStatusLine() {
  if (Door().StatusPage != 7) return;
  WriteLocal("\x1b[s");
  // With the cursor on row 23 or higher up, nothing needs to scroll.
  if (SavedRow() <= 23) return;
  const uint16_t column = SavedColumn();
  // Brings the cursor's line to row 23. From row 25 both line feeds scroll, 25 to 23; from row 24
  // the first only moves down and the second scrolls, 24 to 23. GoTo then puts the cursor back in
  // its column.
  WriteLocal("\n\r\n\r");
  platform::CrtSetWindow(1, 1, 80, 23);
  GoTo(23, column);
}

// Takes MM-DD-YY: "12-31-94" gives month 12, day "31" and year "94", so "31-Dec-94". The year is
// the last two characters whatever precedes them.
Text DisplayDate(std::string_view date) {
  const Text d(date);
  const int month = TextToInt16(LeftPart(d, 2));
  if (month < 1 || month > 12) return "Invalid";
  Text shown = RightPart(LeftPart(d, 5), 2) + "-" + kMonthNames[month - 1] + "-" + RightPart(d, 2);
  // Two digits, three letters, two digits and two dashes make 9; a shorter result means that the
  // date was incomplete.
  if (shown.size() != 9) return "Invalid";
  return shown;
}

}  // namespace vek
