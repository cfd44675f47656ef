// Posting into a JAM message area: the four files of one base (<base>.jhr,
// .jdt, .jdx, .jlr), written under the lock that message readers on Linux
// take (a write lock on byte 0 of the .jhr), text first, then the message
// header, then the index record, the base header's counters last. Where the
// published format description and the readers that implement it differ,
// this follows the readers (see JamCrc32).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/lenstr.h"
#include "common/record_bytes.h"
#include "msgbase/msg_error.h"
#include "msgbase/msg_text.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"

namespace vek {

// The base header, the first 1024 bytes of the .jhr.
namespace jam_info_field {
constexpr std::size_t kSize = 1024;
constexpr std::size_t Signature = 0, DateCreated = 4, ModCounter = 8, ActiveMsgs = 12,
                      PasswordCRC = 16, BaseMsgNum = 20;
}  // namespace jam_info_field

inline constexpr char kJamSignature[4] = {'J', 'A', 'M', '\0'};
inline constexpr uint32_t kJamNoCrc = 0xFFFFFFFF;  // no password, no MSGID, no REPLY

struct JamBaseHeader {
  static constexpr std::size_t kSize = jam_info_field::kSize;
  std::array<uint8_t, kSize> bytes{};

  bool SignatureOk() const;
  void SetSignature();
  uint32_t DateCreated() const { return Load32(&bytes[jam_info_field::DateCreated]); }
  void SetDateCreated(uint32_t v) { Store32(&bytes[jam_info_field::DateCreated], v); }
  uint32_t ModCounter() const { return Load32(&bytes[jam_info_field::ModCounter]); }
  void SetModCounter(uint32_t v) { Store32(&bytes[jam_info_field::ModCounter], v); }
  uint32_t ActiveMsgs() const { return Load32(&bytes[jam_info_field::ActiveMsgs]); }
  void SetActiveMsgs(uint32_t v) { Store32(&bytes[jam_info_field::ActiveMsgs], v); }
  uint32_t PasswordCRC() const { return Load32(&bytes[jam_info_field::PasswordCRC]); }
  void SetPasswordCRC(uint32_t v) { Store32(&bytes[jam_info_field::PasswordCRC], v); }
  uint32_t BaseMsgNum() const { return Load32(&bytes[jam_info_field::BaseMsgNum]); }
  void SetBaseMsgNum(uint32_t v) { Store32(&bytes[jam_info_field::BaseMsgNum], v); }
};

// The fixed part of a message header in the .jhr; its subfields follow it.
namespace jam_hdr_field {
constexpr std::size_t kSize = 76;
constexpr std::size_t Signature = 0, Revision = 4, ReservedWord = 6, SubfieldLen = 8,
                      TimesRead = 12, MSGIDcrc = 16, REPLYcrc = 20, ReplyTo = 24, Reply1st = 28,
                      ReplyNext = 32, DateWritten = 36, DateReceived = 40, DateProcessed = 44,
                      MessageNumber = 48, Attribute = 52, Attribute2 = 56, TxtOffset = 60,
                      TxtLen = 64, PasswordCRC = 68, Cost = 72;
}  // namespace jam_hdr_field

namespace jam_attr {
constexpr uint32_t kLocal = 0x00000001;
constexpr uint32_t kPrivate = 0x00000004;
// MSG_TYPELOCAL, "for local use only, not for export": a tosser that scans
// the area as an echo area leaves such a message where it is.
constexpr uint32_t kTypeLocal = 0x00800000;
constexpr uint32_t kDeleted = 0x80000000;
}  // namespace jam_attr

namespace jam_subfield {
constexpr uint16_t kSenderName = 2, kReceiverName = 3, kSubject = 6;
constexpr std::size_t kHeadSize = 8;  // LoID, HiID, DatLen
}  // namespace jam_subfield

struct JamMsgHeader {
  static constexpr std::size_t kSize = jam_hdr_field::kSize;
  static constexpr uint16_t kRevision = 1;
  std::array<uint8_t, kSize> bytes{};

