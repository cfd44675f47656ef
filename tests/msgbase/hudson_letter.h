// The letter the Hudson base's tests post: from the sysop about the
// caller's ratio, numbered after the base's highest, its text cut into
// pieces as a letter's lines come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "msgbase/hudson_base.h"

namespace vek::testing_support {

inline MsgHeader RatioLetter(const std::string& to, uint8_t board) {
  MsgHeader h;
  h.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
  h.SetWhoFrom("Sam Sysop");
  h.SetWhoTo(to);
  h.SetSubject("Your ratio");
  h.SetBoard(board);
  h.SetMsgAttr(72);
  return h;
}

// The text as pieces of up to `piece` characters.
inline MsgText TextInPieces(const std::string& s, std::size_t piece = 100) {
  MsgText t;
  for (std::size_t at = 0; at < s.size(); at += piece) MsgTextAppend(t, s.substr(at, piece));
  return t;
}

}  // namespace vek::testing_support
