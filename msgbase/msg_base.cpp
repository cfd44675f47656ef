// The Hudson message base module.
#include "msgbase/msg_base.h"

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
  if (!f.Seek(record * size) || !f.Write(bytes, size)) return msg_error::kDiskWrite;
  return msg_error::kNone;
}

std::optional<uint64_t> RecordCount(MsgBaseFile file) {
  auto size = MsgBase().files[file].Size();
  if (!size) return std::nullopt;
  return *size / kFiles[file].record;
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
  for (int i = 0; i < kMsgBaseFiles; ++i) {
    auto file = static_cast<MsgBaseFile>(i);
    Text path = FilePath(file);
    auto opened = platform::DosFile::Open(path.view(), om::kReadWrite | om::kDenyNone);
    if (!opened) {
      if (platform::FileExists(path.view())) {
        for (auto& f : s.files) f.Close();
        return msg_error::kAccessDenied;
      }
      opened = platform::DosFile::Create(path.view());
      if (!opened) {
        for (auto& f : s.files) f.Close();
        return msg_error::kPathNotFound;
      }
    }
    s.files[file] = std::move(*opened);
  }

  auto fail = [&s](int16_t code) {
    for (auto& f : s.files) f.Close();
    s.MsgIndex.clear();
    s.IndexCount = 0;
    return code;
  };
  auto count = RecordCount(kMsgIdx);
  if (!count) return fail(msg_error::kDiskRead);
  if (*count > 0x7FFFFFFF - kIndexSpare) return fail(msg_error::kDiskRead);
  s.IndexCount = static_cast<int>(*count);
  s.MsgIndex.assign(s.IndexCount == 0 ? 0 : static_cast<std::size_t>(s.IndexCount + kIndexSpare),
                    MsgIdxEntry{});
  if (s.IndexCount > 0) {
    std::vector<uint8_t> raw(static_cast<std::size_t>(s.IndexCount) * MsgIdxEntry::kSize);
    if (!s.files[kMsgIdx].Seek(0) || !s.files[kMsgIdx].ReadExact(raw.data(), raw.size()))
      return fail(msg_error::kDiskRead);
    for (int i = 0; i < s.IndexCount; ++i)
      std::copy_n(raw.begin() + i * 3, 3, s.MsgIndex[static_cast<std::size_t>(i)].bytes.begin());
  }

  // A short or empty MSGINFO.BBS leaves the missing bytes zero.
  s.Info = MsgInfo{};
  platform::DosFile& info = s.files[kMsgInfo];
  if (!info.Seek(0)) return fail(msg_error::kDiskRead);
  std::size_t got = 0;
  while (got < MsgInfo::kSize) {
    long n = info.Read(s.Info.bytes.data() + got, MsgInfo::kSize - got);
    if (n < 0) return fail(msg_error::kDiskRead);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  s.Open = true;
  return msg_error::kNone;
}

int16_t PostMessage(MsgHeader& header, const MsgText& text) {
  MsgBaseState& s = MsgBase();
  if (!s.Open) return msg_error::kFileNotOpen;

  // Everything that could break the format is checked before the first
  // write, so a refused post leaves the base exactly as it was.
  const int board = header.Board();
  if (board < 1 || board > MsgInfo::kBoards) return msg_error::kBadBoard;
  if (s.Info.HighMsg() >= kHighestMsgNum) return msg_error::kNumbersFull;
  MsgText blocks;
  MsgTextToBlocks(text, blocks);
  auto text_records = RecordCount(kMsgTxt);
  if (!text_records) return msg_error::kDiskRead;
  if (*text_records + blocks.pieces.size() > kMostTextBlocks) return msg_error::kTextFull;
  if (s.IndexCount >= 0x7FFFFFFF - kIndexSpare) return msg_error::kNumbersFull;
  // The index is in ascending order, so its last live entry holds the
  // highest number. A number at or below it is taken already (MSGINFO.BBS
  // lost or behind the index): the search below would find the older
  // message and its header would be overwritten.
  for (int i = s.IndexCount - 1; i >= 0; --i) {
    const int16_t n = s.MsgIndex[static_cast<std::size_t>(i)].MsgNum();
    if (n == MsgIdxEntry::kDeleted) continue;
    if (n >= header.MsgNum()) return msg_error::kNumberTaken;
    break;
  }

  const int p = s.IndexCount;

  MsgToIdxEntry to;
  to.SetName(header.WhoTo());
  if (int16_t e = WriteRecord(kMsgToIdx, static_cast<uint64_t>(p), to.bytes.data())) return e;

  s.Info.SetHighMsg(static_cast<int16_t>(s.Info.HighMsg() + 1));
  s.Info.SetTotalMsgs(static_cast<uint16_t>(s.Info.TotalMsgs() + 1));
  s.Info.SetActiveMsgs(board, static_cast<uint16_t>(s.Info.ActiveMsgs(board) + 1));
  if (int16_t e = WriteRecord(kMsgInfo, 0, s.Info.bytes.data())) return e;

  if (static_cast<std::size_t>(p) >= s.MsgIndex.size())
    s.MsgIndex.resize(static_cast<std::size_t>(p + 1 + kIndexSpare), MsgIdxEntry{});
  MsgIdxEntry& entry = s.MsgIndex[static_cast<std::size_t>(p)];
  entry.SetMsgNum(header.MsgNum());
  entry.SetBoard(static_cast<uint8_t>(board));
  s.IndexCount = p + 1;
  if (int16_t e = WriteRecord(kMsgIdx, static_cast<uint64_t>(p), entry.bytes.data())) return e;

  header.SetNumBlocks(static_cast<uint16_t>(blocks.pieces.size()));
  header.SetStartBlock(static_cast<uint16_t>(*text_records));
  if (!blocks.pieces.empty()) {
    // One write for the whole run of blocks: they are consecutive records.
    std::vector<uint8_t> raw(blocks.pieces.size() * MsgTextBlock::kSize, 0);
    for (std::size_t i = 0; i < blocks.pieces.size(); ++i) {
      MsgTextBlock block;
      block.SetChars(blocks.pieces[i]);
      std::copy(block.bytes.begin(), block.bytes.end(), raw.begin() + static_cast<long>(i * MsgTextBlock::kSize));
    }
    platform::DosFile& txt = s.files[kMsgTxt];
    if (!txt.Seek(*text_records * MsgTextBlock::kSize) || !txt.Write(raw.data(), raw.size()))
      return msg_error::kDiskWrite;
  }
  MsgTextFree(blocks);

  int q = FindMsgIndex(header.MsgNum());
  if (q < 0) return msg_error::kNotFound;
  // Only an index out of order leads the search elsewhere; that record is
  // another message's header.
  if (q != p) return msg_error::kNumberTaken;
  return WriteRecord(kMsgHdr, static_cast<uint64_t>(q), header.bytes.data());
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

std::optional<std::vector<Text>> ReadBoardNames(const std::vector<Text>& places) {
  for (const Text& place : places) {
    auto file = platform::DosFile::Open(place.view(), om::kRead);
    if (!file) continue;
    std::vector<Text> names;
    BoardRecord record;
    // A cut last record has no whole name; it is left out like the boards
    // beyond the 200th.
    while (names.size() < static_cast<std::size_t>(MsgInfo::kBoards) &&
           file->ReadExact(record.bytes.data(), record.bytes.size()))
      names.push_back(record.Name());
    return names;
  }
  return std::nullopt;
}

}  // namespace vek
