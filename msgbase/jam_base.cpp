// The JAM message base module.
//
// A post appends the text to the .jdt, the header and its subfields to the
// .jhr, then the index record to the .jdx, and last bumps ActiveMsgs and
// ModCounter in the base header. Readers count messages by the .jdx, so the
// index record is the moment a message appears: a post cut off before it
// leaves only tails that no index record reaches, which the next open cuts
// away; a post cut off after it leaves a whole message with a stale
// ActiveMsgs, which the next open counts again.
#include "msgbase/jam_base.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "common/civil_days.h"
#include "platform/program_exit.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr std::string_view kExtensions[kJamBaseFiles] = {".jhr", ".jdt", ".jdx", ".jlr"};
constexpr uint64_t kMostOffset = 0xFFFFFFFF;

Text FileName(JamBaseFile file) { return JamBase().BaseName + kExtensions[file]; }

platform::DosFile& File(JamBaseFile file) { return JamBase().files[file]; }

bool ReadAt(JamBaseFile file, uint64_t position, void* buffer, std::size_t n) {
  return File(file).ReadAt(position, buffer, n) == static_cast<long>(n);
}

bool WriteAt(JamBaseFile file, uint64_t position, const void* buffer, std::size_t n) {
  return File(file).WriteAt(position, buffer, n);
}

