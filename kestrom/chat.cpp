// The sysop's chat. The word wrap learns the local cursor's column from the
// interpreter (ESC "[s") before each character; a word begun after a space
// past column 60 is kept in a buffer so that it can be taken back and
// written again on the next line when typing passes column 78.
//
// Where it deliberately differs from the board's old door: the sysop's ESC
// that ends the chat is not written to the caller (a lone ESC would open an
// escape sequence on the caller's terminal and swallow the first letter of
// what follows); a caller's ESC is a space even in raw mode; and a lost
// carrier while nobody types ends the call instead of waiting for ever;
// DEL, which most terminals send for their backspace key, is a backspace.
#include "kestrom/chat.h"

#include <cstdint>

#include "common/lenstr.h"
#include "kestrom/display_file.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/sysop_keys.h"
#include "localterm/local_terminal.h"
#include "platform/pc/keyboard.h"

namespace vek {
namespace {

constexpr uint8_t kEsc = 27, kBackspace = 8, kReturn = 13, kDelete = 127;
constexpr uint16_t kWordStartColumn = 60, kLastColumn = 78;

enum class Typist { Nobody, Sysop, Caller };

// The word wrap's state: the word being typed past column 60, and whether
// a space has been typed there.
struct WordWrap {
  Text word;
  bool space_seen = false;
};

void WriteOne(uint8_t ch) {
  const char c = static_cast<char>(ch);
  WriteBoth(std::string_view(&c, 1));
}

// A typed character on both screens: the word wrap, then the character
// itself.
void TypeChar(WordWrap& wrap, uint8_t ch) {
  WriteLocal("\x1b[s");
  const uint16_t column = SavedColumn();
  if (column > kWordStartColumn) {
    if (ch == ' ' && wrap.space_seen) {
      wrap.word.Truncate(0);
      wrap.space_seen = false;
    } else if (ch != kBackspace && wrap.space_seen) {
      wrap.word += static_cast<char>(ch);
    }
    if (ch == ' ') wrap.space_seen = true;
  } else {
    wrap.space_seen = false;
  }
  if (column > kLastColumn && ch != kBackspace) {
    // The newest character is in the word but not yet on screen, so as
    // many rubouts as the word is long also take back the space before it.
    for (std::size_t i = 0; i < wrap.word.size(); ++i) WriteBoth("\b \b");
    WriteBothLn("");
    Text moved = wrap.word;
    if (!moved.empty()) moved.PopBack();
    WriteBoth(moved.view());
    wrap.word.Truncate(0);
  }
  if (ch == kBackspace) {
    WriteBoth("\b \b");
    if (!wrap.word.empty()) wrap.word.PopBack();
  } else if (ch == kReturn) {
    WriteBoth("\r\n");
    wrap.word.Truncate(0);
  } else {
    WriteOne(ch);
  }
}

// The fixed text shown when the board has no display file for it.
void FixedNotice(std::string_view text, bool line_end) {
  FreshLine();
  WriteBoth(ColourCode(15, 0).view());
  if (line_end) {
    WriteBothLn(text);
  } else {
    WriteBoth(text);
    WriteBoth("\n\r");
  }
}

// Waits in the kernel until one side has typed. A caller who hangs up
// while nobody types ends the call here. The wait also ends when the
// sysop's terminal needs a look (a lone ESC becomes the ESC key only then),
// so the sysop's ESC ends the chat at once.
void WaitForTypist() {
  Deadline never;
  never.DueMs = UINT64_MAX;  // only a key, a character or the carrier ends the wait
  WaitForInput(never);
  const bool typed = platform::GetKeyboard().KeyWaiting() || CharReady();
  if (!typed && !Door().LocalMode && !CarrierPresent()) EndCall();
}

}  // namespace

void ChatMode() {
  DoorState& door = Door();
  door.InChat = true;
  DoorExitInfo().SetWantChat(false);
  const bool was_frozen = door.TimeFrozen;
  door.TimeFrozen = true;
  RememberColour();
  const PcColour colour_before = door.SavedColour;

  if (!ShowFile("STARTCHT", true, true, true, "")) FixedNotice("Start chatmode:", false);

  Typist last = Typist::Nobody;
  WordWrap wrap;
  for (;;) {
    WaitForTypist();
    uint8_t ch = 0;
    if (platform::GetKeyboard().KeyWaiting()) {
      ch = GetKey();
      if (last != Typist::Sysop) WriteBoth(ColourCode(14, 0).view());
      last = Typist::Sysop;
      if (ch == kEsc) break;
    } else {
      ch = GetKey();
      if (last != Typist::Caller) WriteBoth(ColourCode(2, 0).view());
      last = Typist::Caller;
      if (ch == kEsc) ch = ' ';  // only the sysop ends the chat
    }
    if (ch == 0) continue;  // a sysop key, already carried out
    // Most terminals send DEL for their backspace key; as in a line read,
    // it rubs out rather than landing on both screens as a character.
    if (ch == kDelete) ch = kBackspace;
    TypeChar(wrap, ch);
  }

  if (!ShowFile("ENDCHT", true, true, true, "")) FixedNotice("Sysop ended the chat", true);
  door.TimeFrozen = was_frozen;
  door.InChat = false;
  WriteBoth(ColourCode(colour_before.Foreground, colour_before.Background).view());
}

}  // namespace vek
