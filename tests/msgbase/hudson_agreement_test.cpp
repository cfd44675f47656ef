// The judgement of whether a Hudson base's five files agree, on bases built
// in memory: no file is opened, so each case is the bytes it names and
// nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/hudson_agreement.h"

namespace vek {
namespace {

// In the expected words the file a disagreement is laid to stands with its B/ prefix, while other
// files mentioned appear by bare name.
const HudsonNames kNames = {"B/MSGIDX.BBS", "B/MSGINFO.BBS", "B/MSGHDR.BBS", "B/MSGTXT.BBS", "B/MSGTOIDX.BBS"};

// One message as its index entry, header and addressee describe it; its text takes blocks start to
// start + blocks - 1.
struct Msg {
  int16_t number;
  uint8_t board;
  const char* to;
  uint16_t start, blocks;
};

// A base of the given messages with the counters that belong to them, its
// text exactly what the headers use.
struct Base {
  std::vector<MsgIdxEntry> index;
  MsgInfo info;
  // The raw bytes of MSGHDR.BBS and MSGTOIDX.BBS, records end to end. Position p in index, hdr and
  // to belongs to the same message.
  std::vector<uint8_t> hdr, to;
  // File sizes in bytes, which do not follow the vectors by themselves: a case that changes the
  // number of records calls Sized() afterwards, or sets a size alone to make it disagree.
  HudsonSizes sizes{};
  // Counts text blocks; no text is held, since the judgement is given only their number.
  uint64_t text_records = 0;

  // Keeps the messages in the order given, so a list out of order gives an index out of order.
  explicit Base(const std::vector<Msg>& messages) {
    int16_t high = 0;
    for (const Msg& m : messages) {
      MsgIdxEntry e;
      e.SetMsgNum(m.number);
      e.SetBoard(m.board);
      index.push_back(e);
      AddHeader(m);
      // The furthest end, not the sum, since messages may overlap: blocks 0 to 1 and block 1 give
      // 2, where a sum would say 3.
      text_records = std::max<uint64_t>(text_records, uint64_t{m.start} + m.blocks);
      if (m.number > high) high = m.number;
    }
    // Set first because CountersFor is also handed this record.
    info.SetLowMsg(1);
    info = hudson::CountersFor(index, index.size(), info, high);
    Sized();
  }
  // Adds a header and an addressee but no index entry, so a call after construction leaves the
  // state of a post cut off before its entry.
  void AddHeader(const Msg& m) {
    MsgHeader h;
    h.SetMsgNum(m.number);
    h.SetBoard(m.board);
    h.SetWhoTo(m.to);
    h.SetStartBlock(m.start);
    h.SetNumBlocks(m.blocks);
    hdr.insert(hdr.end(), h.bytes.begin(), h.bytes.end());
    MsgToIdxEntry name;
    name.SetName(m.to);
    to.insert(to.end(), name.bytes.begin(), name.bytes.end());
  }
  // For kTwo this gives 6, 406, 374, 768 and 72 bytes, in the order of the lines below.
  void Sized() {
    sizes[kMsgIdx] = index.size() * MsgIdxEntry::kSize;
    sizes[kMsgInfo] = MsgInfo::kSize;
    sizes[kMsgHdr] = hdr.size();
    sizes[kMsgTxt] = text_records * MsgTextBlock::kSize;
    sizes[kMsgToIdx] = to.size();
  }
  // Returns a copy, so a changed header has to go back through SetHeader. p counts from 0 and must
  // be below the number of headers.
  MsgHeader Header(std::size_t p) const {
    MsgHeader h;
    std::copy_n(hdr.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, h.bytes.begin());
    return h;
  }
  void SetHeader(std::size_t p, const MsgHeader& h) {
    std::copy(h.bytes.begin(), h.bytes.end(), hdr.begin() + static_cast<long>(p * MsgHeader::kSize));
  }