  bool SignatureOk() const;
  void SetSignature();
  uint32_t Get(std::size_t field) const { return Load32(&bytes[field]); }
  void Set(std::size_t field, uint32_t v) { Store32(&bytes[field], v); }
  uint16_t Revision() const { return Load16(&bytes[jam_hdr_field::Revision]); }
  void SetRevision(uint16_t v) { Store16(&bytes[jam_hdr_field::Revision], v); }
  uint32_t SubfieldLen() const { return Get(jam_hdr_field::SubfieldLen); }
  uint32_t MessageNumber() const { return Get(jam_hdr_field::MessageNumber); }
  uint32_t Attribute() const { return Get(jam_hdr_field::Attribute); }
  uint32_t TxtOffset() const { return Get(jam_hdr_field::TxtOffset); }
  uint32_t TxtLen() const { return Get(jam_hdr_field::TxtLen); }
};

// One .jdx record: record i describes message BaseMsgNum + i.
namespace jam_idx_field {
constexpr std::size_t kSize = 8;
constexpr std::size_t ToCRC = 0, HdrOffset = 4;
}  // namespace jam_idx_field

struct JamIndexEntry {
  static constexpr std::size_t kSize = jam_idx_field::kSize;
  static constexpr uint32_t kDeleted = 0xFFFFFFFF;  // both fields of a removed message
  std::array<uint8_t, kSize> bytes{};

  uint32_t ToCRC() const { return Load32(&bytes[jam_idx_field::ToCRC]); }
  void SetToCRC(uint32_t v) { Store32(&bytes[jam_idx_field::ToCRC], v); }
  uint32_t HdrOffset() const { return Load32(&bytes[jam_idx_field::HdrOffset]); }
  void SetHdrOffset(uint32_t v) { Store32(&bytes[jam_idx_field::HdrOffset], v); }
};

// The CRC-32 of the index's ToCRC: the name lower-cased (A-Z only, as the
// readers' C-locale tolower does), register started at 0xFFFFFFFF and, as
// every reader computes it, not inverted at the end.
uint32_t JamCrc32(std::string_view text);

// Seconds since 1970-01-01 00:00 of the local date and time, the way JAM
// keeps its dates: local time counted as if it were UTC.
uint32_t JamLocalSeconds(const platform::CalendarDate& date, const platform::TimeOfDay& time);

// The text of a message as the base keeps it: the pieces joined, each line
// ending in CR alone (a CR LF or a lone LF becomes CR).
std::string JamText(const MsgText& text);

// What a letter carries besides its text. Every letter is written LOCAL and
// MSG_TYPELOCAL: it is the board's own, for this board only.
struct JamLetter {
  Text From, To, Subject;
  bool Private = false;
  uint32_t DateWritten = 0;  // JamLocalSeconds of the moment of posting
};

enum JamBaseFile { kJamHdr, kJamTxt, kJamIdx, kJamLastRead, kJamBaseFiles };

// The module's state record.
struct JamBaseState {
  Text BaseName;  // path and base name without extension, as given
  std::array<platform::DosFile, kJamBaseFiles> files;
  JamBaseHeader Info;  // as last read or written
  // How long an open or a post waits for another program to let go of the
  // base (readers and tossers hold the lock for one message at a time).
  int LockWaitMs = 10000;
  bool Open = false;
  bool Repaired = false;  // the last open put right what an interrupted post left
};

JamBaseState& JamBase();

// Start-up: an open base is closed at every end of the program.
void JamBaseStart();

// The file extension of each file, lower case as Linux readers open them.
std::string_view JamFileExtension(JamBaseFile file);

// Opens the base (a DOS or Linux name, case-blind; its directory and any
// missing file are created), and under the lock puts right a tail that an
// interrupted post left. A consistent base is not written.
MsgResult OpenJamBase(std::string_view base_name);
// Appends one message under the lock; numbering goes on from the base's
// own index. The files are read afresh for every post, since a reader,
// tosser or packer may have written or replaced the base since the last
// one: a file whose name no longer reaches the file that is open (device
// and inode) is opened again. A post whose write fails is taken back
// before it returns.
MsgResult PostJamMessage(const JamLetter& letter, const MsgText& text);
// Closes the four files; the lock goes with them. Each returns its code
// with the words a sysop reads for it, which name the base.
MsgResult CloseJamBase();

}  // namespace vek
