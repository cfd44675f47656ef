// The RemoteAccess records the programs read and write: CONFIG.RA,
// EXITINFO.BBS, a USERS.BBS record and a USERON.BBS record. Each is its
// bytes plus accessors at the offsets below, so that every byte the programs
// do not use goes back to the file as it came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "common/record_bytes.h"

namespace vek {

// Accessor families, each over the record's Data() at an offset of its table.
#define VEK_U8_FIELD(Name, table)                                          \
  uint8_t Name() const { return this->Data()[table::Name]; }             \
  void Set##Name(uint8_t v) { this->Data()[table::Name] = v; }
// Reading takes any byte other than 0 as true, but writing stores exactly 1. Setting a field to
// the value just read can thus change its byte, for instance from 255 to 1.
#define VEK_BOOL_FIELD(Name, table)                                        \
  bool Name() const { return this->Data()[table::Name] != 0; }           \
  void Set##Name(bool v) { this->Data()[table::Name] = v ? 1 : 0; }
// Name serves twice, as the method's name and as the offset constant in the table, so each field
// needs a constant spelled the same. Going through Load16 and Store16 avoids a pointer cast, which
// would be misaligned at odd offsets such as TimeLimit's 435.
#define VEK_U16_FIELD(Name, table)                                         \
  uint16_t Name() const { return Load16(this->Data() + table::Name); }   \
  void Set##Name(uint16_t v) { Store16(this->Data() + table::Name, v); }
// The casts keep the bit pattern: a stored FFFFh reads as -1, and -1 is written back as FFFFh.
#define VEK_S16_FIELD(Name, table)                                                        \
  int16_t Name() const { return static_cast<int16_t>(Load16(this->Data() + table::Name)); } \
  void Set##Name(int16_t v) { Store16(this->Data() + table::Name, static_cast<uint16_t>(v)); }
#define VEK_S32_FIELD(Name, table)                                                        \
  int32_t Name() const { return static_cast<int32_t>(Load32(this->Data() + table::Name)); } \
  void Set##Name(int32_t v) { Store32(this->Data() + table::Name, static_cast<uint32_t>(v)); }
// The capacity leaves out the length byte in front, so a field takes one byte more than it says:
// Name at 0 with capacity 35 ends where Location begins, at 36. A wrong capacity would let the
// setter run into the next field.
#define VEK_TEXT_FIELD(Name, table, capacity)                                              \
  Text Name() const { return LoadText(this->Data() + table::Name, capacity); }             \
  void Set##Name(std::string_view v) { StoreText(this->Data() + table::Name, capacity, v); }

// --- USERS.BBS record, also ExitInfo.User -----------------------------------

namespace user_field {
constexpr std::size_t kSize = 158;
// Offsets from the start of the user record, wherever that lies. The numbers have gaps, for
// instance between the end of Location at 62 and DataPhone at 78; those bytes have no accessor and
// are carried along untouched.
constexpr std::size_t Name = 0, Location = 36, DataPhone = 78, VoicePhone = 91, LastTime = 104,
                      LastDate = 110, Attribute = 119, Flags = 120, Credit = 124,
                      MsgsPosted = 128, HighRead = 130, Security = 132, TimesCalled = 134,
                      Uploads = 136, Downloads = 138, UploadsK = 140, DownloadsK = 142,
                      Elapsed = 146, ScreenLength = 148, Attribute2 = 151, Group = 152;
}  // namespace user_field

// The user fields, over bytes that a UserRecord owns or that lie inside an
// ExitInfo.
template <class Self>
class UserFields {
 public:
  // The accessors are compiled for a given Self only when used. That is why a read-only view can
  // share this list although its setters could not work.
  VEK_TEXT_FIELD(Name, user_field, 35)
  VEK_TEXT_FIELD(Location, user_field, 25)
  VEK_TEXT_FIELD(DataPhone, user_field, 12)
  VEK_TEXT_FIELD(VoicePhone, user_field, 12)
  VEK_TEXT_FIELD(LastTime, user_field, 5)
  VEK_TEXT_FIELD(LastDate, user_field, 8)
  VEK_U8_FIELD(Attribute, user_field)
  VEK_U16_FIELD(Credit, user_field)
  VEK_U16_FIELD(MsgsPosted, user_field)
  VEK_U16_FIELD(HighRead, user_field)
  VEK_U16_FIELD(Security, user_field)
  VEK_U16_FIELD(TimesCalled, user_field)
  VEK_U16_FIELD(Uploads, user_field)
  VEK_U16_FIELD(Downloads, user_field)
  VEK_U16_FIELD(UploadsK, user_field)
  VEK_U16_FIELD(DownloadsK, user_field)
  VEK_S16_FIELD(Elapsed, user_field)
  VEK_U16_FIELD(ScreenLength, user_field)
  VEK_U8_FIELD(Attribute2, user_field)
  VEK_U8_FIELD(Group, user_field)
  // Flag sets A..D (0..3), one byte each; bit 0 is flag 1 of its set.
  uint8_t Flags(int set) const { return this->Data()[user_field::Flags + set]; }
  // The set number is not checked and must be 0 to 3. A 4 would land on offset 124, the first byte
  // of Credit.
  void SetFlags(int set, uint8_t v) { this->Data()[user_field::Flags + set] = v; }

