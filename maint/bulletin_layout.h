// The standings bulletins laid out: one screen of rows within 79 columns
// and 23 rows (the door's window), each row pieces of text in a colour,
// then written as an ANSI file with CP437 boxes or as plain ASCII. Both
// files come from the same rows, so they cannot say different things.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maint/standings.h"

namespace vek {

struct BulletinPiece {
  uint8_t colour = 7;  // a PC attribute: foreground in the low four bits, black behind
  std::string text;    // CP437
};
using BulletinRow = std::vector<BulletinPiece>;

inline constexpr int kBulletinWidth = 79;  // the 80th column would wrap on some terminals
inline constexpr int kBulletinRows = 23;

// `board` is the board's name, `date` the day written out.
std::vector<BulletinRow> LayOutBulletin(const Standings& standings, const std::string& board,
                                        const std::string& date);

// VEKTOP.ANS: colours by SGR, CP437 boxes, CR LF line ends.
std::string BulletinAsAnsi(const std::vector<BulletinRow>& rows);
// VEKTOP.ASC: the same rows, boxes drawn with + - |, no control codes.
std::string BulletinAsAscii(const std::vector<BulletinRow>& rows);

// The ASCII stand-in of a CP437 character the bulletins draw with; other
// characters stay as they are.
char AsciiOfBulletinChar(char ch);

}  // namespace vek
