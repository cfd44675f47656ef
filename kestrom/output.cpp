// Output and colour for the caller and the sysop.
#include "kestrom/output.h"

#include "board/board_records.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/sysop_keys.h"
#include "localterm/local_terminal.h"
#include "platform/pc/crt.h"
#include "platform/line/fossil.h"

namespace vek {
namespace {

// Line feed before carriage return; FreshLine and SendClearScreen send it by itself, WithLineEnd
// appends it to a text.
constexpr std::string_view kLineEnd = "\n\r";

// Indexed by PC colour number, whose order differs from ANSI's: PC 1 is blue, ANSI 34, and PC 4 is
// red, ANSI 31. The leading "0;" clears a bold left by an earlier bright colour, and the closing
// semicolon lets a background part follow.
const char* const kForegroundPart[16] = {"0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;",
                                         "0;33;", "0;37;", "1;30;", "1;34;", "1;32;", "1;36;",
                                         "1;31;", "1;35;", "1;33;", "1;37;"};
// Same PC order; each entry carries the "m" that ends the sequence, so it has to come last.
const char* const kBackgroundPart[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};

Text WithLineEnd(std::string_view text) {
  Text line(text);
  line += kLineEnd;
  return line;
}

}  // namespace

// AVATAR wins when both modes are set.
TerminalMode CurrentTerminalMode() {
  const DoorState& door = Door();
  if (door.AvatarMode) return TerminalMode::Avatar;
  if (door.AnsiMode) return TerminalMode::Ansi;
  return TerminalMode::Plain;
}

// The text runs through the terminal emulation, so cursor and colour sequences in it take effect
// on the sysop's screen while nothing goes to the line.
void WriteLocal(std::string_view text) { EmulateText(text); }

void WriteLocalLn(std::string_view text) { WriteLocal(WithLineEnd(text).view()); }

// The text goes to the line and to the screen a run at a time; what the
// caller and the sysop see is what a character at a time would show, and a
// lost carrier still ends the call after the character on which it was found.
void WriteBoth(std::string_view text) {
  DoorState& door = Door();
  if (door.LocalMode) {
    EmulateText(text);
    return;
  }
  // Slow path: each character must have left the output buffer before the next one is sent.
  if (door.WaitEachChar) {
    for (char c : text) {
      const uint8_t ch = static_cast<uint8_t>(c);
      SendChar(ch);
      EmulateChar(ch);
      if (!CarrierPresent()) EndCall();
      DrainOutput();
    }
    return;
  }
  while (!text.empty()) {
    const std::size_t sent = SendBlock(text);
    // Only the part that was really sent is shown. If SendBlock takes 6 of 10 bytes, those 6
    // appear here and the other 4 wait for the next pass.
    EmulateText(text.substr(0, sent));
    if (!CarrierPresent()) EndCall();
    text.remove_prefix(sent);
  }
}

void WriteBothLn(std::string_view text) {
  WriteBoth(WithLineEnd(text).view());
  // Comes after the line end, so the minute work never splits the line.
  Tick();
}

void SendClearScreen() {
  const bool clear_allowed = (DoorExitInfo().User().Attribute() & 0x02) != 0;
  if (!clear_allowed) {
    WriteBoth(kLineEnd);
  } else if (CurrentTerminalMode() == TerminalMode::Ansi) {
    WriteBoth("\x1b[2J");
  } else {
    WriteBoth("\f");
  }
}

// AVATAR packs both colours into one byte: yellow 14 on blue 1 is 1 * 16 + 14 = 0x1E. ANSI joins
// the two table parts, here into ESC "[1;33;44m". A plain caller gets an empty text.
Text ColourCode(uint8_t foreground, uint8_t background) {
  Text code;
  switch (CurrentTerminalMode()) {
    case TerminalMode::Avatar:
      code += '\x16';
      code += '\x01';
      code += static_cast<char>((background * 16 + foreground) & 0xFF);
      break;
    case TerminalMode::Ansi:
      code += "\x1b[";
      // A foreground above 15 has no table entry and is left out; the sequence then sets the
      // background alone.
      if (foreground <= 15) code += kForegroundPart[foreground];
      code += kBackgroundPart[background & 7];
      break;
    case TerminalMode::Plain:
      break;
  }
  return code;
}

// The blink bit is dropped: 0x9E gives foreground 14 on background 1.
Text AttrColourCode(uint8_t attribute) {
  return ColourCode(attribute & 0x0F, static_cast<uint8_t>((attribute >> 4) & 0x07));
}

// Colours are kept as numbers and encoded only here, so the code fits the terminal mode in force
// now.
Text SavedColourCode() {
  const PcColour& saved = Door().SavedColour;
  return ColourCode(saved.Foreground, saved.Background);
}

// Reads the local screen's attribute, which follows the caller's colours because WriteBoth shows
// everything there too. Between EnterStatusArea and LeaveStatusArea it would pick up the status
// colours instead.
void RememberColour() {
  const uint8_t attr = platform::CrtTextAttr();
  Door().SavedColour = {static_cast<uint8_t>(attr & 0x0F), static_cast<uint8_t>((attr >> 4) & 0x07)};
}

// Attribute 3 is cyan on black.
void ResetColour() { WriteBoth(AttrColourCode(3).view()); }

void FreshLine(FreshLineEnd end) {
  // Saves the cursor on the local screen only, to learn its column; that column stands for the
  // caller's. A position saved earlier is overwritten.
  WriteLocal("\x1b[s");
  if (SavedColumn() > 1) {
    if (end == FreshLineEnd::WithTick) WriteBothLn("");
    else WriteBoth(kLineEnd);
  }
}

}  // namespace vek
