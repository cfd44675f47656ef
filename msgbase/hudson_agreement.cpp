// The judgement of a Hudson base's five files.
#include "msgbase/hudson_agreement.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/text_helpers.h"

namespace vek::hudson {
namespace {

// An interrupted post leaves at most its own text past the last referenced
// block, and 1024 blocks are far more than any letter. More unreferenced
// text than that was left by something else, and stays.
constexpr uint64_t kMostLooseBlocks = 1024;

// What boards put in MSGTOIDX.BBS for a private letter its addressee has
// read; the header keeps the name.
constexpr std::string_view kReceivedName = "* Received *";

std::string N(long long v) { return std::to_string(v); }

MsgResult Refuse(int16_t code, std::string why) { return MsgResult{code, std::move(why)}; }

Tail ClassifyTail(const std::vector<MsgIdxEntry>& index, const MsgInfo& info, MsgInfo& before) {
  if (index.empty() || !Live(index.back())) return Tail::kKept;
  const MsgIdxEntry& last = index.back();
  if (last.MsgNum() <= std::numeric_limits<int16_t>::min() + 1) return Tail::kKept;
  before = CountersFor(index, index.size() - 1, info, static_cast<int16_t>(last.MsgNum() - 1));
  if (info.bytes == before.bytes) return Tail::kUnfinished;
  const MsgInfo after = CountersFor(index, index.size(), info, last.MsgNum());
  std::size_t k = 0;
  while (k < MsgInfo::kSize && info.bytes[k] == after.bytes[k]) ++k;
  if (k == MsgInfo::kSize) return Tail::kKept;  // the post finished
  if (std::equal(info.bytes.begin() + static_cast<long>(k), info.bytes.end(),
                 before.bytes.begin() + static_cast<long>(k)))
    return Tail::kTornInfo;
  return Tail::kKept;  // counters of their own: nothing an interrupted post explains
}

MsgResult IndexOutOfOrder(const std::vector<MsgIdxEntry>& index, std::size_t count, const HudsonNames& names) {
  bool any = false;
  int16_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const MsgIdxEntry& e = index[i];
    if (!Live(e)) continue;
    if (any && e.MsgNum() <= previous)
      return Refuse(msg_error::kIndexOrder, names[kMsgIdx] + " is out of order: message " + N(e.MsgNum()) +
                                                " (entry " + N(static_cast<long long>(i)) + ") after message " +
                                                N(previous));
    previous = e.MsgNum();
    any = true;
  }
  return {};
}

// The counters must be those of the entries they describe: a post adds one
// to each, so counters that are off already would stay off for ever, and
// a number outside LowMsg..HighMsg is one no reader looks for.
MsgResult CountersDisagree(const std::vector<MsgIdxEntry>& index, std::size_t count, const MsgInfo& info,
                           const HudsonNames& names) {
  for (std::size_t i = 0; i < count; ++i) {
    const MsgIdxEntry& e = index[i];
    if (!Live(e)) continue;
    const std::string which = names[kMsgIdx] + ": message " + N(e.MsgNum()) + " (entry " +
                              N(static_cast<long long>(i)) + ")";
    if (e.Board() < 1 || e.Board() > MsgInfo::kBoards)
      return Refuse(msg_error::kBadBoard, which + " is on board " + N(e.Board()) + ", which is none of 1 to 200");
    if (e.MsgNum() > info.HighMsg())
      return Refuse(msg_error::kNumberTaken, which + " is above HighMsg " + N(info.HighMsg()) + " of MSGINFO.BBS");
    if (e.MsgNum() < info.LowMsg())
      return Refuse(msg_error::kCounters, which + " is below LowMsg " + N(info.LowMsg()) + " of MSGINFO.BBS");
  }
  const MsgInfo counted = CountersFor(index, count, info, info.HighMsg());
  if (counted.TotalMsgs() != info.TotalMsgs())
    return Refuse(msg_error::kCounters, names[kMsgInfo] + " counts " + N(info.TotalMsgs()) +
                                            " messages (TotalMsgs) where MSGIDX.BBS holds " + N(counted.TotalMsgs()));
  for (int b = 1; b <= MsgInfo::kBoards; ++b)
    if (counted.ActiveMsgs(b) != info.ActiveMsgs(b))
      return Refuse(msg_error::kCounters, names[kMsgInfo] + " counts " + N(info.ActiveMsgs(b)) +
                                              " messages on board " + N(b) + " (ActiveMsgs) where MSGIDX.BBS holds " +
                                              N(counted.ActiveMsgs(b)));
  return {};
}

// One past the last text block a header of [0, count) references.
uint64_t TextInUse(const std::vector<uint8_t>& hdr, std::size_t count, uint64_t text_records) {
  if (count == 0) return 0;
  auto end_of = [&hdr](std::size_t p) {
    MsgHeader h;
    std::copy_n(hdr.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, h.bytes.begin());
    return uint64_t{h.StartBlock()} + h.NumBlocks();
  };
  // Letters are appended, so the last header normally ends the text.
  uint64_t end = end_of(count - 1);
  if (end == text_records) return end;
  end = 0;
  for (std::size_t p = 0; p < count; ++p) end = std::max(end, end_of(p));
  return end;
}

}  // namespace

