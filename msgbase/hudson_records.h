// The records of the Hudson message base (MSGIDX, MSGINFO, MSGHDR, MSGTXT,
// MSGTOIDX); the board list MESSAGES.RA is in board/. Each is its bytes plus
// accessors that look each field up in its FieldAt table, as the board's
// records do, so that bytes this system does not use go back to the file as
// they came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "common/record_bytes.h"

namespace vek {

// --- MSGIDX.BBS: one entry per message, in ascending number --------------------

struct MsgIdxTable {
  std::size_t Size;
  FieldAt MsgNum, Board;
};
inline constexpr MsgIdxTable kMsgIdxFields = {.Size = 3, .MsgNum = {0, 2}, .Board = {2, 1}};

struct MsgIdxEntry {
  VEK_FIXED_RECORD(kMsgIdxFields)
  static constexpr int16_t kDeleted = -1;

  VEK_NUMBER_FIELD(MsgNum, int16_t)
  VEK_NUMBER_FIELD(Board, uint8_t)
};

// --- MSGINFO.BBS: the counters, one record ----------------------------------

// ActiveMsgs is the first of 200 counters, board 1 to 200, `width` apart.
struct MsgInfoTable {
  std::size_t Size;
  FieldAt LowMsg, HighMsg, TotalMsgs, ActiveMsgs;
};
inline constexpr MsgInfoTable kMsgInfoFields = {
    .Size = 406, .LowMsg = {0, 2}, .HighMsg = {2, 2}, .TotalMsgs = {4, 2}, .ActiveMsgs = {6, 2}};

struct MsgInfo {
  VEK_FIXED_RECORD(kMsgInfoFields)
  static constexpr int kBoards = 200;

  VEK_NUMBER_FIELD(LowMsg, int16_t)
  VEK_NUMBER_FIELD(HighMsg, int16_t)
  VEK_NUMBER_FIELD(TotalMsgs, uint16_t)
  // Boards count from 1 to 200.
  uint16_t ActiveMsgs(int board) const { return static_cast<uint16_t>(LoadNumber(Data(), ActiveAt(board))); }
  void SetActiveMsgs(int board, uint16_t v) { StoreNumber(Data(), ActiveAt(board), v); }

 private:
  static constexpr FieldAt ActiveAt(int board) {
    const FieldAt first = kMsgInfoFields.ActiveMsgs;
    return {static_cast<uint16_t>(first.at + first.width * (board - 1)), first.width};
  }
};
static_assert(kMsgInfoFields.ActiveMsgs.at + MsgInfo::kBoards * kMsgInfoFields.ActiveMsgs.width ==
              kMsgInfoFields.Size);

// --- MSGHDR.BBS: one header per index entry ---------------------------------

struct MsgHdrTable {
  std::size_t Size;
  FieldAt MsgNum, PrevReply, NextReply, TimesRead, StartBlock, NumBlocks, DestNet, DestNode, OrigNet, OrigNode,
      DestZone, OrigZone, Cost, MsgAttr, NetAttr, Board, PostTime, PostDate, WhoTo, WhoFrom, Subject;
};
inline constexpr MsgHdrTable kMsgHdrFields = {
    .Size = 187,      .MsgNum = {0, 2},    .PrevReply = {2, 2},  .NextReply = {4, 2},  .TimesRead = {6, 2},
    .StartBlock = {8, 2}, .NumBlocks = {10, 2}, .DestNet = {12, 2}, .DestNode = {14, 2}, .OrigNet = {16, 2},
    .OrigNode = {18, 2}, .DestZone = {20, 1}, .OrigZone = {21, 1}, .Cost = {22, 2},     .MsgAttr = {24, 1},
    .NetAttr = {25, 1},  .Board = {26, 1},    .PostTime = {27, 5}, .PostDate = {33, 8}, .WhoTo = {42, 35},
    .WhoFrom = {78, 35}, .Subject = {114, 72}};

struct MsgHeader {
  VEK_FIXED_RECORD(kMsgHdrFields)  // zero-filled: unused string bytes stay 0
  static constexpr uint8_t kAttrPrivate = 0x08, kAttrLocal = 0x40;

  VEK_NUMBER_FIELD(MsgNum, int16_t)
  VEK_NUMBER_FIELD(PrevReply, uint16_t)
  VEK_NUMBER_FIELD(NextReply, uint16_t)
  VEK_NUMBER_FIELD(TimesRead, uint16_t)
  VEK_NUMBER_FIELD(StartBlock, uint16_t)
  VEK_NUMBER_FIELD(NumBlocks, uint16_t)
  VEK_NUMBER_FIELD(DestNet, uint16_t)
  VEK_NUMBER_FIELD(DestNode, uint16_t)
  VEK_NUMBER_FIELD(OrigNet, uint16_t)
  VEK_NUMBER_FIELD(OrigNode, uint16_t)
  VEK_NUMBER_FIELD(DestZone, uint8_t)
  VEK_NUMBER_FIELD(OrigZone, uint8_t)
  VEK_NUMBER_FIELD(Cost, uint16_t)
  VEK_NUMBER_FIELD(MsgAttr, uint8_t)
  VEK_NUMBER_FIELD(NetAttr, uint8_t)
  VEK_NUMBER_FIELD(Board, uint8_t)
  VEK_TEXT_FIELD(PostTime)
  VEK_TEXT_FIELD(PostDate)
  VEK_TEXT_FIELD(WhoTo)
  VEK_TEXT_FIELD(WhoFrom)
  VEK_TEXT_FIELD(Subject)
};

// --- MSGTXT.BBS: 256-byte blocks, a length byte and up to 255 characters ----

struct MsgTextTable {
  std::size_t Size;
  FieldAt Chars;
};
inline constexpr MsgTextTable kMsgTextFields = {.Size = 256, .Chars = {0, 255}};

struct MsgTextBlock {
  VEK_FIXED_RECORD(kMsgTextFields)

  Text Chars() const { return LoadText(Data() + T().Chars.at, T().Chars.width); }
  // Zeros after the characters.
  void SetChars(std::string_view v) {
    bytes.fill(0);
    StoreText(Data() + T().Chars.at, T().Chars.width, v);
  }
};

// --- MSGTOIDX.BBS: the addressee of the message at the same index position ----

struct MsgToIdxTable {
  std::size_t Size;
  FieldAt Name;
};
inline constexpr MsgToIdxTable kMsgToIdxFields = {.Size = 36, .Name = {0, 35}};

struct MsgToIdxEntry {
  VEK_FIXED_RECORD(kMsgToIdxFields)

  VEK_TEXT_FIELD(Name)
};

}  // namespace vek
