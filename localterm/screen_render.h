// Display files through the local terminal and the resulting screen as text:
// what vek_render prints, kept here so tests drive the same code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vek {

// Feeds a display file through EmulateChar, with the whole 80 x 25 screen
// as the window, until a Ctrl-Z met outside a sequence (the end of a display
// file, before any SAUCE record). Returns the bytes fed.
size_t FeedDisplayFile(std::string_view bytes);

// A screen image (.BIN: character then attribute for each cell, 160 bytes
// a row, as the video memory holds them and VEK_SCREEN_IMAGE writes them)
// put on the screen as it is, up to 25 rows; the rest of the screen blank.
void ShowScreenImage(std::string_view bytes);

// Whether a file name is a screen image's (.BIN, in any letter case).
bool IsScreenImageName(std::string_view name);

// The screen as 25 rows of UTF-8 text, trailing blanks cut, each row ended
// by a line feed.
std::string ScreenAsPlainText();

// The screen as 25 rows of UTF-8 glyphs with ANSI colour escapes (16
// colours, blink), each row ended by a reset and a line feed.
std::string ScreenAsColourText();

}  // namespace vek
