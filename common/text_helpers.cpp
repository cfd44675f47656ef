// The text and number helpers.
#include "common/text_helpers.h"

#include <algorithm>

namespace vek {
namespace {
// The capacity of Text; widths, counts and positions in these helpers are held to it.
constexpr int kMax = 255;
int Clamp(int n) { return std::clamp(n, 0, kMax); }
}  // namespace

// Text longer than the width is cut to it, so the result has exactly the clamped width.
Text PadRight(std::string_view text, int width) {
  width = Clamp(width);
  Text r(text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(width))));
  while (static_cast<int>(r.size()) < width) r += ' ';
  return r;
}

Text LeftPart(std::string_view text, int n) {
  n = Clamp(n);
  return Text(text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(n))));
}

Text RightPart(std::string_view text, int n) {
  n = Clamp(n);
  if (text.size() <= static_cast<size_t>(n)) return Text(text);
  return Text(text.substr(text.size() - static_cast<size_t>(n)));
}

Text UpperCase(std::string_view text) {
  Text r;
  // Only the ASCII letters change; accented characters of a code page keep their bytes.
  for (char c : text) r += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return r;
}

Text LowerCase(std::string_view text) {
  Text r;
  for (char c : text) r += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return r;
}

Text CapitalizeWords(std::string_view text) {
  Text lower = LowerCase(text);
  Text r;
  // Stays set until a letter is met, so leading digits or signs do not use up the capital: "4th"
  // becomes "4Th" and "(bob)" becomes "(Bob)". Only a blank starts a new word, so "o'neil" becomes
  // "O'neil".
  bool word_start = true;
  for (char c : lower.view()) {
    if (word_start && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
      word_start = false;
    } else if (!word_start && c == ' ') {
      word_start = true;
    }
    r += c;
  }
  return r;
}

// Positions count from 1, which leaves 0 free to mean that there is no such word. The search
// treats `from` as if a blank stood before it, so a start inside a word counts the rest of it as
// word 1.
int WordStart(std::string_view text, int from, int n) {
  int len = static_cast<int>(std::min<size_t>(text.size(), kMax));
  if (len == 0 || n <= 0 || from > len) return 0;
  if (from < 1) from = 1;
  bool in_blank = true;
  int count = 0;
  for (int pos = from; pos <= len; ++pos) {
    char c = text[static_cast<size_t>(pos - 1)];
    if (c != ' ' && in_blank) {
      ++count;
      in_blank = false;
      if (count == n) return pos;
    } else if (c == ' ' && !in_blank) {
      in_blank = true;
    }
  }
  return 0;
}

Text Words(std::string_view line, int first, int count) {
  if (line.empty()) return Text();
  int start = WordStart(line, 1, first);
  if (start == 0) return Text();
  int len = static_cast<int>(std::min<size_t>(line.size(), kMax));
  // Counted from `start`, the wanted words are 1 to `count`, so this finds the word after them.
  // For "10 20 3" with first 2 and count 1, start is 4 and next is 7; the end steps back from 6
  // over the blank to 5, giving "20".
  int next = WordStart(line, start, count + 1);
  // When no word follows, the rest of the line is taken, including blanks at its end.
  int end = len;
  if (next != 0) {
    end = next - 1;
    while (end >= start && line[static_cast<size_t>(end - 1)] == ' ') --end;
  }
  // A count of 0 ends here, because `next` is then `start` itself.
  if (end < start) return Text();
  return Text(line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
}

int WordCount(std::string_view text) {
  int count = 0;
  bool in_blank = true;
  for (char c : text) {
    if (c != ' ' && in_blank) {
      ++count;
      in_blank = false;
    } else if (c == ' ') {
      in_blank = true;
    }
  }
  return count;
}

Text TwoDigits(uint16_t value) {
  Text t;
  if (value < 10) t += '0';
  t += NumberText(value);
  return t;
}

Text NumberText(int32_t value) {
  char buffer[16];
  // Widened so that -2147483648 can be negated without overflow.
  int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  int i = 0;
  do {
    // Digits come out lowest first and are copied back in reverse; the do loop gives 0 its one
    // digit.
    buffer[i++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  Text r;
  if (negative) r += '-';
  while (i > 0) r += buffer[--i];
  return r;
}

// Accepts leading blanks, one sign, then decimal digits or "$" with hexadecimal ones. Anything
// after the digits, even a blank, makes the text no number.
std::optional<int32_t> ReadNumberText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    ++i;
    // Eight digits fill 32 bits, so the loop below cannot overflow.
    if (i == text.size() || text.size() - i > 8) return std::nullopt;
    uint32_t v = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    if (negative) v = 0u - v;
    // The bits are taken as they are: "$FFFFFFFF" gives -1.
    return static_cast<int32_t>(v);
  }
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Tested at each digit, so a long run of digits cannot overflow v. The limit applies before
    // the sign, so "-2147483648" is refused while "-2147483647" is read.
    if (v > 2147483647) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -v : v);
}

// Callers cannot tell an unreadable text from a real 0; ReadNumberText can.
int32_t TextToInt32(std::string_view text) { return ReadNumberText(text).value_or(0); }

int16_t TextToInt16(std::string_view text) {
  // Keeps the low 16 bits: "40000" gives -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(TextToInt32(text))));
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

Text RepeatChar(char ch, int n) {
  n = Clamp(n);
  // Above 80 the result is a single character, not 80 of them.
  if (n > 80) n = 1;
  Text r;
  for (int i = 0; i < n; ++i) r += ch;
  return r;
}

Text OverlayText(int pos, std::string_view piece, std::string_view line) {
  if (pos < 1) pos = 1;
  line = line.substr(0, std::min<size_t>(line.size(), kMax));
  piece = piece.substr(0, std::min<size_t>(piece.size(), kMax));
  // The last column the piece covers, counted from 1.
  int t = pos + static_cast<int>(piece.size()) - 1;
  if (t <= kMax) {
    // The longer of the two decides the length, and blanks fill any gap: "XY" at 5 over "ab" gives
    // "ab  XY".
    int len = std::max(t, static_cast<int>(line.size()));
    char buffer[kMax];
    std::fill(buffer, buffer + len, ' ');
    std::copy(line.begin(), line.end(), buffer);
    std::copy(piece.begin(), piece.end(), buffer + (pos - 1));  // pos may be 256 with an empty piece
    return Text(std::string_view(buffer, static_cast<size_t>(len)));
  }
  // The piece would pass column 255, so the line's tail is dropped and the piece cut. Ten
  // characters at 250 keep 249 of the line and 5 of the piece, 254 in all. A shorter line is not
  // padded here.
  Text r(line.substr(0, std::min<size_t>(line.size(), static_cast<size_t>(pos - 1))));
  int take = std::max(0, kMax - pos);
  r += piece.substr(0, std::min<size_t>(piece.size(), static_cast<size_t>(take)));
  return r;
}

}  // namespace vek