  // Both steps of the judgement, as the open takes them.
  struct Judged {
    MsgResult result;
    hudson::Tail tail;
    uint64_t kept;
  };
  // Headers are judged only once the index has passed, and only against the entries the first step
  // keeps; a refusal by the index is returned with that step's tail and count.
  Judged Judge() const {
    const hudson::IndexVerdict v = hudson::JudgeIndex(sizes, index, info, kNames);
    if (!v.refusal.Ok()) return {v.refusal, v.tail, v.kept};
    return {hudson::JudgeHeaders(index, static_cast<std::size_t>(v.kept), hdr, to, text_records, kNames), v.tail,
            v.kept};
  }
};

// The messages sit on different boards, so one board's counter can be wrong alone. Message 1 uses
// block 0, message 2 blocks 1 and 2, three in all.
const std::vector<Msg> kTwo = {{1, 3, "ANNE", 0, 1}, {2, 7, "BERT", 1, 2}};

TEST(HudsonAgreementTest, EachDisagreementIsNamedAndEachInterruptedPostIsTaken) {
  struct Case {
    const char* name;
    void (*change)(Base&);
    int16_t code;
    hudson::Tail tail;
    // Index entries that remain: 1 where the tail of an interrupted post is dropped, otherwise the
    // full count, even for a refusal.
    uint64_t kept;
    const char* says;  // the words exactly, for a refusal
  };
  const Case cases[] = {
      {"sound", [](Base&) {}, 0, hudson::Tail::kKept, 2, ""},
      {"empty", [](Base& b) { b = Base({}); }, 0, hudson::Tail::kKept, 0, ""},
      {"one header and addressee ahead of the index (cut before the entry)",
       [](Base& b) {
         // The text still ends after block 2, so this header's block 3 lies past the end. The case
         // passes all the same, because a header beyond the index is not held against the text.
         b.AddHeader({3, 3, "CARL", 3, 1});
         b.Sized();
       },
       0, hudson::Tail::kKept, 2, ""},
      {"two headers ahead",
       [](Base& b) {
         // One post puts at most one header ahead of its entry, so a second cannot come from a
         // single interruption.
         b.AddHeader({3, 3, "CARL", 3, 1});
         b.AddHeader({4, 3, "DORA", 4, 1});
         b.Sized();
       },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGHDR.BBS holds 4 headers for the 2 entries of MSGIDX.BBS"},
      {"an addressee short",
       [](Base& b) {
         b.to.resize(MsgToIdxEntry::kSize);
         b.Sized();
       },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGTOIDX.BBS holds 1 addressee for the 2 entries of MSGIDX.BBS"},
      {"index entry written, counters not yet",
       [](Base& b) { b.info = hudson::CountersFor(b.index, 1, b.info, 1); },
       0, hudson::Tail::kUnfinished, 1, ""},
      {"counters torn part-way",
       [](Base& b) {
         // The counters as they stood with message 1 alone. Copying them from byte 4 on leaves
         // LowMsg and HighMsg new and the rest old: HighMsg says 2 while TotalMsgs says 1.
         const MsgInfo before = hudson::CountersFor(b.index, 1, b.info, 1);
         std::copy(before.bytes.begin() + 4, before.bytes.end(), b.info.bytes.begin() + 4);
       },
       0, hudson::Tail::kTornInfo, 1, ""},
      {"index out of order",
       [](Base& b) {
         // Message 1 at position 1 follows message 2. Entries in the words are positions from 0,
         // not message numbers.
         b = Base({{2, 3, "ANNE", 0, 1}, {1, 3, "BERT", 1, 1}, {3, 3, "CARL", 2, 1}});
       },
       msg_error::kIndexOrder, hudson::Tail::kKept, 3,
       "B/MSGIDX.BBS is out of order: message 1 (entry 1) after message 2"},
      {"an entry on board 0",
       [](Base& b) { b.index[0].SetBoard(0); },
       msg_error::kBadBoard, hudson::Tail::kKept, 2,
       "B/MSGIDX.BBS: message 1 (entry 0) is on board 0, which is none of 1 to 200"},
      {"an entry above HighMsg",
       [](Base& b) { b.info.SetHighMsg(1); },
       msg_error::kNumberTaken, hudson::Tail::kKept, 2,
       "B/MSGIDX.BBS: message 2 (entry 1) is above HighMsg 1 of MSGINFO.BBS"},
      {"an entry below LowMsg",
       [](Base& b) { b.info.SetLowMsg(2); },
       msg_error::kCounters, hudson::Tail::kKept, 2,
       "B/MSGIDX.BBS: message 1 (entry 0) is below LowMsg 2 of MSGINFO.BBS"},
      {"TotalMsgs off",
       [](Base& b) { b.info.SetTotalMsgs(5); },
       msg_error::kCounters, hudson::Tail::kKept, 2,
       "B/MSGINFO.BBS counts 5 messages (TotalMsgs) where MSGIDX.BBS holds 2"},
      {"ActiveMsgs of a board off",
       [](Base& b) { b.info.SetActiveMsgs(3, 5); },
       msg_error::kCounters, hudson::Tail::kKept, 2,
       "B/MSGINFO.BBS counts 5 messages on board 3 (ActiveMsgs) where MSGIDX.BBS holds 1"},
      {"the last board's count still the old one: the record's write cut short",
       [](Base& b) { b.info.SetActiveMsgs(7, 0); },
       0, hudson::Tail::kTornInfo, 1, ""},
      {"MSGINFO.BBS longer than its record",
       [](Base& b) { b.sizes[kMsgInfo] = 500; },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGINFO.BBS is 500 bytes, longer than its one record of 406"},
      {"a header of another message",
       [](Base& b) {
         // Only the header is renumbered; the index still has message 2 at this position, so the
         // two differ in the number alone.
         MsgHeader h = b.Header(1);
         h.SetMsgNum(9);
         b.SetHeader(1, h);
       },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGHDR.BBS: the header of entry 1 (message 2) is message 9"},
      {"a header on another board",
       [](Base& b) {
         MsgHeader h = b.Header(0);
         h.SetBoard(4);
         b.SetHeader(0, h);
       },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGHDR.BBS: message 1 is on board 4 in its header, on board 3 in MSGIDX.BBS"},
      {"text past the end of MSGTXT.BBS",
       [](Base& b) { b.text_records = 2; },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGHDR.BBS: the text of message 2 (blocks 1 to 2) passes the end of MSGTXT.BBS (2 blocks)"},
      {"an addressee that is not the header's",
       [](Base& b) {
         MsgToIdxEntry name;
         name.SetName("ZED");
         std::copy(name.bytes.begin(), name.bytes.end(), b.to.begin());
       },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2,
       "B/MSGTOIDX.BBS: the addressee of message 1 is \"ZED\", its header's \"ANNE\""},
      {"an addressee marked received",
       [](Base& b) {
         // This mark is accepted although the header still names ANNE, unlike the ZED of the case
         // above.
         MsgToIdxEntry name;
         name.SetName("* Received *");
         std::copy(name.bytes.begin(), name.bytes.end(), b.to.begin());
       },
       0, hudson::Tail::kKept, 2, ""},
      {"two messages sharing a text block",
       [](Base& b) { b = Base({{1, 3, "ANNE", 0, 2}, {2, 3, "BERT", 1, 1}}); },
       msg_error::kFilesDisagree, hudson::Tail::kKept, 2, "B/MSGHDR.BBS: messages 1 and 2 share text block 1"},
      {"a deleted entry is not judged",
       [](Base& b) {
         // The counters are made again after the deletion, or they would disagree and hide what is
         // tested: the header's 77 is not compared for a deleted entry. The entry keeps its place,
         // so 2 are still kept.
         b.index[0].SetMsgNum(MsgIdxEntry::kDeleted);
         b.info = hudson::CountersFor(b.index, b.index.size(), b.info, 2);
         MsgHeader h = b.Header(0);
         h.SetMsgNum(77);
         b.SetHeader(0, h);
       },
       0, hudson::Tail::kKept, 2, ""},
  };
  for (const Case& c : cases) {
    // A fresh base for each case, so that no change carries over to the next.
    Base b(kTwo);
    c.change(b);
    const Base::Judged j = b.Judge();
    EXPECT_EQ(j.result.code, c.code) << c.name;
    EXPECT_EQ(j.result.words, c.says) << c.name;
    EXPECT_EQ(j.tail, c.tail) << c.name;
    EXPECT_EQ(j.kept, c.kept) << c.name;
  }
}

// TextKept gives the number of blocks to keep. Up to 1024 blocks beyond those in use are dropped,
// and one more keeps them all: 1027 blocks come down to 3, 1028 stay 1028.
TEST(HudsonAgreementTest, TheTextARepairKeeps) {
  Base b(kTwo);  // headers use blocks 0 to 2
  struct Case {
    uint64_t text_records;
    uint64_t kept;
  };
  const Case cases[] = {
      {3, 3},            // exactly what is used
      {4, 3},            // an interrupted post's block
      {3 + 1024, 3},     // as much as a letter could leave
      {3 + 1025, 1028},  // more than any letter: left by something else, stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(hudson::TextKept(b.hdr, b.index.size(), c.text_records), c.kept) << c.text_records;
  // The header bytes are still passed, but with a count of 0 none is read as using text, so all 5
  // blocks go.
  EXPECT_EQ(hudson::TextKept(b.hdr, 0, 5), 0u) << "no header keeps no text";
}

TEST(HudsonAgreementTest, ASoundBaseWithoutRoomForALetter) {
  struct Case {
    int16_t low, high;
    uint64_t text_records;
    int16_t code;
    const char* says;
  };
  // The first row stands at both limits and still has room. 32767 is the largest signed 16-bit
  // number, so no next one exists, and 65535 blocks is one past the 65534 that pass. In the last
  // row the next number, 10 + 1 = 11, would fall below LowMsg 20.
  const Case cases[] = {
      {1, 32766, 65534, 0, ""},
      {1, 32767, 0, msg_error::kNumbersFull, "Message base is full (message number 32767): pack or renumber it"},
      {1, 10, 65535, msg_error::kTextFull, "Message base is full (65535 text blocks in MSGTXT.BBS): pack it"},
      {20, 10, 0, msg_error::kCounters,
       "B/MSGINFO.BBS: LowMsg 20 is above the next message number 11 (HighMsg 10 + 1)"},
  };
  for (const Case& c : cases) {
    MsgInfo info;
    info.SetLowMsg(c.low);
    info.SetHighMsg(c.high);
    const MsgResult r = hudson::NoRoomForALetter(info, c.text_records, kNames);
    EXPECT_EQ(r.code, c.code) << c.high;
    EXPECT_EQ(r.words, c.says) << c.high;
  }
}

}  // namespace
}  // namespace vek