std::optional<std::vector<uint8_t>> ReadWhole(JamBaseFile file, uint64_t size) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 && !ReadAt(file, 0, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// The base's lock, held for one open or one post, as the readers hold it.
class BaseLock {
 public:
  BaseLock() : held_(File(kJamHdr).LockRange(0, 1, JamBase().LockWaitMs)) {}
  ~BaseLock() {
    if (held_ && File(kJamHdr).IsOpen()) File(kJamHdr).UnlockRange(0, 1);
  }
  BaseLock(const BaseLock&) = delete;
  BaseLock& operator=(const BaseLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

struct Sizes {
  uint64_t hdr = 0, txt = 0, idx = 0;
  uint64_t& Of(JamBaseFile file) { return file == kJamHdr ? hdr : file == kJamTxt ? txt : idx; }
};

std::optional<Sizes> ReadSizes() {
  auto hdr = File(kJamHdr).Size();
  auto txt = File(kJamTxt).Size();
  auto idx = File(kJamIdx).Size();
  if (!hdr || !txt || !idx) return std::nullopt;
  return Sizes{*hdr, *txt, *idx};
}

// The files a post writes; the .jlr is only made at the open.
constexpr JamBaseFile kPostFiles[] = {kJamHdr, kJamTxt, kJamIdx};

// How a post finds the files it writes: their sizes, and which of them
// their names no longer reach (a packer renamed a new file into place, or
// took the file away). One fstat and one stat each, no walk of the path.
struct PostFiles {
  Sizes sizes;
  bool replaced[kJamBaseFiles] = {};
  bool any_replaced = false;
};

std::optional<PostFiles> LookAtPostFiles() {
  PostFiles found;
  for (JamBaseFile file : kPostFiles) {
    auto status = File(file).Status();
    if (!status) return std::nullopt;
    found.sizes.Of(file) = status->size;
    auto named = platform::HostPathIdentity(File(file).HostName());
    found.replaced[file] = !named || *named != status->identity;
    found.any_replaced = found.any_replaced || found.replaced[file];
  }
  return found;
}

// A post looks at its files again after opening a replaced one afresh this
// many times at most; then it writes into the files it has just opened.
constexpr int kMostReopens = 3;

JamBaseHeader FreshBaseHeader() {
  JamBaseHeader info;
  info.SetSignature();
  platform::Clock& clock = platform::GetClock();
  info.SetDateCreated(JamLocalSeconds(clock.Today(), clock.Now()));
  info.SetModCounter(0);
  info.SetActiveMsgs(0);
  info.SetPasswordCRC(kJamNoCrc);
  info.SetBaseMsgNum(1);
  return info;
}

// The header at `offset` of the .jhr bytes when it is whole there: its fixed
// part and its subfields inside the file, and (unless `txt_size` is none)
// its text inside the .jdt.
std::optional<JamMsgHeader> WholeHeaderAt(const std::vector<uint8_t>& jhr, uint64_t offset,
                                          std::optional<uint64_t> txt_size) {
  if (offset < JamBaseHeader::kSize || offset + JamMsgHeader::kSize > jhr.size()) return std::nullopt;
  JamMsgHeader header;
  std::copy_n(jhr.begin() + static_cast<long>(offset), JamMsgHeader::kSize, header.bytes.begin());
  if (!header.SignatureOk()) return std::nullopt;
  if (offset + JamMsgHeader::kSize + header.SubfieldLen() > jhr.size()) return std::nullopt;
  if (txt_size && uint64_t{header.TxtOffset()} + header.TxtLen() > *txt_size) return std::nullopt;
  return header;
}

// Puts right what an interrupted post left, with the lock held. Each tail
// is cut only where no index record and no numbered message reaches it, so
// a consistent base is read and left untouched.
int16_t RepairTails(Sizes& sizes) {
  JamBaseState& s = JamBase();
  // Nothing is cut before the whole base has been looked at.
  const uint64_t whole_idx = sizes.idx - sizes.idx % JamIndexEntry::kSize;
  auto jhr = ReadWhole(kJamHdr, sizes.hdr);
  auto jdx = ReadWhole(kJamIdx, whole_idx);
  if (!jhr || !jdx) return msg_error::kDiskRead;
  auto entry = [&jdx](uint64_t i) {
    JamIndexEntry e;
    std::copy_n(jdx->begin() + static_cast<long>(i * JamIndexEntry::kSize), JamIndexEntry::kSize,
                e.bytes.begin());
    return e;
  };

  // An index record at the end whose message is not whole on disk comes
  // from a post whose writes reached the disk out of order. More than one
  // is no interrupted post: the files disagree, and nothing is cut.
  const uint64_t records = whole_idx / JamIndexEntry::kSize;
  uint64_t count = records;
  while (count > 0) {
    JamIndexEntry last = entry(count - 1);
    if (last.HdrOffset() == JamIndexEntry::kDeleted || WholeHeaderAt(*jhr, last.HdrOffset(), sizes.txt))
      break;
    --count;
  }
  if (records - count > 1) return msg_error::kFilesDisagree;

  std::unordered_set<uint64_t> referenced;
  uint32_t live = 0;
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t offset = entry(i).HdrOffset();
    if (offset == JamIndexEntry::kDeleted) continue;
    referenced.insert(offset);
    // Counted as the readers count: a message whose text was damaged is
    // still there.
    auto header = WholeHeaderAt(*jhr, offset, std::nullopt);
    if (header && !(header->Attribute() & jam_attr::kDeleted)) ++live;
  }

  // Headers lie one after the other. Those at the end that no index record
  // reaches and that carry a number the index has not handed out yet, and a
  // header cut short, are what a cut post left. A header that is not a
  // header stops the walk: the layout is not one we know, nothing is cut.
  const uint64_t next_number = uint64_t{s.Info.BaseMsgNum()} + count;
  uint64_t at = JamBaseHeader::kSize, kept_end = JamBaseHeader::kSize, text_end = 0;
  int unaccounted = 0;  // whole headers past the last one accounted for
  bool known = true;
  while (at < sizes.hdr) {
    if (at + JamMsgHeader::kSize > sizes.hdr) break;
    JamMsgHeader header;
    std::copy_n(jhr->begin() + static_cast<long>(at), JamMsgHeader::kSize, header.bytes.begin());
    if (!header.SignatureOk()) {
      known = false;
      break;
    }
    const uint64_t end = at + JamMsgHeader::kSize + header.SubfieldLen();
    if (end > sizes.hdr) break;
    if (referenced.count(at) || header.MessageNumber() < next_number) {
      kept_end = end;
      unaccounted = 0;
      if (header.TxtLen() > 0) text_end = std::max(text_end, uint64_t{header.TxtOffset()} + header.TxtLen());
    } else {
      ++unaccounted;
    }
    at = end;
  }
  // The walk must have stepped over every header the index reaches. When
  // it could not (a header it does not understand, a length that runs off
  // the file), the base is in a state no interrupted post explains: posts
  // still append safely, but nothing here is cut or counted again.
  for (uint64_t offset : referenced)
    if (offset >= kept_end) known = false;
  if (!known) return msg_error::kNone;
  // One post leaves at most one header behind; more would be messages of
  // an index that was lost or cut, which are not ours to drop.
  if (unaccounted > 1) return msg_error::kFilesDisagree;
  if (count * JamIndexEntry::kSize != sizes.idx) {
    sizes.idx = count * JamIndexEntry::kSize;
    if (!File(kJamIdx).Truncate(sizes.idx)) return msg_error::kDiskWrite;
    s.Repaired = true;
  }
  if (kept_end < sizes.hdr) {
    sizes.hdr = kept_end;
    if (!File(kJamHdr).Truncate(sizes.hdr)) return msg_error::kDiskWrite;
    s.Repaired = true;
  }
  if (text_end < sizes.txt) {
    sizes.txt = text_end;
    if (!File(kJamTxt).Truncate(sizes.txt)) return msg_error::kDiskWrite;
    s.Repaired = true;
  }

  // A post cut off after its index record left the counters behind.
  if (s.Info.ActiveMsgs() != live) {
    s.Info.SetActiveMsgs(live);
    s.Info.SetModCounter(s.Info.ModCounter() + 1);
    if (!WriteAt(kJamHdr, 0, s.Info.bytes.data(), JamBaseHeader::kSize)) return msg_error::kDiskWrite;
    s.Repaired = true;
  }
  return msg_error::kNone;
}

// Reads the base header afresh; a .jhr too short for one is a new base (or
// one whose creation was cut off) when nothing else has been written yet.
int16_t LoadBaseHeader(Sizes& sizes) {
  JamBaseState& s = JamBase();
  if (sizes.hdr < JamBaseHeader::kSize) {
    if (sizes.txt != 0 || sizes.idx != 0) return msg_error::kNotJamBase;
    s.Repaired = sizes.hdr != 0;
    s.Info = FreshBaseHeader();
    if (!WriteAt(kJamHdr, 0, s.Info.bytes.data(), JamBaseHeader::kSize)) return msg_error::kDiskWrite;
    sizes.hdr = JamBaseHeader::kSize;
    return msg_error::kNone;
  }
  if (!ReadAt(kJamHdr, 0, s.Info.bytes.data(), JamBaseHeader::kSize)) return msg_error::kDiskRead;
  if (!s.Info.SignatureOk()) return msg_error::kNotJamBase;
  return msg_error::kNone;
}

std::string Subfield(uint16_t id, std::string_view data) {
  JamSubfieldHead head;
  head.SetLoID(id);
  head.SetHiID(0);
  head.SetDatLen(static_cast<uint32_t>(data.size()));
  std::string bytes(head.bytes.begin(), head.bytes.end());
  bytes += data;
  return bytes;
}

int16_t Open(std::string_view base_name) {
  JamBaseState& s = JamBase();
  if (s.Open) CloseJamBase();
  s.BaseName = Text(base_name);
  s.Repaired = false;
  auto fail = [&s](int16_t code) {
    for (auto& f : s.files) f.Close();
    return code;
  };
  if (base_name.empty() || base_name.size() > 250) return msg_error::kPathNotFound;

  // A new area's directory may not exist yet; the board made the name.
  const std::size_t cut = base_name.find_last_of("\\/");
  bool made_directory = cut == std::string_view::npos || cut == 0;
  bool created[kJamBaseFiles] = {};
  for (int i = 0; i < kJamBaseFiles; ++i) {
    auto file = static_cast<JamBaseFile>(i);
    Text path = FileName(file);
    auto opened = platform::DosFile::OpenOrCreate(path.view(), om::kReadWrite | om::kDenyNone);
    if (!opened.file && !opened.refused && !made_directory) {
      made_directory = true;
      platform::MakeDirectories(base_name.substr(0, cut));
      opened = platform::DosFile::OpenOrCreate(path.view(), om::kReadWrite | om::kDenyNone);
    }
    if (opened.refused) return fail(msg_error::kAccessDenied);
    if (!opened.file) return fail(msg_error::kPathNotFound);
    created[file] = opened.created;
    s.files[file] = std::move(*opened.file);
  }

  int16_t result;
  {
    BaseLock lock;
    if (!lock.held()) return fail(msg_error::kLocked);
    auto sizes = ReadSizes();
    if (!sizes) return fail(msg_error::kDiskRead);
    // A header, text or index file gone from beside the others that hold
    // messages: making it anew would lose them. Refused, nothing written.
    const bool some_created = created[kJamHdr] || created[kJamTxt] || created[kJamIdx];
    if (some_created && (sizes->hdr > JamBaseHeader::kSize || sizes->txt > 0 || sizes->idx > 0)) {
      fail(msg_error::kFilesDisagree);
      for (int i = 0; i < kJamBaseFiles; ++i)
        if (created[i]) platform::DeleteFile(FileName(static_cast<JamBaseFile>(i)).view());
      return msg_error::kFilesDisagree;
    }
    result = LoadBaseHeader(*sizes);
    if (result == msg_error::kNone) result = RepairTails(*sizes);
  }
  if (result != msg_error::kNone) return fail(result);
  s.Open = true;
  return msg_error::kNone;
}

int16_t Post(const JamLetter& letter, const MsgText& text) {
  JamBaseState& s = JamBase();
  if (!s.Open) return msg_error::kFileNotOpen;
  // A packer, or the sysop, may have put new files in the place of those
  // opened at the start, and a letter written into a replaced file would be
  // lost without a trace. The names the open resolved are looked at again
  // under the lock, since a packer may replace the files while the post
  // waits for it; a file its name no longer reaches is opened afresh by its
  // DOS name, and the lock taken again on what is there now.
  std::optional<BaseLock> lock;
  std::optional<Sizes> sizes;
  for (int reopens = 0;; ++reopens) {
    lock.emplace();
    if (!lock->held()) return msg_error::kLocked;
    auto found = LookAtPostFiles();
    if (!found) return msg_error::kDiskRead;
    // Files that keep changing under the post, or a file system whose
    // names and open files disagree: the files just opened are the base,
    // as a post that opens its files every time would take them.
    if (!found->any_replaced || reopens == kMostReopens) {
      sizes = found->sizes;
      break;
    }
    lock.reset();
    for (JamBaseFile file : kPostFiles) {
      if (!found->replaced[file]) continue;
      auto opened = platform::DosFile::Open(FileName(file).view(), om::kReadWrite | om::kDenyNone);
      if (!opened) return msg_error::kFileNotFound;
      s.files[file] = std::move(*opened);
    }
  }

  // Another program may have posted, packed or cut a record since.
  if (int16_t e = LoadBaseHeader(*sizes)) return e;
  if (sizes->idx % JamIndexEntry::kSize != 0) {
    sizes->idx -= sizes->idx % JamIndexEntry::kSize;
    if (!File(kJamIdx).Truncate(sizes->idx)) return msg_error::kDiskWrite;
  }

  const uint64_t count = sizes->idx / JamIndexEntry::kSize;
  const uint64_t number = uint64_t{s.Info.BaseMsgNum()} + count;
  const std::string body = JamText(text);
  const std::string subfields = Subfield(jam_subfield::kSenderName, letter.From.view()) +
                                Subfield(jam_subfield::kReceiverName, letter.To.view()) +
                                Subfield(jam_subfield::kSubject, letter.Subject.view());
  // Every offset and number of the format is 32 bits; a post past them
  // would point into the wrong place.
  if (number > kMostOffset || sizes->txt + body.size() > kMostOffset ||
      sizes->hdr + JamMsgHeader::kSize + subfields.size() > kMostOffset ||
      sizes->idx + JamIndexEntry::kSize > kMostOffset)
    return msg_error::kJamBaseFull;

  JamMsgHeader header;
  header.SetSignature();
  header.SetRevision(JamMsgHeader::kRevision);
  header.SetSubfieldLen(static_cast<uint32_t>(subfields.size()));
  header.SetMSGIDcrc(kJamNoCrc);
  header.SetREPLYcrc(kJamNoCrc);
  header.SetDateWritten(letter.DateWritten);
  header.SetDateProcessed(letter.DateWritten);
  header.SetMessageNumber(static_cast<uint32_t>(number));
  // Not for export: a private letter the ratio area's tosser sent on to
  // the uplink would be read far beyond the board.
  header.SetAttribute(jam_attr::kLocal | jam_attr::kTypeLocal | (letter.Private ? jam_attr::kPrivate : 0));
  header.SetTxtOffset(static_cast<uint32_t>(sizes->txt));
  header.SetTxtLen(static_cast<uint32_t>(body.size()));
  header.SetPasswordCRC(kJamNoCrc);
  std::string header_bytes(reinterpret_cast<const char*>(header.bytes.data()), JamMsgHeader::kSize);
  header_bytes += subfields;

  JamIndexEntry entry;
  entry.SetToCRC(JamCrc32(letter.To.view()));
  entry.SetHdrOffset(static_cast<uint32_t>(sizes->hdr));

  // A write that fails takes back what this post added, so that a post
  // reported as failed is not in the base (the run stops without writing
  // that user back, and the next run would post the letter again). What a
  // cut leaves instead, the next open cuts away.
  const JamBaseHeader old_info = s.Info;
  auto take_back = [&] {
    File(kJamIdx).Truncate(sizes->idx);
    File(kJamHdr).Truncate(sizes->hdr);
    File(kJamTxt).Truncate(sizes->txt);
    if (!(s.Info.bytes == old_info.bytes)) {
      // Best effort: counters left one ahead are counted again at the next open.
      s.Info = old_info;
      WriteAt(kJamHdr, 0, s.Info.bytes.data(), JamBaseHeader::kSize);
    }
    return msg_error::kDiskWrite;
  };
  if (!body.empty() && !WriteAt(kJamTxt, sizes->txt, body.data(), body.size())) return take_back();
  if (!WriteAt(kJamHdr, sizes->hdr, header_bytes.data(), header_bytes.size())) return take_back();
  if (!WriteAt(kJamIdx, sizes->idx, entry.bytes.data(), entry.bytes.size())) return take_back();

  s.Info.SetActiveMsgs(s.Info.ActiveMsgs() + 1);
  s.Info.SetModCounter(s.Info.ModCounter() + 1);
  if (!WriteAt(kJamHdr, 0, s.Info.bytes.data(), JamBaseHeader::kSize)) return take_back();
  return msg_error::kNone;
}

// A code with the words a sysop reads for it, which name the base; a file
// that failed says the system's words after them.
MsgResult Said(int16_t code) {
  if (code == msg_error::kNone) return {};
  std::string words = MsgErrorText(code, MsgBaseKind::kJam, JamBase().BaseName.view());
  if (MsgIoError(code)) words = platform::WithFileErrorWords(std::move(words));
  return MsgResult{code, std::move(words)};
}

}  // namespace

bool JamBaseHeader::SignatureOk() const {
  return std::equal(kJamSignature, kJamSignature + 4, bytes.begin() + T().Signature.at);
}
void JamBaseHeader::SetSignature() { std::copy(kJamSignature, kJamSignature + 4, bytes.begin() + T().Signature.at); }
bool JamMsgHeader::SignatureOk() const {
  return std::equal(kJamSignature, kJamSignature + 4, bytes.begin() + T().Signature.at);
}
void JamMsgHeader::SetSignature() { std::copy(kJamSignature, kJamSignature + 4, bytes.begin() + T().Signature.at); }

uint32_t JamCrc32(std::string_view text) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    const uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : static_cast<uint8_t>(c);
    crc = table[(crc ^ lower) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

uint32_t JamLocalSeconds(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  const int64_t days = DaysFromCivil(date.year, date.month, date.day);
  const int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
  return static_cast<uint32_t>(seconds);
}

std::string JamText(const MsgText& text) {
  std::string joined;
  for (const std::string& piece : text.pieces) joined += piece;
  std::string out;
  out.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] == '\n') {
      if (i == 0 || joined[i - 1] != '\r') out += '\r';
      continue;
    }
    out += joined[i];
  }
  return out;
}

JamBaseState& JamBase() {
  static JamBaseState state;
  return state;
}

void JamBaseStart() {
  platform::AddExitHook([] {
    if (JamBase().Open) CloseJamBase();
  });
}

std::string_view JamFileExtension(JamBaseFile file) { return kExtensions[file]; }

MsgResult OpenJamBase(std::string_view base_name) { return Said(Open(base_name)); }

MsgResult PostJamMessage(const JamLetter& letter, const MsgText& text) { return Said(Post(letter, text)); }

MsgResult CloseJamBase() {
  JamBaseState& s = JamBase();
  const int16_t result = s.Open ? msg_error::kNone : msg_error::kFileNotOpen;
  for (auto& f : s.files) f.Close();
  s.Open = false;
  return MsgResult{result, {}};
}

}  // namespace vek
