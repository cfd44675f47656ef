// The Hudson message base module.
#include "msgbase/msg_base.h"

#include <algorithm>
#include <limits>

#include "common/text_helpers.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr int kIndexSpare = 16;
constexpr int16_t kHighestMsgNum = 32767;
constexpr uint32_t kMostTextBlocks = 65535;

struct FileSpec {
  const char* name;
  std::size_t record;
};
constexpr FileSpec kFiles[kMsgBaseFiles] = {
    {"msgidx.bbs", MsgIdxEntry::kSize},     {"msginfo.bbs", MsgInfo::kSize},
    {"msghdr.bbs", MsgHeader::kSize},       {"msgtxt.bbs", MsgTextBlock::kSize},
    {"msgtoidx.bbs", MsgToIdxEntry::kSize},
};

bool IsFullPath(std::string_view dir) {
  if (dir.empty()) return false;
  if (dir[0] == '\\' || dir[0] == '/') return true;
  return dir.size() >= 2 && dir[1] == ':';
}

bool EndsInSeparator(std::string_view dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

Text FilePath(MsgBaseFile file) { return MsgBase().BaseDir + kFiles[file].name; }

int16_t WriteRecord(MsgBaseFile file, uint64_t record, const uint8_t* bytes) {
  platform::DosFile& f = MsgBase().files[file];
  std::size_t size = kFiles[file].record;
  if (!f.IsOpen()) return msg_error::kFileNotOpen;
  if (!f.WriteAt(record * size, bytes, size)) return msg_error::kDiskWrite;
  return msg_error::kNone;
}

// The bytes just past MSGINFO.BBS's one 406-byte record are what other
// programs lock (fcntl, for writing) while they change a Hudson base:
// GoldED+ and ProBoard byte 407, the MK message code (EleBBS and what is
// built on it) byte 406. Both in one range, so that a post waits for
// either kind of program. Holding it for every change keeps a reader from
// seeing a post half-made and another writer from interleaving its records
// with ours.
constexpr uint64_t kLockStart = 406;
constexpr uint64_t kLockLength = 2;

// An interrupted post leaves at most its own text past the last referenced
// block, and 1024 blocks are far more than any letter. More unreferenced
// text than that was left by something else, and stays.
constexpr uint64_t kMostLooseBlocks = 1024;

bool ReadAt(MsgBaseFile file, uint64_t position, void* bytes, std::size_t n) {
  return MsgBase().files[file].ReadAt(position, bytes, n) == static_cast<long>(n);
}

// MSGINFO.BBS as it reads: 406 bytes, those past a short file zero.
bool ReadInfo(MsgInfo& info) {
  info = MsgInfo{};
  platform::DosFile& f = MsgBase().files[kMsgInfo];
  if (!f.IsOpen()) return true;  // not made yet: an empty file
  return f.ReadAt(0, info.bytes.data(), MsgInfo::kSize) >= 0;
}

bool Live(const MsgIdxEntry& e) { return e.MsgNum() != MsgIdxEntry::kDeleted; }

// The counters a base holds for the live entries of index[0, count), with
// the given HighMsg and everything else as in `like`.
MsgInfo CountersFor(const std::vector<MsgIdxEntry>& index, std::size_t count, const MsgInfo& like,
                    int16_t high) {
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

// The last index entry is a post that did not finish when MSGINFO.BBS is
// still what it was before that post: all of it (the post never reached
// it), or its first bytes new and the rest old (the one write of the
// record stopped part-way). Both are set back to the old record.
enum class Tail { kKept, kUnfinished, kTornInfo };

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

// The file as a sysop finds it: the base directory and the name boards
// give it.
std::string Named(MsgBaseFile file) {
  std::string name = FilePath(file).str();
  const std::size_t at = name.size() - std::string_view(kFiles[file].name).size();
  for (std::size_t i = at; i < name.size(); ++i)
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  return name;
}

std::string N(long long v) { return std::to_string(v); }
// "1 header", "3 headers".
std::string Many(uint64_t n, const char* one, const char* more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

// A code with what is wrong, for the caller's second line.
int16_t Refuse(int16_t code, std::string why) {
  MsgBase().ErrorText = std::move(why);
  return code;
}

// A code whose words need nothing but the file; a file that failed says
// the system's words after its own.
int16_t Refuse(int16_t code, MsgBaseFile file) {
  std::string why = MsgErrorText(code, MsgBaseKind::kHudson, Named(file));
  if (MsgIoError(code)) why = platform::WithFileErrorWords(std::move(why));
  return Refuse(code, std::move(why));
}

int16_t ReadFailed(MsgBaseFile file) { return Refuse(msg_error::kDiskRead, file); }
int16_t WriteFailed(MsgBaseFile file, int16_t code = msg_error::kDiskWrite) {
  return Refuse(code,
                platform::WithFileErrorWords(MsgErrorText(msg_error::kDiskWrite, MsgBaseKind::kHudson, Named(file))));
}

int16_t IndexOutOfOrder(const std::vector<MsgIdxEntry>& index, std::size_t count) {
  bool any = false;
  int16_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const MsgIdxEntry& e = index[i];
    if (!Live(e)) continue;
    if (any && e.MsgNum() <= previous)
      return Refuse(msg_error::kIndexOrder, Named(kMsgIdx) + " is out of order: message " + N(e.MsgNum()) +
                                                " (entry " + N(static_cast<long long>(i)) + ") after message " +
                                                N(previous));
    previous = e.MsgNum();
    any = true;
  }
  return msg_error::kNone;
}

// The counters must be those of the entries they describe: a post adds one
// to each, so counters that are off already would stay off for ever, and
// a number outside LowMsg..HighMsg is one no reader looks for.
int16_t CountersDisagree(const std::vector<MsgIdxEntry>& index, std::size_t count, const MsgInfo& info) {
  for (std::size_t i = 0; i < count; ++i) {
    const MsgIdxEntry& e = index[i];
    if (!Live(e)) continue;
    const std::string which = Named(kMsgIdx) + ": message " + N(e.MsgNum()) + " (entry " +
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
    return Refuse(msg_error::kCounters, Named(kMsgInfo) + " counts " + N(info.TotalMsgs()) +
                                            " messages (TotalMsgs) where MSGIDX.BBS holds " + N(counted.TotalMsgs()));
  for (int b = 1; b <= MsgInfo::kBoards; ++b)
    if (counted.ActiveMsgs(b) != info.ActiveMsgs(b))
      return Refuse(msg_error::kCounters, Named(kMsgInfo) + " counts " + N(info.ActiveMsgs(b)) +
                                              " messages on board " + N(b) + " (ActiveMsgs) where MSGIDX.BBS holds " +
                                              N(counted.ActiveMsgs(b)));
  return msg_error::kNone;
}

// What boards put in MSGTOIDX.BBS for a private letter its addressee has
// read; the header keeps the name.
constexpr std::string_view kReceivedName = "* Received *";

// Each live entry's header must be its message's (number and board), its
// addressee the header's (or marked received), and its text its own,
// inside MSGTXT.BBS: a post
// into a base whose headers belong elsewhere adds to a muddle no reader
// can follow. `hdr` holds the headers of [0, count).
int16_t HeadersDisagree(const std::vector<MsgIdxEntry>& index, std::size_t count, const std::vector<uint8_t>& hdr,
                        uint64_t text_records) {
  if (count == 0) return msg_error::kNone;
  std::vector<uint8_t> to(count * MsgToIdxEntry::kSize);
  if (!ReadAt(kMsgToIdx, 0, to.data(), to.size())) return ReadFailed(kMsgToIdx);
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
      return disagree(Named(kMsgHdr) + ": the header of entry " + N(static_cast<long long>(p)) + " (message " +
                      N(number) + ") is message " + N(h.MsgNum()));
    if (h.Board() != index[p].Board())
      return disagree(Named(kMsgHdr) + ": message " + N(number) + " is on board " + N(h.Board()) +
                      " in its header, on board " + N(index[p].Board()) + " in MSGIDX.BBS");
    if (end > text_records)
      return disagree(Named(kMsgHdr) + ": the text of message " + N(number) + " (blocks " +
                      N(static_cast<long long>(start)) + " to " + N(static_cast<long long>(end) - 1) +
                      ") passes the end of MSGTXT.BBS (" + N(static_cast<long long>(text_records)) + " blocks)");
    if (name.Name() != h.WhoTo() && name.Name() != kReceivedName)
      return disagree(Named(kMsgToIdx) + ": the addressee of message " + N(number) + " is \"" + name.Name().str() +
                      "\", its header's \"" + h.WhoTo().str() + "\"");
    if (end > start) runs.push_back({start, end, number});
  }
  std::sort(runs.begin(), runs.end());
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (runs[i].start < runs[i - 1].end)
      return disagree(Named(kMsgHdr) + ": messages " + N(runs[i - 1].number) + " and " + N(runs[i].number) +
                      " share text block " + N(static_cast<long long>(runs[i].start)));
  return msg_error::kNone;
}

// One past the last text block a header of [0, count) references; `hdr`
// holds those headers.
uint64_t TextInUse(const std::vector<uint8_t>& hdr, std::size_t count, uint64_t text_records) {
  if (count == 0) return 0;
  auto end_of = [&hdr](std::size_t p) {
    const uint8_t* r = hdr.data() + p * MsgHeader::kSize;
    return uint64_t{Load16(r + msghdr_field::StartBlock)} + Load16(r + msghdr_field::NumBlocks);
  };
  // Letters are appended, so the last header normally ends the text.
  uint64_t end = end_of(count - 1);
  if (end == text_records) return end;
  end = 0;
  for (std::size_t p = 0; p < count; ++p) end = std::max(end, end_of(p));
  return end;
}

bool CutTo(MsgBaseFile file, uint64_t size, uint64_t now) {
  if (size >= now) return true;
  MsgBase().Repaired = true;
  return MsgBase().files[file].Truncate(size);
}

// A file not there yet (judged before it is created) reads as empty.
bool CurrentSizes(std::array<uint64_t, kMsgBaseFiles>& sizes, MsgBaseFile* failed = nullptr) {
  for (int f = 0; f < kMsgBaseFiles; ++f) {
    platform::DosFile& file = MsgBase().files[f];
    std::optional<uint64_t> size = file.IsOpen() ? file.Size() : std::optional<uint64_t>(0);
    if (!size) {
      if (failed) *failed = static_cast<MsgBaseFile>(f);
      return false;
    }
    sizes[static_cast<std::size_t>(f)] = *size;
  }
  return true;
}

int16_t SizesFailed(std::array<uint64_t, kMsgBaseFiles>& sizes) {
  MsgBaseFile failed = kMsgIdx;
  return CurrentSizes(sizes, &failed) ? msg_error::kNone : ReadFailed(failed);
}

// Reads index and counters, with the lock held. What an interrupted post
// left is taken back in the order that keeps each step repairable should
// it be cut off itself: counters first, then the index entry, then the
// records behind it, text last; only with `repair`, else the base is
// judged alone. A base that disagrees in any other way is
// left untouched and refused (by the open, or by a post that reads the
// base again); a consistent one is not written.
int16_t LoadBase(bool repair = true) {
  MsgBaseState& s = MsgBase();
  s.Refusal = msg_error::kNone;
  s.Repaired = false;
  s.Stale = false;
  s.MsgIndex.clear();
  s.IndexCount = 0;

  std::array<uint64_t, kMsgBaseFiles> sizes{};
  if (int16_t e = SizesFailed(sizes)) return e;
  auto records = [&sizes](MsgBaseFile f) { return sizes[f] / kFiles[f].record; };
  if (records(kMsgIdx) > static_cast<uint64_t>(0x7FFFFFFF - kIndexSpare))
    return Refuse(msg_error::kDiskRead, Named(kMsgIdx) + " is " + N(static_cast<long long>(sizes[kMsgIdx])) +
                                            " bytes, more entries than a base can hold");
  std::vector<MsgIdxEntry> index(static_cast<std::size_t>(records(kMsgIdx)));
  if (!index.empty()) {
    std::vector<uint8_t> raw(index.size() * MsgIdxEntry::kSize);
    if (!ReadAt(kMsgIdx, 0, raw.data(), raw.size())) return ReadFailed(kMsgIdx);
    for (std::size_t i = 0; i < index.size(); ++i)
      std::copy_n(raw.begin() + static_cast<long>(i * MsgIdxEntry::kSize), MsgIdxEntry::kSize,
                  index[i].bytes.begin());
  }
  MsgInfo info;
  if (!ReadInfo(info)) return ReadFailed(kMsgInfo);

  // A post writes text, header, addressee, index entry, counters, in that
  // order, so it can leave one header and one addressee more than the
  // index has; never fewer, never two more.
  const uint64_t n = index.size();
  int16_t refusal = msg_error::kNone;
  auto for_index = [n](uint64_t held, const char* one, const char* more) {
    return " holds " + Many(held, one, more) + " for the " + Many(n, "entry", "entries") + " of MSGIDX.BBS";
  };
  if (records(kMsgHdr) < n || records(kMsgHdr) > n + 1)
    refusal = Refuse(msg_error::kFilesDisagree, Named(kMsgHdr) + for_index(records(kMsgHdr), "header", "headers"));
  else if (records(kMsgToIdx) < n || records(kMsgToIdx) > n + 1)
    refusal = Refuse(msg_error::kFilesDisagree,
                     Named(kMsgToIdx) + for_index(records(kMsgToIdx), "addressee", "addressees"));
  MsgInfo before;
  Tail tail = refusal ? Tail::kKept : ClassifyTail(index, info, before);
  const uint64_t kept = tail == Tail::kKept ? n : n - 1;
  if (!refusal) refusal = IndexOutOfOrder(index, static_cast<std::size_t>(kept));
  if (!refusal) refusal = CountersDisagree(index, static_cast<std::size_t>(kept), tail == Tail::kKept ? info : before);
  // MSGINFO.BBS is one record; a longer file is no post's.
  if (!refusal && sizes[kMsgInfo] > MsgInfo::kSize)
    refusal = Refuse(msg_error::kFilesDisagree, Named(kMsgInfo) + " is " + N(static_cast<long long>(sizes[kMsgInfo])) +
                                                    " bytes, longer than its one record of " + N(MsgInfo::kSize));
  // The headers are read once, for the check and for the text they use.
  std::vector<uint8_t> hdr;
  if (!refusal) {
    hdr.resize(static_cast<std::size_t>(kept) * MsgHeader::kSize);
    if (!hdr.empty() && !ReadAt(kMsgHdr, 0, hdr.data(), hdr.size())) return ReadFailed(kMsgHdr);
    refusal = HeadersDisagree(index, static_cast<std::size_t>(kept), hdr, records(kMsgTxt));
    if (refusal == msg_error::kDiskRead) return refusal;
  }

  if (refusal) {
    s.Refusal = refusal;  // and the base stays as read
  } else if (repair) {
    index.resize(static_cast<std::size_t>(kept));
    const uint64_t in_use = TextInUse(hdr, static_cast<std::size_t>(kept), records(kMsgTxt));
    uint64_t text_to = records(kMsgTxt);
    if (in_use < text_to && text_to - in_use <= kMostLooseBlocks) text_to = in_use;
    if (tail != Tail::kKept) info = before;
    // Torn counters go back to what they were; a record cut short at the
    // end of the file (the first post on a full disk) is made whole.
    const bool short_info = sizes[kMsgInfo] > 0 && sizes[kMsgInfo] < MsgInfo::kSize;
    if (tail == Tail::kTornInfo || short_info) {
      if (int16_t e = WriteRecord(kMsgInfo, 0, info.bytes.data())) return WriteFailed(kMsgInfo, e);
      s.Repaired = true;
    }
    const std::pair<MsgBaseFile, uint64_t> cuts[] = {{kMsgIdx, kept * MsgIdxEntry::kSize},
                                                     {kMsgHdr, kept * MsgHeader::kSize},
                                                     {kMsgToIdx, kept * MsgToIdxEntry::kSize},
                                                     {kMsgTxt, text_to * MsgTextBlock::kSize}};
    for (const auto& [file, size] : cuts)
      if (!CutTo(file, size, sizes[file])) return WriteFailed(file);
    if (int16_t e = SizesFailed(sizes)) return e;
  } else {
    // Judged only: the counters and text as the repair would leave them.
    index.resize(static_cast<std::size_t>(kept));
    if (tail != Tail::kKept) info = before;
    const uint64_t in_use = TextInUse(hdr, static_cast<std::size_t>(kept), records(kMsgTxt));
    if (in_use < records(kMsgTxt) && records(kMsgTxt) - in_use <= kMostLooseBlocks)
      sizes[kMsgTxt] = in_use * MsgTextBlock::kSize;
  }

  s.IndexCount = static_cast<int>(index.size());
  if (!index.empty()) index.resize(index.size() + kIndexSpare, MsgIdxEntry{});
  s.MsgIndex = std::move(index);
  s.Info = info;
  s.SeenSizes = sizes;
  return msg_error::kNone;
}

// The words of a full base say no file.
int16_t Full(int16_t code) { return Refuse(code, MsgErrorText(code, MsgBaseKind::kHudson)); }

// A base, sound as it is, that has no room for one more letter: refused at
// the open, before the run has written anything, rather than at its first
// letter. A letter takes one text block at least.
int16_t NoRoomForALetter() {
  const MsgBaseState& s = MsgBase();
  if (s.Info.HighMsg() >= kHighestMsgNum) return Full(msg_error::kNumbersFull);
  const int16_t next = static_cast<int16_t>(s.Info.HighMsg() + 1);
  if (next < s.Info.LowMsg())
    return Refuse(msg_error::kCounters, Named(kMsgInfo) + ": LowMsg " + N(s.Info.LowMsg()) +
                                            " is above the next message number " + N(next) + " (HighMsg " +
                                            N(s.Info.HighMsg()) + " + 1)");
  if (s.SeenSizes[kMsgTxt] / MsgTextBlock::kSize >= kMostTextBlocks)
    return Full(msg_error::kTextFull);
  return msg_error::kNone;
}

// The judgement of the open on the files as they are now (a missing one
// reads as empty), without writing.
int16_t Judge() {
  MsgBaseState& s = MsgBase();
  if (int16_t e = LoadBase(false)) return e;
  if (s.Refusal) return s.Refusal;
  return NoRoomForALetter();
}

// Another program that posted while we held the base open changed a size
// or the counters; our index is then out of date.
bool ChangedSinceSeen() {
  MsgBaseState& s = MsgBase();
  std::array<uint64_t, kMsgBaseFiles> sizes{};
  MsgInfo info;
  if (!CurrentSizes(sizes) || !ReadInfo(info)) return true;
  return sizes != s.SeenSizes || info.bytes != s.Info.bytes;
}

int16_t PostLocked(MsgHeader& header, const MsgText& text) {
  MsgBaseState& s = MsgBase();
  if (s.Stale || ChangedSinceSeen()) {
    // The caller numbered the letter from the counters it saw; the next
    // number is still the one it meant.
    const bool next = header.MsgNum() == static_cast<int16_t>(s.Info.HighMsg() + 1);
    if (int16_t e = LoadBase()) {
      s.Stale = true;
      return e;
    }
    if (next && s.Info.HighMsg() < kHighestMsgNum)
      header.SetMsgNum(static_cast<int16_t>(s.Info.HighMsg() + 1));
  }

  // Everything that could break the format is checked before the first
  // write, so a refused post leaves the base exactly as it was.
  if (s.Refusal) return s.Refusal;
  const int board = header.Board();
  if (board < 1 || board > MsgInfo::kBoards)
    return Refuse(msg_error::kBadBoard, "a letter to board " + N(board) + ", which is none of 1 to 200");
  if (s.Info.HighMsg() >= kHighestMsgNum || s.IndexCount >= 0x7FFFFFFF - kIndexSpare)
    return Full(msg_error::kNumbersFull);
  // The index is in ascending order, so its last live entry holds the
  // highest number. A number at or below it is taken already (MSGINFO.BBS
  // lost or behind the index): its header would land on the older message.
  for (int i = s.IndexCount - 1; i >= 0; --i) {
    const int16_t n = s.MsgIndex[static_cast<std::size_t>(i)].MsgNum();
    if (n == MsgIdxEntry::kDeleted) continue;
    if (n >= header.MsgNum())
      return Refuse(msg_error::kNumberTaken, Named(kMsgIdx) + " already reaches message " + N(n) +
                                                 ", the letter's number is " + N(header.MsgNum()));
    break;
  }
  // Below LowMsg, or past the new HighMsg, the search finds no message of
  // that number and the header would have no place.
  if (header.MsgNum() < s.Info.LowMsg())
    return Refuse(msg_error::kCounters, "the letter's number " + N(header.MsgNum()) + " is below LowMsg " +
                                            N(s.Info.LowMsg()) + " of " + Named(kMsgInfo));
  if (header.MsgNum() != static_cast<int16_t>(s.Info.HighMsg() + 1))
    return Refuse(msg_error::kNotFound, "the letter's number " + N(header.MsgNum()) + " is not the next one (HighMsg " +
                                            N(s.Info.HighMsg()) + " + 1 of " + Named(kMsgInfo) + ")");
  MsgText blocks;
  MsgTextToBlocks(text, blocks);
  const uint64_t text_records = s.SeenSizes[kMsgTxt] / MsgTextBlock::kSize;
  const std::size_t block_count = blocks.pieces.size();
  if (text_records + block_count > kMostTextBlocks) {
    MsgTextFree(blocks);
    return Full(msg_error::kTextFull);
  }

  const int p = s.IndexCount;
  header.SetNumBlocks(static_cast<uint16_t>(block_count));
  header.SetStartBlock(static_cast<uint16_t>(text_records));
  std::vector<uint8_t> raw(block_count * MsgTextBlock::kSize, 0);
  for (std::size_t i = 0; i < block_count; ++i) {
    MsgTextBlock block;
    block.SetChars(blocks.pieces[i]);
    std::copy(block.bytes.begin(), block.bytes.end(), raw.begin() + static_cast<long>(i * MsgTextBlock::kSize));
  }
  MsgTextFree(blocks);
  MsgToIdxEntry to;
  to.SetName(header.WhoTo());
  MsgIdxEntry entry;
  entry.SetMsgNum(header.MsgNum());
  entry.SetBoard(static_cast<uint8_t>(board));
  MsgInfo info = s.Info;
  info.SetHighMsg(static_cast<int16_t>(info.HighMsg() + 1));
  info.SetTotalMsgs(static_cast<uint16_t>(info.TotalMsgs() + 1));
  info.SetActiveMsgs(board, static_cast<uint16_t>(info.ActiveMsgs(board) + 1));

  // Readers find a message through the index and the counters, so those
  // come last: until MSGINFO.BBS is written the post is not there, and the
  // next open takes back what it left.
  auto written = [&]() -> int16_t {
    if (!raw.empty()) {
      platform::DosFile& txt = s.files[kMsgTxt];
      if (!txt.IsOpen()) return msg_error::kFileNotOpen;
      // One write for the whole run of blocks: they are consecutive records.
      if (!txt.WriteAt(text_records * MsgTextBlock::kSize, raw.data(), raw.size()))
        return WriteFailed(kMsgTxt);
    }
    if (int16_t e = WriteRecord(kMsgHdr, static_cast<uint64_t>(p), header.bytes.data())) return WriteFailed(kMsgHdr, e);
    if (int16_t e = WriteRecord(kMsgToIdx, static_cast<uint64_t>(p), to.bytes.data())) return WriteFailed(kMsgToIdx, e);
    if (int16_t e = WriteRecord(kMsgIdx, static_cast<uint64_t>(p), entry.bytes.data())) return WriteFailed(kMsgIdx, e);
    if (int16_t e = WriteRecord(kMsgInfo, 0, info.bytes.data())) {
      // A write cut short may still have put every byte that changes in
      // place (a record cut short at the end of the file reads with zeros
      // for the rest, and the next open makes it whole): then the letter
      // is posted, and saying otherwise would have the caller post it again.
      MsgInfo now;
      if (!ReadInfo(now) || now.bytes != info.bytes) return WriteFailed(kMsgInfo, e);
    }
    return msg_error::kNone;
  };
  if (int16_t e = written()) {
    s.Stale = true;
    return e;
  }

  if (static_cast<std::size_t>(p) >= s.MsgIndex.size())
    s.MsgIndex.resize(static_cast<std::size_t>(p + 1 + kIndexSpare), MsgIdxEntry{});
  s.MsgIndex[static_cast<std::size_t>(p)] = entry;
  s.IndexCount = p + 1;
  s.Info = info;
  s.SeenSizes[kMsgTxt] += raw.size();
  s.SeenSizes[kMsgHdr] = static_cast<uint64_t>(p + 1) * MsgHeader::kSize;
  s.SeenSizes[kMsgToIdx] = static_cast<uint64_t>(p + 1) * MsgToIdxEntry::kSize;
  s.SeenSizes[kMsgIdx] = static_cast<uint64_t>(p + 1) * MsgIdxEntry::kSize;
  s.SeenSizes[kMsgInfo] = std::max<uint64_t>(s.SeenSizes[kMsgInfo], MsgInfo::kSize);
  return msg_error::kNone;
}

}  // namespace

MsgBaseState& MsgBase() {
  static MsgBaseState state;
  return state;
}

void MsgBaseStart() {
  SetMsgBasePath("");
  platform::AddExitHook([] {
    if (MsgBase().Open) CloseMsgBase();
  });
}

std::string_view MsgBaseFileName(MsgBaseFile file) { return kFiles[file].name; }

void SetMsgBasePath(std::string_view directory) {
  Text dir = LeftPart(directory, 79);
  if (!IsFullPath(dir)) {
    std::string full = platform::CurrentDirectory();
    if (!EndsInSeparator(full)) full += '/';
    full += dir.view();
    // A Linux directory can lie deeper than 79 characters, and a cut full
    // name is another directory. The run never changes its current
    // directory, so the name as given still names the right one.
    if (full.size() + (EndsInSeparator(full) ? 0 : 1) <= 79)
      dir = Text(full);
    else if (dir.empty())
      dir = ".";
  }
  dir = LeftPart(dir, 79);
  // A Linux name may end in "/", which separates just as well.
  if (!EndsInSeparator(dir)) {
    if (dir.size() == 79) dir.Truncate(78);
    dir += '\\';
  }
  MsgBase().BaseDir = dir;
}

int16_t OpenMsgBase() {
  MsgBaseState& s = MsgBase();
  if (s.Open) CloseMsgBase();
  s.ErrorText.clear();
  std::vector<MsgBaseFile> made;
  auto fail = [&s, &made](int16_t code) {
    for (auto& f : s.files) f.Close();
    // A file this open made goes again with a base it does not open,
    // unless something has written into it meanwhile.
    for (MsgBaseFile file : made) {
      const Text path = FilePath(file);
      auto left = platform::DosFile::Open(path.view(), om::kRead | om::kDenyNone);
      const bool empty = left && left->Size().value_or(1) == 0;
      left.reset();
      if (empty) platform::DeleteFile(path.view());
    }
    s.MsgIndex.clear();
    s.IndexCount = 0;
    return code;
  };
  bool missing = false;
  for (int i = 0; i < kMsgBaseFiles; ++i) {
    auto file = static_cast<MsgBaseFile>(i);
    Text path = FilePath(file);
    auto opened = platform::DosFile::Open(path.view(), om::kReadWrite | om::kDenyNone);
    if (opened) {
      s.files[file] = std::move(*opened);
      continue;
    }
    if (platform::FileExists(path.view()))
      return fail(Refuse(msg_error::kAccessDenied, file));
    missing = true;
  }
  // A base the open refuses gets no new file: what is missing is made
  // only once the files that are there are judged sound.
  if (missing) {
    if (int16_t e = Judge()) return fail(e);
    for (int i = 0; i < kMsgBaseFiles; ++i) {
      auto file = static_cast<MsgBaseFile>(i);
      if (s.files[file].IsOpen()) continue;
      auto created = platform::DosFile::Create(FilePath(file).view());
      if (!created) return fail(Refuse(msg_error::kPathNotFound, file));
      s.files[file] = std::move(*created);
      made.push_back(file);
    }
  }

  // Putting right what an interrupted post left is a write like a post. It
  // is judged first, on the base as the repair would leave it, so a base
  // refused for want of room keeps every byte it had.
  if (!s.files[kMsgInfo].LockRange(kLockStart, kLockLength, s.LockWaitMs)) return fail(msg_error::kLocked);
  int16_t loaded = Judge();
  if (loaded == msg_error::kNone) loaded = LoadBase();
  s.files[kMsgInfo].UnlockRange(kLockStart, kLockLength);
  if (loaded != msg_error::kNone) return fail(loaded);
  // Refused here, before the caller has changed anything of its own.
  if (s.Refusal != msg_error::kNone) return fail(s.Refusal);
  s.Open = true;
  return msg_error::kNone;
}

int16_t CheckMsgBase() {
  MsgBaseState& s = MsgBase();
  if (s.Open) CloseMsgBase();
  s.ErrorText.clear();
  int16_t result = msg_error::kNone;
  for (int i = 0; i < kMsgBaseFiles && result == msg_error::kNone; ++i) {
    auto file = static_cast<MsgBaseFile>(i);
    const Text path = FilePath(file);
    if (auto opened = platform::DosFile::Open(path.view(), om::kRead | om::kDenyNone))
      s.files[file] = std::move(*opened);
    else if (platform::FileExists(path.view()))
      result = Refuse(msg_error::kAccessDenied, platform::WithFileErrorWords(Named(file) + " cannot be opened for reading"));
  }
  if (result == msg_error::kNone) result = Judge();
  for (auto& f : s.files) f.Close();
  s.MsgIndex.clear();
  s.IndexCount = 0;
  return result;
}

int16_t PostMessage(MsgHeader& header, const MsgText& text) {
  MsgBaseState& s = MsgBase();
  if (!s.Open) return msg_error::kFileNotOpen;
  s.ErrorText.clear();
  platform::DosFile& info = s.files[kMsgInfo];
  if (!info.LockRange(kLockStart, kLockLength, s.LockWaitMs)) return msg_error::kLocked;
  int16_t result = PostLocked(header, text);
  info.UnlockRange(kLockStart, kLockLength);
  return result;
}

int FindMsgIndex(int16_t number) {
  MsgBaseState& s = MsgBase();
  if (number > s.Info.HighMsg() || number < s.Info.LowMsg()) return -1;
  int lo = 0, hi = s.IndexCount - 1;
  auto live = [&s](int i) {
    return s.MsgIndex[static_cast<std::size_t>(i)].MsgNum() != MsgIdxEntry::kDeleted;
  };
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (!live(mid)) {
      int found = -1;
      for (int d = 1; mid + d <= hi || mid - d >= lo; ++d) {
        if (mid + d <= hi && live(mid + d)) {
          found = mid + d;
          break;
        }
        if (mid - d >= lo && live(mid - d)) {
          found = mid - d;
          break;
        }
      }
      if (found < 0) return -1;
      mid = found;
    }
    int16_t here = s.MsgIndex[static_cast<std::size_t>(mid)].MsgNum();
    if (number == here) return mid;
    if (number < here)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

int16_t CloseMsgBase() {
  MsgBaseState& s = MsgBase();
  int16_t result = s.Open ? msg_error::kNone : msg_error::kFileNotOpen;
  for (auto& f : s.files) f.Close();
  std::vector<MsgIdxEntry>().swap(s.MsgIndex);
  s.IndexCount = 0;
  s.Open = false;
  return result;
}

}  // namespace vek