 private:
  // Finds the bytes through the derived class without a virtual call. Self must be the very class
  // that derives from UserFields<Self>, or the cast is undefined behaviour.
  uint8_t* Data() { return static_cast<Self*>(this)->UserBytes(); }
  const uint8_t* Data() const { return static_cast<const Self*>(this)->UserBytes(); }
};

// A user record that owns its bytes, all zero at first. Copying it copies the data, unlike the two
// views below.
class UserRecord : public UserFields<UserRecord> {
 public:
  static constexpr std::size_t kSize = user_field::kSize;
  std::array<uint8_t, kSize> bytes{};
  uint8_t* UserBytes() { return bytes.data(); }
  const uint8_t* UserBytes() const { return bytes.data(); }
};

// The user record inside another record's bytes.
class UserRef : public UserFields<UserRef> {
 public:
  // Stores the pointer and nothing else: setters write straight into the surrounding record,
  // copies share the same bytes, and the view must not be used after that record is gone. At least
  // 158 bytes have to follow p.
  explicit UserRef(uint8_t* p) : p_(p) {}
  uint8_t* UserBytes() { return p_; }
  const uint8_t* UserBytes() const { return p_; }

 private:
  uint8_t* p_;
};

// The read-only counterpart. A UserRef does not turn into one by itself; calling User() on a const
// ExitInfo gives it directly.
class ConstUserRef : public UserFields<ConstUserRef> {
 public:
  explicit ConstUserRef(const uint8_t* p) : p_(p) {}
  const uint8_t* UserBytes() const { return p_; }
  // Deleted so that calling a setter on this view fails to compile, even when the view itself is
  // not const. The getters go through the const overload above.
  uint8_t* UserBytes() = delete;

 private:
  const uint8_t* p_;
};

// --- CONFIG.RA ---------------------------------------------------------------

namespace config_field {
constexpr std::size_t kSize = 3186;
// MorePrompt, the last field named, ends at 2629, well short of the 3186 bytes of the record. The
// rest has no accessor but is still read with it.
constexpr std::size_t VersionID = 0, PagingStart = 595, PagingEnd = 601, TextFileDir = 812,
                      MessageBaseDir = 995, SystemName = 1258, SysopName = 1374,
                      Monochrome = 1473, DirectVideo = 1475, SnowCheck = 1476,
                      InactivitySeconds = 1479, StatusForeground = 1524,
                      StatusBackground = 1525, WindowForeground = 1528,
                      WindowBackground = 1529, MultiLine = 1538, MorePrompt = 2588;
// The board's own names: the programs only read them, by their length byte.
constexpr std::size_t kSystemNameRoom = SysopName - SystemName - 1;
// Counted as the distance to the next named field less the length byte: 1473 - 1374 - 1 = 98. It
// is an upper bound for reading, not the board's own field width, so writing this much could
// overrun bytes that have no name here.
constexpr std::size_t kSysopNameRoom = Monochrome - SysopName - 1;
// VersionID from which CONFIG.RA and the files beside it are in the 2.x layouts.
constexpr uint16_t kFirst2xVersionID = 0x0200;
}  // namespace config_field

// Filled in one read by LoadSystemConfig, which treats a file shorter than kSize as an error.
// Changes made through the setters, such as the separator added to TextFileDir, stay in memory
// unless the bytes are written out.
class SystemConfig {
 public:
  static constexpr std::size_t kSize = config_field::kSize;
  std::array<uint8_t, kSize> bytes{};

  // The board version that wrote the file: 0200h and later keep the 2.x layouts.
  VEK_U16_FIELD(VersionID, config_field)
  VEK_TEXT_FIELD(PagingStart, config_field, 5)
  VEK_TEXT_FIELD(PagingEnd, config_field, 5)
  VEK_TEXT_FIELD(TextFileDir, config_field, 60)
  VEK_TEXT_FIELD(MessageBaseDir, config_field, 60)
  VEK_TEXT_FIELD(SystemName, config_field, config_field::kSystemNameRoom)
  VEK_TEXT_FIELD(SysopName, config_field, config_field::kSysopNameRoom)
  VEK_U8_FIELD(Monochrome, config_field)
  VEK_U8_FIELD(DirectVideo, config_field)
  VEK_U8_FIELD(SnowCheck, config_field)
  VEK_U16_FIELD(InactivitySeconds, config_field)
  VEK_U8_FIELD(StatusForeground, config_field)
  VEK_U8_FIELD(StatusBackground, config_field)
  VEK_U8_FIELD(WindowForeground, config_field)
  VEK_U8_FIELD(WindowBackground, config_field)
  VEK_U8_FIELD(MultiLine, config_field)
  VEK_TEXT_FIELD(MorePrompt, config_field, 40)

