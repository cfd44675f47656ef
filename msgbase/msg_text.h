// A message text built up piece by piece (a letter's lines with their line
// ends) and cut into the 255-character blocks of MSGTXT.BBS. The same list
// type holds the blocks made for writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The pieces in order, head first; each piece is its own heap copy of
// exactly its size, at most 255 characters.
struct MsgText {
  std::vector<std::string> pieces;
};

inline constexpr std::size_t kMsgPieceMax = 255;

// Appends a copy of the piece, cut to 255 characters, as the new tail.
void MsgTextAppend(MsgText& list, std::string_view piece);
// The number of pieces (kept to 16 bits, as the list count always was).
uint16_t MsgTextCount(const MsgText& list);
// Frees every piece; the list is empty afterwards and can be filled again.
void MsgTextFree(MsgText& list);
// Makes `blocks` a new list of the joined text of `source` cut into pieces of
// 255 characters: every block but the last is full, an empty text gives none.
void MsgTextToBlocks(const MsgText& source, MsgText& blocks);

}  // namespace vek
