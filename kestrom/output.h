// Output and colour: every text for the caller goes to the line and to the
// local screen; texts for the sysop go to the local screen only. Colours
// are built in the caller's terminal mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

enum class TerminalMode { Avatar, Ansi, Plain };
TerminalMode CurrentTerminalMode();

void WriteLocal(std::string_view text);
void WriteLocalLn(std::string_view text);
void WriteBoth(std::string_view text);
// With the library's line end (LF CR) and one minute tick.
void WriteBothLn(std::string_view text);

// The caller's clear screen, on both screens: ESC "[2J" to an ANSI caller,
// a form feed to any other, only a line end to a caller whose record does
// not allow the screen to be cleared.
void SendClearScreen();
Text ColourCode(uint8_t foreground, uint8_t background);
Text AttrColourCode(uint8_t attribute);
// The colour code of DoorState.SavedColour.
Text SavedColourCode();
void RememberColour();
void ResetColour();

// How FreshLine ends the caller's line when the cursor is not in column 1.
enum class FreshLineEnd { Plain, WithTick };
void FreshLine(FreshLineEnd end = FreshLineEnd::Plain);

}  // namespace vek
