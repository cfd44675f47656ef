// Text and number helpers shared by both programs: cutting and padding,
// letter case, blank-separated words, decimal text. Pure functions; a text
// that is not a number reads as 0, never as an error. Positions count from 1.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

Text PadRight(std::string_view text, int width);
Text LeftPart(std::string_view text, int n);
Text RightPart(std::string_view text, int n);
Text UpperCase(std::string_view text);  // a..z only; CP437 letters stay
Text LowerCase(std::string_view text);
Text CapitalizeWords(std::string_view text);

// Position of the first character of the n-th word counted from position
// `from`; 0 when there is none.
int WordStart(std::string_view text, int from, int n);
// The line from the start of word `first` to the end of word first+count-1;
// when no word follows, to the end of the line, trailing blanks included.
Text Words(std::string_view line, int first, int count);
// Number of blank-separated words.
int WordCount(std::string_view text);

Text NumberText(int32_t value);
// A clock's or a date's field in two digits, "07"; 100 and above in full.
Text TwoDigits(uint16_t value);
int32_t TextToInt32(std::string_view text);
// The number a text is, by the same reading; nullopt where TextToInt32 gives
// 0 because the text is no number (empty, "2O", "3 ;x"), so that a check can
// tell such a text from a written 0.
std::optional<int32_t> ReadNumberText(std::string_view text);
int16_t TextToInt16(std::string_view text);
// n copies of the character; a single one when n is above 80.
Text RepeatChar(char ch, int n);

// The line with the piece laid over it from position pos (blanks fill any
// gap); a result beyond 255 characters keeps the line's head and cuts the piece.
Text OverlayText(int pos, std::string_view piece, std::string_view line);

// A count and its noun: "1 message", "3 messages".
std::string Plural(std::size_t n, const char* one, const char* many);

}  // namespace vek
