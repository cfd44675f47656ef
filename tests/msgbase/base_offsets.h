// The offsets of the message bases' records by name, as the Hudson and JAM
// format descriptions list them: the tests' oracle for the FieldAt tables
// in msgbase/hudson_records.h and msgbase/jam_base.h, kept here so that a
// wrong offset there is not copied into what checks it.
#pragma once

#include <cstddef>

namespace vek {

namespace msgidx_field {
constexpr std::size_t kSize = 3;
constexpr std::size_t MsgNum = 0, Board = 2;
}  // namespace msgidx_field

namespace msginfo_field {
constexpr std::size_t kSize = 406;
constexpr std::size_t LowMsg = 0, HighMsg = 2, TotalMsgs = 4, ActiveMsgs = 6;
}  // namespace msginfo_field

namespace msghdr_field {
constexpr std::size_t kSize = 187;
constexpr std::size_t MsgNum = 0, PrevReply = 2, NextReply = 4, TimesRead = 6, StartBlock = 8,
                      NumBlocks = 10, DestNet = 12, DestNode = 14, OrigNet = 16, OrigNode = 18,
                      DestZone = 20, OrigZone = 21, Cost = 22, MsgAttr = 24, NetAttr = 25,
                      Board = 26, PostTime = 27, PostDate = 33, WhoTo = 42, WhoFrom = 78,
                      Subject = 114;
constexpr std::size_t kPostTimeRoom = 5, kPostDateRoom = 8, kNameRoom = 35, kSubjectRoom = 72;
}  // namespace msghdr_field

namespace jam_info_field {
constexpr std::size_t kSize = 1024;
constexpr std::size_t Signature = 0, DateCreated = 4, ModCounter = 8, ActiveMsgs = 12,
                      PasswordCRC = 16, BaseMsgNum = 20;
}  // namespace jam_info_field

namespace jam_hdr_field {
constexpr std::size_t kSize = 76;
constexpr std::size_t Signature = 0, Revision = 4, ReservedWord = 6, SubfieldLen = 8,
                      TimesRead = 12, MSGIDcrc = 16, REPLYcrc = 20, ReplyTo = 24, Reply1st = 28,
                      ReplyNext = 32, DateWritten = 36, DateReceived = 40, DateProcessed = 44,
                      MessageNumber = 48, Attribute = 52, Attribute2 = 56, TxtOffset = 60,
                      TxtLen = 64, PasswordCRC = 68, Cost = 72;
}  // namespace jam_hdr_field

namespace jam_idx_field {
constexpr std::size_t kSize = 8;
constexpr std::size_t ToCRC = 0, HdrOffset = 4;
}  // namespace jam_idx_field

namespace jam_subfield_field {
constexpr std::size_t kSize = 8;
constexpr std::size_t LoID = 0, HiID = 2, DatLen = 4;
}  // namespace jam_subfield_field

}  // namespace vek
