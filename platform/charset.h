// Code page 437 is the character set of every text inside the programs and
// of every file they touch. Only what a person on this machine reads (the
// terminal, standard output) is turned into UTF-8, and only when that output
// expects UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek::platform {

// The Unicode code point that shows a CP437 byte as a glyph on screen
// (control codes as the PC draws them: 1 a smiling face, 7 a bullet...).
uint32_t Cp437Glyph(uint8_t ch);

// The CP437 byte that shows as this Unicode character; false when none does.
bool Cp437FromUnicode(uint32_t code_point, uint8_t* byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t code_point);

// Text for a terminal or a pipe: printable bytes become UTF-8, control
// codes (CR, LF, BEL...) stay control codes.
std::string Cp437TextToUtf8(std::string_view cp437);

// True when the locale asks for UTF-8 (LC_ALL, LC_CTYPE or LANG).
bool LocaleIsUtf8();

// Writes CP437 text to standard output or standard error, converted when the
// locale is UTF-8, and flushes it.
void WriteStdout(std::string_view cp437);
void WriteStderr(std::string_view cp437);
// Where WriteStderr's text goes instead of standard error (nullptr: there
// again): a door whose standard error is the caller's line keeps its own
// words off the caller's screen.
void SetStderrSink(void (*sink)(std::string_view cp437));
// Hands the text to that sink; false when none is set (the caller writes
// standard error itself then).
bool WriteToStderrSink(std::string_view text);

}  // namespace vek::platform
