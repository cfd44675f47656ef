// The records of the Hudson message base (MSGIDX, MSGINFO, MSGHDR, MSGTXT,
// MSGTOIDX); the board list MESSAGES.RA is in board/. Each is its bytes plus
// accessors at the offsets of its table, little-endian, so that bytes this
// system does not use go back to the file as they came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "common/record_bytes.h"

namespace vek {

namespace msgidx_field {
constexpr std::size_t kSize = 3;
constexpr std::size_t MsgNum = 0, Board = 2;
}  // namespace msgidx_field

struct MsgIdxEntry {
  static constexpr std::size_t kSize = msgidx_field::kSize;
  static constexpr int16_t kDeleted = -1;
  std::array<uint8_t, kSize> bytes{};

  int16_t MsgNum() const { return static_cast<int16_t>(Load16(&bytes[msgidx_field::MsgNum])); }
  void SetMsgNum(int16_t v) { Store16(&bytes[msgidx_field::MsgNum], static_cast<uint16_t>(v)); }
  uint8_t Board() const { return bytes[msgidx_field::Board]; }
  void SetBoard(uint8_t v) { bytes[msgidx_field::Board] = v; }
};

namespace msginfo_field {
constexpr std::size_t kSize = 406;
constexpr std::size_t LowMsg = 0, HighMsg = 2, TotalMsgs = 4, ActiveMsgs = 6;
constexpr int kBoards = 200;
}  // namespace msginfo_field

struct MsgInfo {
  static constexpr std::size_t kSize = msginfo_field::kSize;
  static constexpr int kBoards = msginfo_field::kBoards;
  std::array<uint8_t, kSize> bytes{};

  int16_t LowMsg() const { return static_cast<int16_t>(Load16(&bytes[msginfo_field::LowMsg])); }
  void SetLowMsg(int16_t v) { Store16(&bytes[msginfo_field::LowMsg], static_cast<uint16_t>(v)); }
  int16_t HighMsg() const { return static_cast<int16_t>(Load16(&bytes[msginfo_field::HighMsg])); }
  void SetHighMsg(int16_t v) { Store16(&bytes[msginfo_field::HighMsg], static_cast<uint16_t>(v)); }
  uint16_t TotalMsgs() const { return Load16(&bytes[msginfo_field::TotalMsgs]); }
  void SetTotalMsgs(uint16_t v) { Store16(&bytes[msginfo_field::TotalMsgs], v); }
  // Boards count from 1 to 200.
  uint16_t ActiveMsgs(int board) const {
    return Load16(&bytes[msginfo_field::ActiveMsgs + 2 * static_cast<std::size_t>(board - 1)]);
  }
  void SetActiveMsgs(int board, uint16_t v) {
    Store16(&bytes[msginfo_field::ActiveMsgs + 2 * static_cast<std::size_t>(board - 1)], v);
  }
};

namespace msghdr_field {
constexpr std::size_t kSize = 187;
constexpr std::size_t MsgNum = 0, PrevReply = 2, NextReply = 4, TimesRead = 6, StartBlock = 8,
                      NumBlocks = 10, DestNet = 12, DestNode = 14, OrigNet = 16, OrigNode = 18,
                      DestZone = 20, OrigZone = 21, Cost = 22, MsgAttr = 24, NetAttr = 25,
                      Board = 26, PostTime = 27, PostDate = 33, WhoTo = 42, WhoFrom = 78,
                      Subject = 114;
constexpr std::size_t kPostTimeRoom = 5, kPostDateRoom = 8, kNameRoom = 35, kSubjectRoom = 72;
}  // namespace msghdr_field

struct MsgHeader {
  static constexpr std::size_t kSize = msghdr_field::kSize;
  static constexpr uint8_t kAttrPrivate = 0x08, kAttrLocal = 0x40;
  std::array<uint8_t, kSize> bytes{};  // zero-filled: unused string bytes stay 0

#define VEK_HDR_U16(Name)                                                    \
  uint16_t Name() const { return Load16(&bytes[msghdr_field::Name]); }    \
  void Set##Name(uint16_t v) { Store16(&bytes[msghdr_field::Name], v); }
#define VEK_HDR_U8(Name)                                                     \
  uint8_t Name() const { return bytes[msghdr_field::Name]; }              \
  void Set##Name(uint8_t v) { bytes[msghdr_field::Name] = v; }
#define VEK_HDR_TEXT(Name, room)                                                      \
  Text Name() const { return LoadText(&bytes[msghdr_field::Name], room); }           \
  void Set##Name(std::string_view v) { StoreText(&bytes[msghdr_field::Name], room, v); }

  int16_t MsgNum() const { return static_cast<int16_t>(Load16(&bytes[msghdr_field::MsgNum])); }
  void SetMsgNum(int16_t v) { Store16(&bytes[msghdr_field::MsgNum], static_cast<uint16_t>(v)); }
  VEK_HDR_U16(PrevReply)
  VEK_HDR_U16(NextReply)
  VEK_HDR_U16(TimesRead)
  VEK_HDR_U16(StartBlock)
  VEK_HDR_U16(NumBlocks)
  VEK_HDR_U16(DestNet)
  VEK_HDR_U16(DestNode)
  VEK_HDR_U16(OrigNet)
  VEK_HDR_U16(OrigNode)
  VEK_HDR_U8(DestZone)
  VEK_HDR_U8(OrigZone)
  VEK_HDR_U16(Cost)
  VEK_HDR_U8(MsgAttr)
  VEK_HDR_U8(NetAttr)
  VEK_HDR_U8(Board)
  VEK_HDR_TEXT(PostTime, msghdr_field::kPostTimeRoom)
  VEK_HDR_TEXT(PostDate, msghdr_field::kPostDateRoom)
  VEK_HDR_TEXT(WhoTo, msghdr_field::kNameRoom)
  VEK_HDR_TEXT(WhoFrom, msghdr_field::kNameRoom)
  VEK_HDR_TEXT(Subject, msghdr_field::kSubjectRoom)

#undef VEK_HDR_U16
#undef VEK_HDR_U8
#undef VEK_HDR_TEXT
};

// One 256-byte record of MSGTXT.BBS: a length byte and up to 255
// characters, zeros after them.
struct MsgTextBlock {
  static constexpr std::size_t kSize = 256;
  std::array<uint8_t, kSize> bytes{};
  Text Chars() const { return LoadText(bytes.data(), 255); }
  void SetChars(std::string_view v) {
    bytes.fill(0);
    StoreText(bytes.data(), 255, v);
  }
};

// One 36-byte record of MSGTOIDX.BBS: the addressee of the message at the
// same index position.
struct MsgToIdxEntry {
  static constexpr std::size_t kSize = 36;
  std::array<uint8_t, kSize> bytes{};
  Text Name() const { return LoadText(bytes.data(), 35); }
  void SetName(std::string_view v) { StoreText(bytes.data(), 35, v); }
};

}  // namespace vek
