// LocalTerminal: the door's local ANSI and AVATAR interpreter. Every byte
// written for the caller (and every byte meant for the sysop alone) is fed
// through EmulateChar, which draws it on the local screen (the CRT).
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

// Where the interpreter stands in a sequence. The last six are the argument
// states, in which every byte is data.
enum class TerminalState : uint8_t {
  Normal,            // plain text
  EscSeen,           // the byte after ESC
  CsiStart,          // the first byte after ESC "["
  CsiNext,           // a parameter, a separator or the final character
  CsiQuoted,         // the rest of a quoted parameter
  CsiNumber,         // more digits of a parameter
  MusicText,         // music text after ESC [M, up to Ctrl-C or Ctrl-N
  AvtCommand,        // the command byte after Ctrl-V
  AvtRepeat,         // the character, then the count of a Ctrl-Y repeat
  AvtAttribute,      // the attribute byte of Ctrl-V Ctrl-A
  AvtGoto,           // the row, then the column of Ctrl-V Ctrl-H
  AvtPatternLength,  // the pattern length of Ctrl-V Ctrl-Y
  AvtPattern,        // the pattern bytes, then the repeat count
  AvtArea,           // the four argument bytes of Ctrl-V Ctrl-M
};

// How deep a Ctrl-V Ctrl-Y expansion may hold further expansions: the
// expansion of a pattern is fed back, and so is the expansion of a pattern
// inside it; a pattern completed inside that second expansion is taken but
// its expansion is dropped. This bounds the work of any one input byte to
// about 13,000 interpreted bytes, whatever the input.
inline constexpr int kMaxPatternNesting = 2;

// Start values; the terminal flags are cleared. Remembers the CRT's
// attribute, which a text mode switch later restores.
void StartLocalTerminal();

// Interprets one byte; sequences may be split across any number of calls.
void EmulateChar(uint8_t c);

// EmulateChar for each byte of a text, in order.
void EmulateText(std::string_view text);

// True while a sequence is unfinished.
bool SequenceActive();

// The cursor position recorded by ESC "[s" (or a cursor report).
uint16_t SavedColumn();
uint16_t SavedRow();

// One byte of 32 or less (or a repeated character): bell, backspace, tab,
// form feed; anything else is written as the CRT writes it.
void ControlChar(uint8_t c);

// Blanks a rectangle in screen coordinates in the current attribute; a
// reversed rectangle clears nothing. Window and cursor are unchanged.
void ClearRegion(int left, int top, int right, int bottom);

// Where the interpreter stands, and whether reverse video is on (tests and
// the display-file reader look at these).
TerminalState CurrentTerminalState();
bool ReverseVideoOn();

}  // namespace vek
