// Whether the five files of a Hudson base agree, judged from their sizes and
// bytes alone, with no file opened: what an interrupted post left (and may be
// taken back), what no interrupted post explains (and is refused with its
// words), and whether a sound base has room for one more letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "msgbase/hudson_files.h"
#include "msgbase/hudson_records.h"
#include "msgbase/msg_error.h"

namespace vek::hudson {

bool Live(const MsgIdxEntry& entry);

// The counters a base holds for the live entries of index[0, count), with
// the given HighMsg and everything else as in `like`.
MsgInfo CountersFor(const std::vector<MsgIdxEntry>& index, std::size_t count, const MsgInfo& like, int16_t high);

// The last index entry is a post that did not finish when MSGINFO.BBS is
// still what it was before that post: all of it (the post never reached
// it), or its first bytes new and the rest old (the one write of the
// record stopped part-way).
enum class Tail { kKept, kUnfinished, kTornInfo };

// What the sizes, the index and the counters say of the base.
struct IndexVerdict {
  MsgResult refusal;  // the base disagrees in a way no interrupted post explains
  Tail tail = Tail::kKept;
  uint64_t kept = 0;  // the index entries that stay
  MsgInfo counters;   // the counters as they stay: those before an unfinished post
};

// `index` is every whole entry of MSGIDX.BBS, `info` MSGINFO.BBS as read.
IndexVerdict JudgeIndex(const HudsonSizes& sizes, const std::vector<MsgIdxEntry>& index, const MsgInfo& info,
                        const HudsonNames& names);

// Each live entry of index[0, count) against its header in `hdr` and its
// addressee in `to` (the records of [0, count)), and its text inside
// MSGTXT.BBS's `text_records` blocks.
MsgResult JudgeHeaders(const std::vector<MsgIdxEntry>& index, std::size_t count, const std::vector<uint8_t>& hdr,
                       const std::vector<uint8_t>& to, uint64_t text_records, const HudsonNames& names);

// The text blocks a repair keeps: those the headers of [0, count) reach,
// and what lies after them when it is more than an interrupted post leaves.
uint64_t TextKept(const std::vector<uint8_t>& hdr, std::size_t count, uint64_t text_records);

// A base, sound as it is, that has no room for one more letter: its numbers
// or its text blocks used up, or no next number above LowMsg.
MsgResult NoRoomForALetter(const MsgInfo& info, uint64_t text_records, const HudsonNames& names);

// The most a base can hold: message numbers, text blocks, and the entries
// held in memory with their spare.
constexpr int16_t kHighestMsgNum = 32767;
constexpr uint32_t kMostTextBlocks = 65535;
constexpr int kIndexSpare = 16;

// The words of a full base (kNumbersFull, kTextFull), which name no file.
MsgResult Full(int16_t code);

}  // namespace vek::hudson
