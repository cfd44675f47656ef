// The text and number helpers, case by case.
#include "common/text_helpers.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// The text converts as a whole or gives 0. Decimal magnitudes stop at 2147483647 for both signs,
// so -2147483648 gives 0 although an int32_t could hold it. Hexadecimal is taken as a bit pattern
// instead: `$FFFFFFFF` is -1.
TEST(TextToInt32, ReadsOnlyWhatIsWholeANumber) {
  struct Case {
    const char* text;
    int32_t want;
    const char* why;
  } cases[] = {
      {"  42", 42, "leading blanks are allowed"},
      {"42 ", 0, "a trailing blank makes it not a number"},
      {"-42", -42, "sign"},
      {"+7", 7, "plus sign"},
      {"$1F", 31, "hexadecimal"},
      {"$1f", 31, "hex digits in either case"},
      {"-$1", -1, "hex negated"},
      {"$FFFFFFFF", -1, "eight hex digits as a 32-bit pattern"},
      {"$123456789", 0, "more than eight hex digits"},
      {"2147483647", 2147483647, "largest"},
      {"2147483648", 0, "one above the largest"},
      {"-2147483647", -2147483647, "smallest allowed"},
      {"-2147483648", 0, "beyond the allowed range"},
      {"", 0, "empty"},
      {"   ", 0, "only blanks"},
      {"-", 0, "only a sign"},
      {"$", 0, "only a dollar"},
      {"12a", 0, "letters after the digits"},
      {"3 ;comment", 0, "anything after the number"},
      {"\t5", 0, "a tab is not a blank"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt32(c.text), c.want) << c.why << ": '" << c.text << "'";
}

TEST(ReadNumberText, TellsAWrittenZeroFromTextThatIsNoNumber) {
  struct Case {
    const char* text;
    // Empty when the text is no number, which TextToInt32 cannot tell from a written zero.
    std::optional<int32_t> want;
    const char* why;
  } cases[] = {
      {"0", 0, "a written zero"},
      {" -0", 0, "a signed zero after a blank"},
      {"$0", 0, "a hexadecimal zero"},
      {"20", 20, "a plain number"},
      {"2O", std::nullopt, "a letter O for a zero"},
      {"", std::nullopt, "empty"},
      {"100 ", std::nullopt, "a trailing blank"},
      {"2147483648", std::nullopt, "beyond 32 bits"},
      {"10\t20", std::nullopt, "a tab inside"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNumberText(c.text), c.want) << c.why << ": '" << c.text << "'";
    // Ties the two functions together: TextToInt32 must give the same value, with 0 standing in
    // for no number.
    EXPECT_EQ(TextToInt32(c.text), c.want.value_or(0)) << "the same reading: " << c.why;
  }
}

// The text is read as 32 bits first and then cut: 32768 is 8000h and becomes -32768, 65536 is
// 10000h and leaves 0.
TEST(TextToInt16, KeepsTheLowSixteenBits) {
  EXPECT_EQ(TextToInt16("32768"), -32768);
  EXPECT_EQ(TextToInt16("65535"), -1);
  EXPECT_EQ(TextToInt16("-1"), -1);
  EXPECT_EQ(TextToInt16("65536"), 0);
  EXPECT_EQ(TextToInt16("x"), 0);
}

TEST(TextHelpers, CutAndPad) {
  EXPECT_EQ(PadRight("5", 5), "5    ");
  // PadRight sets an exact width, so it also cuts text that is too long.
  EXPECT_EQ(PadRight("123456", 5), "12345");
  EXPECT_EQ(PadRight("abc", 0), "");
  EXPECT_EQ(LeftPart("abcd", 7), "abcd");
  EXPECT_EQ(LeftPart("abcd", 0), "");
  EXPECT_EQ(RightPart("C:\\RA", 1), "A");
  EXPECT_EQ(RightPart("ab", 3), "ab");
  EXPECT_EQ(RepeatChar('\xC4', 18).size(), 18u);
  // A count of 81 gives a single character, neither 81 of them nor an empty text.
  EXPECT_EQ(RepeatChar('\xC4', 81), "\xC4");
  EXPECT_EQ(RepeatChar('x', 0), "");
  EXPECT_EQ(NumberText(0), "0");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the smallest value
  // cannot be a plain int literal.
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
}

// Two digits are a minimum width, not a cut: 100 keeps all three.
TEST(TwoDigits, PadsAClockOrDateFieldToTwoDigits) {
  struct Case {
    uint16_t value;
    const char* want;
  } cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {99, "99"}, {100, "100"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.value), c.want) << c.value;
}

