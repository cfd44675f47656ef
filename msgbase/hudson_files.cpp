// The Hudson base's files, their records and their lock.
#include "msgbase/hudson_files.h"

#include <optional>

namespace vek {
namespace {

struct FileSpec {
  const char* name;
  std::size_t record;
};
constexpr FileSpec kFiles[kHudsonBaseFiles] = {
    {"msgidx.bbs", MsgIdxEntry::kSize},     {"msginfo.bbs", MsgInfo::kSize},
    {"msghdr.bbs", MsgHeader::kSize},       {"msgtxt.bbs", MsgTextBlock::kSize},
    {"msgtoidx.bbs", MsgToIdxEntry::kSize},
};

// The bytes just past MSGINFO.BBS's one 406-byte record are what other
// programs lock (fcntl, for writing) while they change a Hudson base:
// GoldED+ and ProBoard byte 407, the MK message code (EleBBS and what is
// built on it) byte 406. Both in one range, so that a post waits for
// either kind of program. Holding it for every change keeps a reader from
// seeing a post half-made and another writer from interleaving its records
// with ours.
constexpr uint64_t kLockStart = 406;
constexpr uint64_t kLockLength = 2;

}  // namespace

std::string_view HudsonFileName(HudsonBaseFile file) { return kFiles[file].name; }

std::size_t HudsonRecordSize(HudsonBaseFile file) { return kFiles[file].record; }

Text HudsonFiles::Path(HudsonBaseFile file) const { return BaseDir + kFiles[file].name; }

std::string HudsonFiles::Named(HudsonBaseFile file) const {
  std::string name = Path(file).str();
  const std::size_t at = name.size() - std::string_view(kFiles[file].name).size();
  for (std::size_t i = at; i < name.size(); ++i)
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  return name;
}

HudsonNames HudsonFiles::Names() const {
  HudsonNames names;
  for (int f = 0; f < kHudsonBaseFiles; ++f) names[static_cast<std::size_t>(f)] = Named(static_cast<HudsonBaseFile>(f));
  return names;
}

bool HudsonFiles::ReadAt(HudsonBaseFile file, uint64_t position, void* bytes, std::size_t n) {
  return files[file].ReadAt(position, bytes, n) == static_cast<long>(n);
}

int16_t HudsonFiles::WriteRecord(HudsonBaseFile file, uint64_t record, const uint8_t* bytes) {
  platform::DosFile& f = files[file];
  const std::size_t size = kFiles[file].record;
  if (!f.IsOpen()) return msg_error::kFileNotOpen;
  if (!f.WriteAt(record * size, bytes, size)) return msg_error::kDiskWrite;
  return msg_error::kNone;
}

bool HudsonFiles::ReadInfo(MsgInfo& info) {
  info = MsgInfo{};
  platform::DosFile& f = files[kMsgInfo];
  if (!f.IsOpen()) return true;
  return f.ReadAt(0, info.bytes.data(), MsgInfo::kSize) >= 0;
}

bool HudsonFiles::CurrentSizes(HudsonSizes& sizes, HudsonBaseFile* failed) {
  for (int f = 0; f < kHudsonBaseFiles; ++f) {
    platform::DosFile& file = files[static_cast<std::size_t>(f)];
    std::optional<uint64_t> size = file.IsOpen() ? file.Size() : std::optional<uint64_t>(0);
    if (!size) {
      if (failed) *failed = static_cast<HudsonBaseFile>(f);
      return false;
    }
    sizes[static_cast<std::size_t>(f)] = *size;
  }
  return true;
}

bool HudsonFiles::Lock(int wait_ms) { return files[kMsgInfo].LockRange(kLockStart, kLockLength, wait_ms); }

void HudsonFiles::Unlock() { files[kMsgInfo].UnlockRange(kLockStart, kLockLength); }

void HudsonFiles::CloseAll() {
  for (auto& f : files) f.Close();
}

}  // namespace vek