  uint8_t* Data() { return bytes.data(); }
  const uint8_t* Data() const { return bytes.data(); }
};

// --- EXITINFO.BBS ------------------------------------------------------------

namespace exit_field {
constexpr std::size_t kSize = 1493;
// User marks where the whole 158-byte user record is embedded: it covers 241 to 398, just before
// NextEventTime at 400. Its fields are reached through User(), with offsets from user_field and
// not from this table.
constexpr std::size_t BaudRate = 0, TotalCalls = 2, LastCaller = 6, User = 241,
                      NextEventTime = 400, NextEventErrorlevel = 406, TimeLimit = 435,
                      ExtraCount1 = 449, ExtraCount2 = 451, CreationTime = 453, WantChat = 475,
                      Handle = 929, ExtraText = 965, FirstCallDate = 1046, BirthDate = 1080,
                      ExtraDate = 1089, SysopNext = 1183;
// 241 - 6 - 1 = 234 characters at most, a limit set by the next named field and not by the width
// of the name itself.
constexpr std::size_t kLastCallerRoom = User - LastCaller - 1;
}  // namespace exit_field

// Read whole, changed in place and written back whole, so the size and offsets must match the file
// exactly. The minutes exist both here and in the door's state during a call, and SaveExitInfo
// brings them together.
class ExitInfo {
 public:
  static constexpr std::size_t kSize = exit_field::kSize;
  std::array<uint8_t, kSize> bytes{};

  VEK_U16_FIELD(BaudRate, exit_field)
  VEK_S32_FIELD(TotalCalls, exit_field)
  VEK_TEXT_FIELD(LastCaller, exit_field, exit_field::kLastCallerRoom)
  VEK_TEXT_FIELD(NextEventTime, exit_field, 5)
  VEK_U8_FIELD(NextEventErrorlevel, exit_field)
  VEK_S16_FIELD(TimeLimit, exit_field)
  VEK_U16_FIELD(ExtraCount1, exit_field)
  VEK_U16_FIELD(ExtraCount2, exit_field)
  VEK_TEXT_FIELD(CreationTime, exit_field, 5)
  VEK_BOOL_FIELD(WantChat, exit_field)
  VEK_TEXT_FIELD(Handle, exit_field, 35)
  VEK_TEXT_FIELD(ExtraText, exit_field, 80)
  VEK_TEXT_FIELD(FirstCallDate, exit_field, 8)
  VEK_TEXT_FIELD(BirthDate, exit_field, 8)
  VEK_TEXT_FIELD(ExtraDate, exit_field, 8)
  VEK_BOOL_FIELD(SysopNext, exit_field)

  UserRef User() { return UserRef(bytes.data() + exit_field::User); }
  // A const record hands out a view without working setters, so constness reaches the embedded
  // user as well.
  ConstUserRef User() const { return ConstUserRef(bytes.data() + exit_field::User); }

  // Public because the field macros and callers with raw offsets both start from it; the pointer
  // is good for kSize bytes and as long as the object lives.
  uint8_t* Data() { return bytes.data(); }
  const uint8_t* Data() const { return bytes.data(); }
};

// --- USERON.BBS --------------------------------------------------------------

namespace useron_field {
constexpr std::size_t kSize = 67;
constexpr std::size_t Name = 0;
}  // namespace useron_field

// FindLineNumber reads the file through a single one of these, overwriting it record by record, so
// a name to be kept must be copied out first. The position of a record in the file, counted from
// 1, is the line number; it is not read from the bytes.
class UseronRecord {
 public:
  static constexpr std::size_t kSize = useron_field::kSize;
  std::array<uint8_t, kSize> bytes{};
  VEK_TEXT_FIELD(Name, useron_field, 35)
  uint8_t* Data() { return bytes.data(); }
  const uint8_t* Data() const { return bytes.data(); }
};

#undef VEK_U8_FIELD
#undef VEK_BOOL_FIELD
#undef VEK_U16_FIELD
#undef VEK_S16_FIELD
#undef VEK_S32_FIELD
#undef VEK_TEXT_FIELD

}  // namespace vek