bool Live(const MsgIdxEntry& e) { return e.MsgNum() != MsgIdxEntry::kDeleted; }

MsgInfo CountersFor(const std::vector<MsgIdxEntry>& index, std::size_t count, const MsgInfo& like, int16_t high) {
  MsgInfo info = like;
  info.SetHighMsg(high);
  uint16_t total = 0;
  std::array<uint16_t, MsgInfo::kBoards> active{};
  for (std::size_t i = 0; i < count; ++i) {
    if (!Live(index[i])) continue;
    ++total;
    const int board = index[i].Board();
    if (board >= 1 && board <= MsgInfo::kBoards) ++active[static_cast<std::size_t>(board - 1)];
  }
  info.SetTotalMsgs(total);
  for (int b = 1; b <= MsgInfo::kBoards; ++b) info.SetActiveMsgs(b, active[static_cast<std::size_t>(b - 1)]);
  return info;
}

IndexVerdict JudgeIndex(const HudsonSizes& sizes, const std::vector<MsgIdxEntry>& index, const MsgInfo& info,
                        const HudsonNames& names) {
  auto records = [&sizes](HudsonBaseFile f) { return sizes[f] / HudsonRecordSize(f); };
  IndexVerdict v;
  v.counters = info;
  // A post writes text, header, addressee, index entry, counters, in that
  // order, so it can leave one header and one addressee more than the
  // index has; never fewer, never two more.
  const uint64_t n = index.size();
  v.kept = n;
  auto for_index = [n](uint64_t held, const char* one, const char* more) {
    return " holds " + Plural(held, one, more) + " for the " + Plural(n, "entry", "entries") + " of MSGIDX.BBS";
  };
  if (records(kMsgHdr) < n || records(kMsgHdr) > n + 1) {
    v.refusal = Refuse(msg_error::kFilesDisagree, names[kMsgHdr] + for_index(records(kMsgHdr), "header", "headers"));
    return v;
  }
  if (records(kMsgToIdx) < n || records(kMsgToIdx) > n + 1) {
    v.refusal = Refuse(msg_error::kFilesDisagree,
                       names[kMsgToIdx] + for_index(records(kMsgToIdx), "addressee", "addressees"));
    return v;
  }
  MsgInfo before;
  v.tail = ClassifyTail(index, info, before);
  if (v.tail != Tail::kKept) {
    v.kept = n - 1;
    v.counters = before;
  }
  const std::size_t kept = static_cast<std::size_t>(v.kept);
  v.refusal = IndexOutOfOrder(index, kept, names);
  if (v.refusal.Ok()) v.refusal = CountersDisagree(index, kept, v.counters, names);
  // MSGINFO.BBS is one record; a longer file is no post's.
  if (v.refusal.Ok() && sizes[kMsgInfo] > MsgInfo::kSize)
    v.refusal = Refuse(msg_error::kFilesDisagree, names[kMsgInfo] + " is " +
                                                      N(static_cast<long long>(sizes[kMsgInfo])) +
                                                      " bytes, longer than its one record of " + N(MsgInfo::kSize));
  return v;
}

