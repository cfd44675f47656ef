// Chat between the sysop at the local keyboard and the caller, until the
// sysop presses ESC: each side's text in its own colour, on both screens,
// with a word wrap that carries a word begun late in the line over to the
// next.
#pragma once

namespace vek {

// Alt-C. Time stands still for the length of the chat; the sysop's other
// keys keep working inside it.
void ChatMode();

}  // namespace vek
