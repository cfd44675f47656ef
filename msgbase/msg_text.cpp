// The message text list and its cutting into blocks.
#include "msgbase/msg_text.h"

namespace vek {

void MsgTextAppend(MsgText& list, std::string_view piece) {
  if (piece.size() > kMsgPieceMax) piece = piece.substr(0, kMsgPieceMax);
  list.pieces.emplace_back(piece);
}

uint16_t MsgTextCount(const MsgText& list) { return static_cast<uint16_t>(list.pieces.size()); }

void MsgTextFree(MsgText& list) {
  // swap-with-empty really gives the memory back, as freeing each node did
  std::vector<std::string>().swap(list.pieces);
}

void MsgTextToBlocks(const MsgText& source, MsgText& blocks) {
  // The block list is made new, not freed: the caller owns what it held.
  blocks.pieces.clear();
  std::string work;
  work.reserve(kMsgPieceMax);
  for (const std::string& piece : source.pieces) {
    for (char c : piece) {
      if (work.size() == kMsgPieceMax) {
        blocks.pieces.push_back(work);
        work.clear();
      }
      work += c;
    }
  }
  if (!work.empty()) blocks.pieces.push_back(work);
}

}  // namespace vek
