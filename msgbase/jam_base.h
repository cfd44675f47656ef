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
struct JamBaseHeaderTable {
  std::size_t Size;
  FieldAt Signature, DateCreated, ModCounter, ActiveMsgs, PasswordCRC, BaseMsgNum;
};
inline constexpr JamBaseHeaderTable kJamBaseHeaderFields = {.Size = 1024,
                                                            .Signature = {0, 4},
                                                            .DateCreated = {4, 4},
                                                            .ModCounter = {8, 4},
                                                            .ActiveMsgs = {12, 4},
                                                            .PasswordCRC = {16, 4},
                                                            .BaseMsgNum = {20, 4}};

inline constexpr char kJamSignature[4] = {'J', 'A', 'M', '\0'};
inline constexpr uint32_t kJamNoCrc = 0xFFFFFFFF;  // no password, no MSGID, no REPLY

struct JamBaseHeader {
  VEK_FIXED_RECORD(kJamBaseHeaderFields)

  bool SignatureOk() const;
  void SetSignature();
  VEK_NUMBER_FIELD(DateCreated, uint32_t)
  VEK_NUMBER_FIELD(ModCounter, uint32_t)
  VEK_NUMBER_FIELD(ActiveMsgs, uint32_t)
  VEK_NUMBER_FIELD(PasswordCRC, uint32_t)
  VEK_NUMBER_FIELD(BaseMsgNum, uint32_t)
};

// The fixed part of a message header in the .jhr; its subfields follow it.
struct JamMsgHeaderTable {
  std::size_t Size;
  FieldAt Signature, Revision, ReservedWord, SubfieldLen, TimesRead, MSGIDcrc, REPLYcrc, ReplyTo, Reply1st,
      ReplyNext, DateWritten, DateReceived, DateProcessed, MessageNumber, Attribute, Attribute2, TxtOffset, TxtLen,
      PasswordCRC, Cost;
};
inline constexpr JamMsgHeaderTable kJamMsgHeaderFields = {
    .Size = 76,           .Signature = {0, 4},      .Revision = {4, 2},       .ReservedWord = {6, 2},
    .SubfieldLen = {8, 4}, .TimesRead = {12, 4},    .MSGIDcrc = {16, 4},      .REPLYcrc = {20, 4},
    .ReplyTo = {24, 4},    .Reply1st = {28, 4},     .ReplyNext = {32, 4},     .DateWritten = {36, 4},
    .DateReceived = {40, 4}, .DateProcessed = {44, 4}, .MessageNumber = {48, 4}, .Attribute = {52, 4},
    .Attribute2 = {56, 4}, .TxtOffset = {60, 4},    .TxtLen = {64, 4},        .PasswordCRC = {68, 4},
    .Cost = {72, 4}};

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
}  // namespace jam_subfield

// The head of one subfield; DatLen bytes of its data follow it.
struct JamSubfieldHeadTable {
  std::size_t Size;
  FieldAt LoID, HiID, DatLen;
};
inline constexpr JamSubfieldHeadTable kJamSubfieldHeadFields = {
    .Size = 8, .LoID = {0, 2}, .HiID = {2, 2}, .DatLen = {4, 4}};

struct JamSubfieldHead {
  VEK_FIXED_RECORD(kJamSubfieldHeadFields)

  VEK_NUMBER_FIELD(LoID, uint16_t)
  VEK_NUMBER_FIELD(HiID, uint16_t)
  VEK_NUMBER_FIELD(DatLen, uint32_t)
};

struct JamMsgHeader {
  VEK_FIXED_RECORD(kJamMsgHeaderFields)
  static constexpr uint16_t kRevision = 1;

  bool SignatureOk() const;
  void SetSignature();
  VEK_NUMBER_FIELD(Revision, uint16_t)
  VEK_NUMBER_FIELD(ReservedWord, uint16_t)
  VEK_NUMBER_FIELD(SubfieldLen, uint32_t)
  VEK_NUMBER_FIELD(TimesRead, uint32_t)
  VEK_NUMBER_FIELD(MSGIDcrc, uint32_t)
  VEK_NUMBER_FIELD(REPLYcrc, uint32_t)
  VEK_NUMBER_FIELD(ReplyTo, uint32_t)
  VEK_NUMBER_FIELD(Reply1st, uint32_t)
  VEK_NUMBER_FIELD(ReplyNext, uint32_t)
  VEK_NUMBER_FIELD(DateWritten, uint32_t)
  VEK_NUMBER_FIELD(DateReceived, uint32_t)
  VEK_NUMBER_FIELD(DateProcessed, uint32_t)
  VEK_NUMBER_FIELD(MessageNumber, uint32_t)
  VEK_NUMBER_FIELD(Attribute, uint32_t)
  VEK_NUMBER_FIELD(Attribute2, uint32_t)
  VEK_NUMBER_FIELD(TxtOffset, uint32_t)
  VEK_NUMBER_FIELD(TxtLen, uint32_t)
  VEK_NUMBER_FIELD(PasswordCRC, uint32_t)
  VEK_NUMBER_FIELD(Cost, uint32_t)
};

// One .jdx record: record i describes message BaseMsgNum + i.
struct JamIndexTable {
  std::size_t Size;
  FieldAt ToCRC, HdrOffset;
};
inline constexpr JamIndexTable kJamIndexFields = {.Size = 8, .ToCRC = {0, 4}, .HdrOffset = {4, 4}};

struct JamIndexEntry {
  VEK_FIXED_RECORD(kJamIndexFields)
  static constexpr uint32_t kDeleted = 0xFFFFFFFF;  // both fields of a removed message

  VEK_NUMBER_FIELD(ToCRC, uint32_t)
  VEK_NUMBER_FIELD(HdrOffset, uint32_t)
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
