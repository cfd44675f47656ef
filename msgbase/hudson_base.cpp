// The Hudson message base: the open with its repair, the post, the close.
#include "msgbase/hudson_base.h"

#include <algorithm>
#include <limits>

#include "common/text_helpers.h"
#include "msgbase/hudson_agreement.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

namespace om = platform::open_mode;
using hudson::kHighestMsgNum;
using hudson::kIndexSpare;
using hudson::kMostTextBlocks;

bool IsFullPath(std::string_view dir) {
  if (dir.empty()) return false;
  if (dir[0] == '\\' || dir[0] == '/') return true;
  return dir.size() >= 2 && dir[1] == ':';
}

bool EndsInSeparator(std::string_view dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

std::string N(long long v) { return std::to_string(v); }

// A code with what is wrong, for the caller's second line.
MsgResult Refuse(int16_t code, std::string why) { return MsgResult{code, std::move(why)}; }

// A code whose words need nothing but the file; a file that failed says
// the system's words after its own.
MsgResult Refuse(int16_t code, HudsonBaseFile file) {
  std::string why = MsgErrorText(code, MsgBaseKind::kHudson, HudsonBase().Named(file));
  if (MsgIoError(code)) why = platform::WithFileErrorWords(std::move(why));
  return Refuse(code, std::move(why));
}

// Another program holds the base's lock.
MsgResult Locked() { return Refuse(msg_error::kLocked, MsgErrorText(msg_error::kLocked, MsgBaseKind::kHudson)); }

MsgResult ReadFailed(HudsonBaseFile file) { return Refuse(msg_error::kDiskRead, file); }
MsgResult WriteFailed(HudsonBaseFile file, int16_t code = msg_error::kDiskWrite) {
  return Refuse(code, platform::WithFileErrorWords(
                          MsgErrorText(msg_error::kDiskWrite, MsgBaseKind::kHudson, HudsonBase().Named(file))));
}

bool CutTo(HudsonBaseFile file, uint64_t size, uint64_t now) {
  if (size >= now) return true;
  HudsonBase().Repaired = true;
  return HudsonBase().files[file].Truncate(size);
}

MsgResult SizesFailed(HudsonSizes& sizes) {
  HudsonBaseFile failed = kMsgIdx;
  return HudsonBase().CurrentSizes(sizes, &failed) ? MsgResult{} : ReadFailed(failed);
}

// Reads index and counters, with the lock held. What an interrupted post
// left is taken back in the order that keeps each step repairable should
// it be cut off itself: counters first, then the index entry, then the
// records behind it, text last; only with `repair`, else the base is
// judged alone. A base that disagrees in any other way is
// left untouched and refused (by the open, or by a post that reads the
// base again); a consistent one is not written.
MsgResult LoadBase(bool repair = true) {
  HudsonBaseState& s = HudsonBase();
  s.Refusal = {};
  s.Repaired = false;
  s.Stale = false;
  s.MsgIndex.clear();
  s.IndexCount = 0;

  HudsonSizes sizes{};
  if (MsgResult e = SizesFailed(sizes); !e.Ok()) return e;
  auto records = [&sizes](HudsonBaseFile f) { return sizes[f] / HudsonRecordSize(f); };
  if (records(kMsgIdx) > static_cast<uint64_t>(0x7FFFFFFF - kIndexSpare))
    return Refuse(msg_error::kDiskRead, s.Named(kMsgIdx) + " is " + N(static_cast<long long>(sizes[kMsgIdx])) +
                                            " bytes, more entries than a base can hold");
  std::vector<MsgIdxEntry> index(static_cast<std::size_t>(records(kMsgIdx)));
  if (!index.empty()) {
    std::vector<uint8_t> raw(index.size() * MsgIdxEntry::kSize);
    if (!s.ReadAt(kMsgIdx, 0, raw.data(), raw.size())) return ReadFailed(kMsgIdx);
    for (std::size_t i = 0; i < index.size(); ++i)
      std::copy_n(raw.begin() + static_cast<long>(i * MsgIdxEntry::kSize), MsgIdxEntry::kSize,
                  index[i].bytes.begin());
  }
  MsgInfo info;
  if (!s.ReadInfo(info)) return ReadFailed(kMsgInfo);

  const HudsonNames names = s.Names();
  const hudson::IndexVerdict verdict = hudson::JudgeIndex(sizes, index, info, names);
  MsgResult refusal = verdict.refusal;
  const std::size_t kept = static_cast<std::size_t>(verdict.kept);
  // The headers and addressees are read once, for the judgement and for
  // the text they use.
  std::vector<uint8_t> hdr;
  if (refusal.Ok()) {
    hdr.resize(kept * MsgHeader::kSize);
    if (!hdr.empty() && !s.ReadAt(kMsgHdr, 0, hdr.data(), hdr.size())) return ReadFailed(kMsgHdr);
    std::vector<uint8_t> to(kept * MsgToIdxEntry::kSize);
    if (!to.empty() && !s.ReadAt(kMsgToIdx, 0, to.data(), to.size())) return ReadFailed(kMsgToIdx);
    refusal = hudson::JudgeHeaders(index, kept, hdr, to, records(kMsgTxt), names);
  }

  if (!refusal.Ok()) {
    s.Refusal = std::move(refusal);  // and the base stays as read
  } else {
    // The index, counters and text as the repair leaves them.
    index.resize(kept);
    const uint64_t text_to = hudson::TextKept(hdr, kept, records(kMsgTxt));
    info = verdict.counters;
    if (repair) {
      // Torn counters go back to what they were; a record cut short at the
      // end of the file (the first post on a full disk) is made whole.
      const bool short_info = sizes[kMsgInfo] > 0 && sizes[kMsgInfo] < MsgInfo::kSize;
      if (verdict.tail == hudson::Tail::kTornInfo || short_info) {
        if (int16_t e = s.WriteRecord(kMsgInfo, 0, info.bytes.data())) return WriteFailed(kMsgInfo, e);
        s.Repaired = true;
      }
      const std::pair<HudsonBaseFile, uint64_t> cuts[] = {{kMsgIdx, kept * MsgIdxEntry::kSize},
                                                          {kMsgHdr, kept * MsgHeader::kSize},
                                                          {kMsgToIdx, kept * MsgToIdxEntry::kSize},
                                                          {kMsgTxt, text_to * MsgTextBlock::kSize}};
      for (const auto& [file, size] : cuts)
        if (!CutTo(file, size, sizes[file])) return WriteFailed(file);
      if (MsgResult e = SizesFailed(sizes); !e.Ok()) return e;
    } else if (text_to != records(kMsgTxt)) {
      // Judged only: the text as the repair would leave it.
      sizes[kMsgTxt] = text_to * MsgTextBlock::kSize;
    }
  }

  s.IndexCount = static_cast<int>(index.size());
  if (!index.empty()) index.resize(index.size() + kIndexSpare, MsgIdxEntry{});
  s.MsgIndex = std::move(index);
  s.Info = info;
  s.SeenSizes = sizes;
  return {};
}

// The judgement of the open on the files as they are now (a missing one
// reads as empty), without writing: a base, sound as it is, that has no room
// for one more letter is refused at the open, before the run has written
// anything, rather than at its first letter.
MsgResult Judge() {
  HudsonBaseState& s = HudsonBase();
  if (MsgResult e = LoadBase(false); !e.Ok()) return e;
  if (!s.Refusal.Ok()) return s.Refusal;
  return hudson::NoRoomForALetter(s.Info, s.SeenSizes[kMsgTxt] / MsgTextBlock::kSize, s.Names());
}

// Another program that posted while we held the base open changed a size
// or the counters; our index is then out of date.
bool ChangedSinceSeen() {
  HudsonBaseState& s = HudsonBase();
  HudsonSizes sizes{};
  MsgInfo info;
  if (!s.CurrentSizes(sizes) || !s.ReadInfo(info)) return true;
  return sizes != s.SeenSizes || info.bytes != s.Info.bytes;
}

MsgResult PostLocked(MsgHeader& header, const MsgText& text) {
  HudsonBaseState& s = HudsonBase();
  if (s.Stale || ChangedSinceSeen()) {
    // The caller numbered the letter from the counters it saw; the next
    // number is still the one it meant.
    const bool next = header.MsgNum() == static_cast<int16_t>(s.Info.HighMsg() + 1);
    if (MsgResult e = LoadBase(); !e.Ok()) {
      s.Stale = true;
      return e;
    }
    if (next && s.Info.HighMsg() < kHighestMsgNum)
      header.SetMsgNum(static_cast<int16_t>(s.Info.HighMsg() + 1));
  }

  // Everything that could break the format is checked before the first
  // write, so a refused post leaves the base exactly as it was.
  if (!s.Refusal.Ok()) return s.Refusal;
  const int board = header.Board();
  if (board < 1 || board > MsgInfo::kBoards)
    return Refuse(msg_error::kBadBoard, "a letter to board " + N(board) + ", which is none of 1 to 200");
  if (s.Info.HighMsg() >= kHighestMsgNum || s.IndexCount >= 0x7FFFFFFF - kIndexSpare)
    return hudson::Full(msg_error::kNumbersFull);
  // The index is in ascending order, so its last live entry holds the
  // highest number. A number at or below it is taken already (MSGINFO.BBS
  // lost or behind the index): its header would land on the older message.
  for (int i = s.IndexCount - 1; i >= 0; --i) {
    const int16_t n = s.MsgIndex[static_cast<std::size_t>(i)].MsgNum();
    if (n == MsgIdxEntry::kDeleted) continue;
    if (n >= header.MsgNum())
      return Refuse(msg_error::kNumberTaken, s.Named(kMsgIdx) + " already reaches message " + N(n) +
                                                 ", the letter's number is " + N(header.MsgNum()));
    break;
  }
  // Below LowMsg, or past the new HighMsg, the search finds no message of
  // that number and the header would have no place.
  if (header.MsgNum() < s.Info.LowMsg())
    return Refuse(msg_error::kCounters, "the letter's number " + N(header.MsgNum()) + " is below LowMsg " +
                                            N(s.Info.LowMsg()) + " of " + s.Named(kMsgInfo));
  if (header.MsgNum() != static_cast<int16_t>(s.Info.HighMsg() + 1))
    return Refuse(msg_error::kNotFound, "the letter's number " + N(header.MsgNum()) + " is not the next one (HighMsg " +
                                            N(s.Info.HighMsg()) + " + 1 of " + s.Named(kMsgInfo) + ")");
  MsgText blocks;
  MsgTextToBlocks(text, blocks);
  const uint64_t text_records = s.SeenSizes[kMsgTxt] / MsgTextBlock::kSize;
  const std::size_t block_count = blocks.pieces.size();
  if (text_records + block_count > kMostTextBlocks) {
    MsgTextFree(blocks);
    return hudson::Full(msg_error::kTextFull);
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
  auto written = [&]() -> MsgResult {
    if (!raw.empty()) {
      platform::DosFile& txt = s.files[kMsgTxt];
      if (!txt.IsOpen()) return MsgResult{msg_error::kFileNotOpen, {}};
      // One write for the whole run of blocks: they are consecutive records.
      if (!txt.WriteAt(text_records * MsgTextBlock::kSize, raw.data(), raw.size()))
        return WriteFailed(kMsgTxt);
    }
    if (int16_t e = s.WriteRecord(kMsgHdr, static_cast<uint64_t>(p), header.bytes.data())) return WriteFailed(kMsgHdr, e);
    if (int16_t e = s.WriteRecord(kMsgToIdx, static_cast<uint64_t>(p), to.bytes.data())) return WriteFailed(kMsgToIdx, e);
    if (int16_t e = s.WriteRecord(kMsgIdx, static_cast<uint64_t>(p), entry.bytes.data())) return WriteFailed(kMsgIdx, e);
    if (int16_t e = s.WriteRecord(kMsgInfo, 0, info.bytes.data())) {
      // A write cut short may still have put every byte that changes in
      // place (a record cut short at the end of the file reads with zeros
      // for the rest, and the next open makes it whole): then the letter
      // is posted, and saying otherwise would have the caller post it again.
      MsgInfo now;
      if (!s.ReadInfo(now) || now.bytes != info.bytes) return WriteFailed(kMsgInfo, e);
    }
    return MsgResult{};
  };
  if (MsgResult e = written(); !e.Ok()) {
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
  return {};
}

}  // namespace

HudsonBaseState& HudsonBase() {
  static HudsonBaseState state;
  return state;
}

void HudsonBaseStart() {
  SetHudsonBasePath("");
  platform::AddExitHook([] {
    if (HudsonBase().Open) CloseHudsonBase();
  });
}

void SetHudsonBasePath(std::string_view directory) {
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
  HudsonBase().BaseDir = dir;
}

MsgResult OpenHudsonBase() {
  HudsonBaseState& s = HudsonBase();
  if (s.Open) CloseHudsonBase();
  std::vector<HudsonBaseFile> made;
  auto fail = [&s, &made](MsgResult result) {
    for (auto& f : s.files) f.Close();
    // A file this open made goes again with a base it does not open,
    // unless something has written into it meanwhile.
    for (HudsonBaseFile file : made) {
      const Text path = s.Path(file);
      auto left = platform::DosFile::Open(path.view(), om::kRead | om::kDenyNone);
      const bool empty = left && left->Size().value_or(1) == 0;
      left.reset();
      if (empty) platform::DeleteFile(path.view());
    }
    s.MsgIndex.clear();
    s.IndexCount = 0;
    return result;
  };
  bool missing = false;
  for (int i = 0; i < kHudsonBaseFiles; ++i) {
    auto file = static_cast<HudsonBaseFile>(i);
    Text path = s.Path(file);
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
    if (MsgResult e = Judge(); !e.Ok()) return fail(std::move(e));
    for (int i = 0; i < kHudsonBaseFiles; ++i) {
      auto file = static_cast<HudsonBaseFile>(i);
      if (s.files[file].IsOpen()) continue;
      auto created = platform::DosFile::Create(s.Path(file).view());
      if (!created) return fail(Refuse(msg_error::kPathNotFound, file));
      s.files[file] = std::move(*created);
      made.push_back(file);
    }
  }

  // Putting right what an interrupted post left is a write like a post. It
  // is judged first, on the base as the repair would leave it, so a base
  // refused for want of room keeps every byte it had.
  if (!s.Lock(s.LockWaitMs)) return fail(Locked());
  MsgResult loaded = Judge();
  if (loaded.Ok()) loaded = LoadBase();
  s.Unlock();
  if (!loaded.Ok()) return fail(std::move(loaded));
  // Refused here, before the caller has changed anything of its own.
  if (!s.Refusal.Ok()) return fail(s.Refusal);
  s.Open = true;
  return {};
}

MsgResult JudgeHudsonBase() {
  HudsonBaseState& s = HudsonBase();
  if (s.Open) CloseHudsonBase();
  MsgResult result;
  for (int i = 0; i < kHudsonBaseFiles && result.Ok(); ++i) {
    auto file = static_cast<HudsonBaseFile>(i);
    const Text path = s.Path(file);
    if (auto opened = platform::DosFile::Open(path.view(), om::kRead | om::kDenyNone))
      s.files[file] = std::move(*opened);
    else if (platform::FileExists(path.view()))
      result = Refuse(msg_error::kAccessDenied, platform::WithFileErrorWords(s.Named(file) + " cannot be opened for reading"));
  }
  if (result.Ok()) result = Judge();
  for (auto& f : s.files) f.Close();
  s.MsgIndex.clear();
  s.IndexCount = 0;
  return result;
}

MsgResult PostHudsonMessage(MsgHeader& header, const MsgText& text) {
  HudsonBaseState& s = HudsonBase();
  if (!s.Open) return MsgResult{msg_error::kFileNotOpen, {}};
  if (!s.Lock(s.LockWaitMs)) return Locked();
  MsgResult result = PostLocked(header, text);
  s.Unlock();
  return result;
}

int FindHudsonIndex(int16_t number) {
  HudsonBaseState& s = HudsonBase();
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

MsgResult CloseHudsonBase() {
  HudsonBaseState& s = HudsonBase();
  MsgResult result{s.Open ? msg_error::kNone : msg_error::kFileNotOpen, {}};
  for (auto& f : s.files) f.Close();
  std::vector<MsgIdxEntry>().swap(s.MsgIndex);
  s.IndexCount = 0;
  s.Open = false;
  return result;
}

}  // namespace vek
