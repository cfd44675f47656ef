// LocalTerminal: the door's local ANSI and AVATAR interpreter. Every byte
// written for the caller (and every byte meant for the sysop alone) is fed
// through EmulateChar, which draws it on the local console.
#pragma once

#include <cstdint>

namespace vek {

// Start values; the terminal flags are cleared.
void StartLocalTerminal();

// Interprets one byte; sequences may be split across any number of calls.
void EmulateChar(uint8_t c);

// True while a sequence is unfinished.
bool SequenceActive();

// The cursor position recorded by ESC "[s" (or a cursor report).
uint16_t SavedColumn();
uint16_t SavedRow();

}  // namespace vek
