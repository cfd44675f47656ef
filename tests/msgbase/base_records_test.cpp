// The message bases' records and MESSAGES.RA's, each accessor checked
// against raw bytes put at the offsets of tests/msgbase/base_offsets.h (or,
// for MESSAGES.RA, written here), not taken from the records' tables: a
// field reads what lies at its offset, and writing it changes its own bytes
// and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/board_records.h"
#include "msgbase/hudson_records.h"
#include "msgbase/jam_base.h"
#include "tests/msgbase/base_offsets.h"
#include "tests/support/random_record.h"

namespace vek {
namespace {

using testing_support::RandomRecord;

// One numeric field under test. The reader and writer carry the value as int64_t, so one- to
// four-byte fields, signed or not, fit one table per record type.
template <class Record>
struct NumberCase {
  const char* name;
  // Both in bytes: at counts from the start of the record, width is how many bytes from there
  // belong to the field.
  std::size_t at, width;
  bool is_signed;
  std::function<int64_t(const Record&)> get;
  std::function<void(Record&, int64_t)> set;
};

// One length-prefixed text field: the length byte lies at offset at and the characters from at +
// 1, so the field takes capacity + 1 bytes.
template <class Record>
struct TextCase {
  const char* name;
  std::size_t at, capacity;
  std::function<std::string(const Record&)> get;
  std::function<void(Record&, std::string_view)> set;
};

// Name is pasted into both the getter and Set##Name, so the record must spell the pair alike. The
// setter casts the int64_t back to the getter's own return type, which keeps a signed field
// signed.
#define VEK_NUM(R, Name, at, width, sgn)                                               \
  NumberCase<R> {                                                                      \
    #Name, at, width, sgn, [](const R& r) { return int64_t{r.Name()}; },               \
        [](R& r, int64_t v) { r.Set##Name(static_cast<decltype(r.Name())>(v)); }       \
  }
// The text twin of VEK_NUM; here at is the offset of the length byte, not of the first character.
#define VEK_TXT(R, Name, at, capacity)                                                          \
  TextCase<R> {                                                                                 \
    #Name, at, capacity, [](const R& r) { return r.Name().str(); },                             \
        [](R& r, std::string_view v) { r.Set##Name(v); }                                        \
  }

// Reads little-endian bytes whatever the byte order of the host: 0x34 0x12 gives 0x1234. The width
// may be at most 8.
uint64_t RawNumber(const uint8_t* p, std::size_t width) {
  uint64_t v = 0;
  // The byte is widened before the shift; as a promoted int it could not be shifted by 32 bits or
  // more.
  for (std::size_t i = 0; i < width; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// The value a field of this width and sign holds for the raw bits.
int64_t AsField(uint64_t raw, std::size_t width, bool is_signed) {
  if (!is_signed) return static_cast<int64_t>(raw);
  // Flipping the sign bit and subtracting its weight extends the sign. For two bytes the weight is
  // 32768: raw 0xFFFF becomes 0x7FFF, and 32767 - 32768 = -1; raw 5 becomes 32773 and comes back
  // as 5. Raw must have no bits set above the width, or the result is wrong.
  const uint64_t sign = uint64_t{1} << (8 * width - 1);
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

// Compares the getter with the raw bytes, then sets a changed value and looks at the whole record.
// It returns void because ASSERT_EQ leaves the function: the first damaged neighbour byte ends the
// run for the rest of the table, while a failed EXPECT_EQ lets it go on.
template <class Record>
void CheckNumbers(const std::vector<NumberCase<Record>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned seed : {1u, 2u, 3u}) {
      Record r = RandomRecord(Record(), seed);
      EXPECT_EQ(c.get(r), AsField(RawNumber(r.bytes.data() + c.at, c.width), c.width, c.is_signed));
      const Record before = r;
      // The pattern has set bits in each of its four bytes, so each byte of a field up to four
      // bytes wide changes: 0x10 becomes 0x4A. A setter that does nothing, or writes too few
      // bytes, is therefore caught.
      const uint64_t value = RawNumber(before.bytes.data() + c.at, c.width) ^ 0x5A5A5A5Au;
      // Takes off the pattern's bits above a narrow field; for two bytes the mask is 0xFFFF. Width
      // 8 has its own branch because shifting a 64-bit value by 64 is undefined.
      const uint64_t mask = c.width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * c.width)) - 1;
      c.set(r, AsField(value & mask, c.width, c.is_signed));
      EXPECT_EQ(RawNumber(r.bytes.data() + c.at, c.width), value & mask);
      // A setter wider than its field, or one at a wrong offset, shows up here as a change to a
      // neighbour.
      for (std::size_t i = 0; i < r.bytes.size(); ++i)
        if (i < c.at || i >= c.at + c.width) {
          ASSERT_EQ(r.bytes[i], before.bytes[i]) << "byte " << i;
        }
    }
  }
}

// Checks a text field three ways: a normal length, a length byte above the capacity, and a write
// of more than fits. The capacity must be at least 3 for the "abc" step; the smallest in the
// tables is 5.
template <class Record>
void CheckTexts(const std::vector<TextCase<Record>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = RandomRecord(Record(), 7);
    // Only the length and three characters are planted, so the getter has to stop at the length
    // and not run on into the bytes that follow.
    r.bytes[c.at] = 3;
    r.bytes[c.at + 1] = 'a';
    r.bytes[c.at + 2] = 'b';
    r.bytes[c.at + 3] = 'c';
    EXPECT_EQ(c.get(r), "abc");
    r.bytes[c.at] = 0xFF;  // a damaged length reads as the capacity
    EXPECT_EQ(c.get(r).size(), c.capacity);
    // Taken after the length byte was set to 0xFF, so the write below must also replace the
    // damaged length.
    const Record before = r;
    c.set(r, std::string(c.capacity + 5, 'x'));
    EXPECT_EQ(r.bytes[c.at], c.capacity) << "cut to its capacity";
    EXPECT_EQ(c.get(r), std::string(c.capacity, 'x'));
    // The upper bound is inclusive because of the length byte: a capacity of 5 at offset 27 owns
    // bytes 27 to 32.
    for (std::size_t i = 0; i < r.bytes.size(); ++i)
      if (i < c.at || i > c.at + c.capacity) {
        ASSERT_EQ(r.bytes[i], before.bytes[i]) << "byte " << i;
      }
  }
}

// Sizes are compared as well as offsets: records lie end to end in their files, so a wrong size
// would shift each record after the first even with the fields in the right place.
TEST(BaseRecordsTest, HudsonRecordsReadAndWriteAtTheirOffsets) {
  EXPECT_EQ(MsgIdxEntry::kSize, msgidx_field::kSize);
  EXPECT_EQ(MsgInfo::kSize, msginfo_field::kSize);
  EXPECT_EQ(MsgHeader::kSize, msghdr_field::kSize);
  // These two sizes are written out, being absent from base_offsets.h: a length byte plus 255
  // characters of text, and a length byte plus a name of 35.
  EXPECT_EQ(MsgTextBlock::kSize, 256u);
  EXPECT_EQ(MsgToIdxEntry::kSize, 36u);
  // Message numbers are signed, so raw 0xFFFF must read as -1 and not as 65535.
  CheckNumbers<MsgIdxEntry>({VEK_NUM(MsgIdxEntry, MsgNum, msgidx_field::MsgNum, 2, true),
                             VEK_NUM(MsgIdxEntry, Board, msgidx_field::Board, 1, false)});
  CheckNumbers<MsgInfo>({VEK_NUM(MsgInfo, LowMsg, msginfo_field::LowMsg, 2, true),
                         VEK_NUM(MsgInfo, HighMsg, msginfo_field::HighMsg, 2, true),
                         VEK_NUM(MsgInfo, TotalMsgs, msginfo_field::TotalMsgs, 2, false)});
  // The first two boards, one in the middle and the last, so that an index off by one or a wrong
  // step between counters shows.
  for (int board : {1, 2, 100, 200}) {
    SCOPED_TRACE(board);
    // Boards count from 1 and the array from 0, two bytes a board: board 100 lies at 6 + 2 * 99 =
    // 204, board 200 at 404, the last two bytes of the 406.
    const std::size_t at = msginfo_field::ActiveMsgs + 2 * static_cast<std::size_t>(board - 1);
    // Built by hand because VEK_NUM has no place for the board argument.
    CheckNumbers<MsgInfo>({NumberCase<MsgInfo>{
        "ActiveMsgs", at, 2, false, [board](const MsgInfo& r) { return int64_t{r.ActiveMsgs(board)}; },
        [board](MsgInfo& r, int64_t v) { r.SetActiveMsgs(board, static_cast<uint16_t>(v)); }}});
  }
  namespace h = msghdr_field;
  // One-byte fields sit next to each other here: a two-byte write to DestZone at 20 would spill
  // into OrigZone at 21 and fail the neighbour check.
  CheckNumbers<MsgHeader>({
      VEK_NUM(MsgHeader, MsgNum, h::MsgNum, 2, true),         VEK_NUM(MsgHeader, PrevReply, h::PrevReply, 2, false),
      VEK_NUM(MsgHeader, NextReply, h::NextReply, 2, false),  VEK_NUM(MsgHeader, TimesRead, h::TimesRead, 2, false),
      VEK_NUM(MsgHeader, StartBlock, h::StartBlock, 2, false), VEK_NUM(MsgHeader, NumBlocks, h::NumBlocks, 2, false),
      VEK_NUM(MsgHeader, DestNet, h::DestNet, 2, false),      VEK_NUM(MsgHeader, DestNode, h::DestNode, 2, false),
      VEK_NUM(MsgHeader, OrigNet, h::OrigNet, 2, false),      VEK_NUM(MsgHeader, OrigNode, h::OrigNode, 2, false),
      VEK_NUM(MsgHeader, DestZone, h::DestZone, 1, false),    VEK_NUM(MsgHeader, OrigZone, h::OrigZone, 1, false),
      VEK_NUM(MsgHeader, Cost, h::Cost, 2, false),            VEK_NUM(MsgHeader, MsgAttr, h::MsgAttr, 1, false),
      VEK_NUM(MsgHeader, NetAttr, h::NetAttr, 1, false),      VEK_NUM(MsgHeader, Board, h::Board, 1, false),
  });
  // The texts run from 27 to the record's end without a gap: Subject takes 73 bytes from 114,
  // which reaches 187.
  CheckTexts<MsgHeader>({VEK_TXT(MsgHeader, PostTime, h::PostTime, h::kPostTimeRoom),
                         VEK_TXT(MsgHeader, PostDate, h::PostDate, h::kPostDateRoom),
                         VEK_TXT(MsgHeader, WhoTo, h::WhoTo, h::kNameRoom),
                         VEK_TXT(MsgHeader, WhoFrom, h::WhoFrom, h::kNameRoom),
                         VEK_TXT(MsgHeader, Subject, h::Subject, h::kSubjectRoom)});
  CheckTexts<MsgToIdxEntry>({VEK_TXT(MsgToIdxEntry, Name, 0, 35)});

  // Starting from random bytes shows that SetChars itself clears the tail: 256 bytes less the
  // length and five characters leaves 250 zeros.
  MsgTextBlock block = RandomRecord(MsgTextBlock(), 4);
  block.SetChars("hello");
  EXPECT_EQ(block.bytes[0], 5);
  EXPECT_EQ(std::string(block.bytes.begin() + 1, block.bytes.begin() + 6), "hello");
  EXPECT_EQ(std::count(block.bytes.begin() + 6, block.bytes.end(), 0), 250) << "zeros after the characters";
  EXPECT_EQ(block.Chars(), "hello");
}

TEST(BaseRecordsTest, JamRecordsReadAndWriteAtTheirOffsets) {
  EXPECT_EQ(JamBaseHeader::kSize, jam_info_field::kSize);
  EXPECT_EQ(JamMsgHeader::kSize, jam_hdr_field::kSize);
  EXPECT_EQ(JamIndexEntry::kSize, jam_idx_field::kSize);
  namespace i = jam_info_field;
  // Signature is left out of both JAM tables because it has no number accessors; it is checked at
  // the end of the test.
  CheckNumbers<JamBaseHeader>({VEK_NUM(JamBaseHeader, DateCreated, i::DateCreated, 4, false),
                               VEK_NUM(JamBaseHeader, ModCounter, i::ModCounter, 4, false),
                               VEK_NUM(JamBaseHeader, ActiveMsgs, i::ActiveMsgs, 4, false),
                               VEK_NUM(JamBaseHeader, PasswordCRC, i::PasswordCRC, 4, false),
                               VEK_NUM(JamBaseHeader, BaseMsgNum, i::BaseMsgNum, 4, false)});
  namespace h = jam_hdr_field;
  // After two two-byte fields at 4 and 6, the four-byte fields run from 8 without a gap to Cost at
  // 72, which ends at 76, the record's size.
  CheckNumbers<JamMsgHeader>({
      VEK_NUM(JamMsgHeader, Revision, h::Revision, 2, false),
      VEK_NUM(JamMsgHeader, ReservedWord, h::ReservedWord, 2, false),
      VEK_NUM(JamMsgHeader, SubfieldLen, h::SubfieldLen, 4, false),
      VEK_NUM(JamMsgHeader, TimesRead, h::TimesRead, 4, false),
      VEK_NUM(JamMsgHeader, MSGIDcrc, h::MSGIDcrc, 4, false),
      VEK_NUM(JamMsgHeader, REPLYcrc, h::REPLYcrc, 4, false),
      VEK_NUM(JamMsgHeader, ReplyTo, h::ReplyTo, 4, false),
      VEK_NUM(JamMsgHeader, Reply1st, h::Reply1st, 4, false),
      VEK_NUM(JamMsgHeader, ReplyNext, h::ReplyNext, 4, false),
      VEK_NUM(JamMsgHeader, DateWritten, h::DateWritten, 4, false),
      VEK_NUM(JamMsgHeader, DateReceived, h::DateReceived, 4, false),
      VEK_NUM(JamMsgHeader, DateProcessed, h::DateProcessed, 4, false),
      VEK_NUM(JamMsgHeader, MessageNumber, h::MessageNumber, 4, false),
      VEK_NUM(JamMsgHeader, Attribute, h::Attribute, 4, false),
      VEK_NUM(JamMsgHeader, Attribute2, h::Attribute2, 4, false),
      VEK_NUM(JamMsgHeader, TxtOffset, h::TxtOffset, 4, false),
      VEK_NUM(JamMsgHeader, TxtLen, h::TxtLen, 4, false),
      VEK_NUM(JamMsgHeader, PasswordCRC, h::PasswordCRC, 4, false),
      VEK_NUM(JamMsgHeader, Cost, h::Cost, 4, false),
  });
  CheckNumbers<JamIndexEntry>({VEK_NUM(JamIndexEntry, ToCRC, jam_idx_field::ToCRC, 4, false),
                               VEK_NUM(JamIndexEntry, HdrOffset, jam_idx_field::HdrOffset, 4, false)});

  JamBaseHeader info = RandomRecord(JamBaseHeader(), 5);
  JamMsgHeader header = RandomRecord(JamMsgHeader(), 6);
  // Shows that SignatureOk can fail, so that its success below comes from SetSignature.
  EXPECT_FALSE(info.SignatureOk());
  info.SetSignature();
  header.SetSignature();
  // The explicit length of 4 keeps the closing zero byte in the comparison; a plain C string would
  // end before it.
  for (const uint8_t* p : {info.bytes.data() + i::Signature, header.bytes.data() + h::Signature})
    EXPECT_EQ(std::string(p, p + 4), std::string("JAM\0", 4));
  EXPECT_TRUE(info.SignatureOk());
  EXPECT_TRUE(header.SignatureOk());
}

TEST(BaseRecordsTest, JamSubfieldHeadReadsAndWritesAtItsOffsets) {
  namespace f = jam_subfield_field;
  EXPECT_EQ(JamSubfieldHead::kSize, f::kSize);
  CheckNumbers<JamSubfieldHead>({VEK_NUM(JamSubfieldHead, LoID, f::LoID, 2, false),
                                 VEK_NUM(JamSubfieldHead, HiID, f::HiID, 2, false),
                                 VEK_NUM(JamSubfieldHead, DatLen, f::DatLen, 4, false)});
}

// MESSAGES.RA as RemoteAccess lists it: 1.x a 128-byte record whose name
// is at its start, 2.x a 224-byte record: AreaNum at 0, Name at 4,
// Attribute at 47, JAMbase at 145.
TEST(BaseRecordsTest, MessageAreaRecordsReadAndWriteAtTheirOffsets) {
  EXPECT_EQ(BoardRecord::kSize, 128u);
  EXPECT_EQ(MessageAreaRecord::kSize, 224u);
  CheckTexts<BoardRecord>({VEK_TXT(BoardRecord, Name, 0, 40)});
  CheckNumbers<MessageAreaRecord>({VEK_NUM(MessageAreaRecord, AreaNum, 0, 2, false),
                                   VEK_NUM(MessageAreaRecord, Attribute, 47, 1, false)});
  CheckTexts<MessageAreaRecord>({VEK_TXT(MessageAreaRecord, Name, 4, 40), VEK_TXT(MessageAreaRecord, JamBase, 145, 60)});
  MessageAreaRecord r;
  // Bit 0x80 alone decides. A test for equality with 0x80 would fail on 0x81, and a test for
  // non-zero would fail on 0x7F.
  for (const auto& [attribute, jam] : {std::pair{0x00, false}, {0x80, true}, {0x81, true}, {0x7F, false}}) {
    r.bytes[47] = static_cast<uint8_t>(attribute);
    EXPECT_EQ(r.IsJam(), jam) << attribute;
  }
}

}  // namespace
}  // namespace vek