// Bytes above 7Fh pass unchanged in both directions. For CapitalizeWords a letter after a blank or
// a digit starts a word, hence `2Nd`, but one after an apostrophe does not, hence `O'neil`.
TEST(TextHelpers, LetterCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("john \x81mit 2x"), "JOHN \x81MIT 2X");
  EXPECT_EQ(LowerCase("ABC\x9A"), "abc\x9A");
  EXPECT_EQ(CapitalizeWords("JOHN o'neil"), "John O'neil");
  EXPECT_EQ(CapitalizeWords("2nd street"), "2Nd Street");
  EXPECT_EQ(CapitalizeWords("  a  b"), "  A  B");
}

// The numbers are the first word wanted, counted from 1, and how many words to take. Blanks
// between the words taken are kept, a tab belongs to its word, and a first word beyond the end
// gives an empty text.
TEST(Words, FieldsAreRunsOfNonBlanks) {
  EXPECT_EQ(Words("10  20   3", 2, 1), "20");
  EXPECT_EQ(Words("10 20 3", 2, 2), "20 3");
  EXPECT_EQ(Words("10 20", 3, 1), "");
  EXPECT_EQ(Words(" 10 20 3", 1, 1), "10");
  EXPECT_EQ(Words("10\t20 3", 1, 1), "10\t20");
  EXPECT_EQ(Words("a b  ", 2, 1), "b  ") << "the last word runs to the end of the line";
  EXPECT_EQ(Words("", 1, 1), "");
  EXPECT_EQ(Words("JOHN SMITH JR", 2, 2), "SMITH JR");
  EXPECT_EQ(Words("JOHN", 2, 0), "");
}

// Positions count from 1, which leaves 0 free to mean that there is no such word. Starting at 2 in
// `ab cd` lands inside the first word, and the rest of it counts as word 1.
TEST(WordStart, CountsFromThePositionGiven) {
  EXPECT_EQ(WordStart("ab cd", 1, 2), 4);
  EXPECT_EQ(WordStart("ab cd", 2, 1), 2) << "a non-blank at from starts word 1";
  EXPECT_EQ(WordStart("ab cd", 1, 3), 0);
  EXPECT_EQ(WordStart("ab", 3, 1), 0);
  EXPECT_EQ(WordStart("ab", 1, 0), 0);
  EXPECT_EQ(WordStart("", 1, 1), 0);
}

TEST(WordCount, CountsWords) {
  EXPECT_EQ(WordCount("  JOHN   SMITH  "), 2);
  EXPECT_EQ(WordCount(""), 0);
  EXPECT_EQ(WordCount("    "), 0);
}

// The piece goes in at a position counted from 1, and a short line is filled with blanks up to it:
// 22 characters before position 23 plus 9 of the piece make 31. At position 2 a piece of five
// replaces `12345` and the tail from `6` stays.
TEST(OverlayText, LaysAPieceOverALine) {
  EXPECT_EQ(OverlayText(23, "Name   : ", "Dossier : 1"),
            "Dossier : 1           Name   : ");
  EXPECT_EQ(OverlayText(23, "Name   : ", "Dossier : 1").size(), 31u);
  EXPECT_EQ(OverlayText(2, "ABCDE", "01234567890123456789"), "0ABCDE67890123456789");
  EXPECT_EQ(OverlayText(2, "", ""), " ") << "blanks up to the empty piece";
  std::string long_piece(300, 'p');
  Text r = OverlayText(250, long_piece, "xyz");
  // No blanks are filled in here: the three characters of the line are followed directly by 255 -
  // 250 = 5 of the piece.
  EXPECT_EQ(r.size(), 3u + 5u) << "the line's head and the first 255 - pos of the piece";
}

// Found by fuzzing: an empty piece at 256 ends exactly at the capacity, and
// placing it must stay inside the line's buffer (the sanitizer build sees it).
TEST(OverlayText, EmptyPieceAtTheCapacityStaysInside) {
  // The sizes follow from where the piece would end, pos + length - 1, against 255. An empty piece
  // at 256 ends at 255 and the line is filled to 255; `q` at 256 would end at 256, so the line
  // keeps its 3 characters.
  struct Case {
    int pos;
    std::string piece;
    std::size_t size;
  } cases[] = {{256, "", 255}, {255, "", 254}, {255, "q", 255}, {256, "q", 3}, {300, "", 3}};
  for (const Case& c : cases) {
    const Text r = OverlayText(c.pos, c.piece, "abc");
    EXPECT_EQ(r.size(), c.size) << c.pos << " '" << c.piece << "'";
    EXPECT_EQ(r.view().substr(0, 3), "abc") << c.pos;
  }
}

}  // namespace
}  // namespace vek