// Each live entry's header must be its message's (number and board), its
// addressee the header's (or marked received), and its text its own,
// inside MSGTXT.BBS: a post into a base whose headers belong elsewhere adds
// to a muddle no reader can follow.
MsgResult JudgeHeaders(const std::vector<MsgIdxEntry>& index, std::size_t count, const std::vector<uint8_t>& hdr,
                       const std::vector<uint8_t>& to, uint64_t text_records, const HudsonNames& names) {
  if (count == 0) return {};
  struct Run {
    uint64_t start, end;
    int16_t number;
    bool operator<(const Run& o) const { return start < o.start || (start == o.start && end < o.end); }
  };
  std::vector<Run> runs;
  auto disagree = [](std::string why) { return Refuse(msg_error::kFilesDisagree, std::move(why)); };
  for (std::size_t p = 0; p < count; ++p) {
    if (!Live(index[p])) continue;
    MsgHeader h;
    std::copy_n(hdr.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, h.bytes.begin());
    MsgToIdxEntry name;
    std::copy_n(to.begin() + static_cast<long>(p * MsgToIdxEntry::kSize), MsgToIdxEntry::kSize, name.bytes.begin());
    const int16_t number = index[p].MsgNum();
    const uint64_t start = h.StartBlock(), end = start + h.NumBlocks();
    if (h.MsgNum() != number)
      return disagree(names[kMsgHdr] + ": the header of entry " + N(static_cast<long long>(p)) + " (message " +
                      N(number) + ") is message " + N(h.MsgNum()));
    if (h.Board() != index[p].Board())
      return disagree(names[kMsgHdr] + ": message " + N(number) + " is on board " + N(h.Board()) +
                      " in its header, on board " + N(index[p].Board()) + " in MSGIDX.BBS");
    if (end > text_records)
      return disagree(names[kMsgHdr] + ": the text of message " + N(number) + " (blocks " +
                      N(static_cast<long long>(start)) + " to " + N(static_cast<long long>(end) - 1) +
                      ") passes the end of MSGTXT.BBS (" + N(static_cast<long long>(text_records)) + " blocks)");
    if (name.Name() != h.WhoTo() && name.Name() != kReceivedName)
      return disagree(names[kMsgToIdx] + ": the addressee of message " + N(number) + " is \"" + name.Name().str() +
                      "\", its header's \"" + h.WhoTo().str() + "\"");
    if (end > start) runs.push_back({start, end, number});
  }
  std::sort(runs.begin(), runs.end());
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (runs[i].start < runs[i - 1].end)
      return disagree(names[kMsgHdr] + ": messages " + N(runs[i - 1].number) + " and " + N(runs[i].number) +
                      " share text block " + N(static_cast<long long>(runs[i].start)));
  return {};
}

uint64_t TextKept(const std::vector<uint8_t>& hdr, std::size_t count, uint64_t text_records) {
  const uint64_t in_use = TextInUse(hdr, count, text_records);
  return in_use < text_records && text_records - in_use <= kMostLooseBlocks ? in_use : text_records;
}

MsgResult Full(int16_t code) { return Refuse(code, MsgErrorText(code, MsgBaseKind::kHudson)); }

// Refused at the open, before the run has written anything, rather than at
// its first letter. A letter takes one text block at least.
MsgResult NoRoomForALetter(const MsgInfo& info, uint64_t text_records, const HudsonNames& names) {
  if (info.HighMsg() >= kHighestMsgNum) return Full(msg_error::kNumbersFull);
  const int16_t next = static_cast<int16_t>(info.HighMsg() + 1);
  if (next < info.LowMsg())
    return Refuse(msg_error::kCounters, names[kMsgInfo] + ": LowMsg " + N(info.LowMsg()) +
                                            " is above the next message number " + N(next) + " (HighMsg " +
                                            N(info.HighMsg()) + " + 1)");
  if (text_records >= kMostTextBlocks) return Full(msg_error::kTextFull);
  return {};
}

}  // namespace vek::hudson
