// The RemoteAccess records the programs read and write: CONFIG.RA,
// EXITINFO.BBS, a USERS.BBS record, a USERON.BBS record and a MESSAGES.RA
// record, in the two
// layouts the boards keep: 1.x and 2.x (RemoteAccess 2.x and EleBBS). A record
// is its bytes at the full length it was read plus accessors that look each
// field up in its layout's table, so that every byte the programs do not use
// goes back to the file as it came, in the layout it came in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "common/record_bytes.h"

namespace vek {

// --- Layouts -----------------------------------------------------------------

enum class BoardLayout : uint8_t { Ra1x, Ra2x };

// VersionID from which CONFIG.RA and the files beside it are in the 2.x layouts.
constexpr uint16_t kFirst2xVersionID = 0x0200;

constexpr BoardLayout LayoutOfVersionID(uint16_t version_id) {
  return version_id >= kFirst2xVersionID ? BoardLayout::Ra2x : BoardLayout::Ra1x;
}
constexpr BoardLayout OtherLayout(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? BoardLayout::Ra1x : BoardLayout::Ra2x;
}
constexpr std::string_view LayoutName(BoardLayout layout) { return layout == BoardLayout::Ra2x ? "2.x" : "1.x"; }

// A record's bytes: room for the larger layout, and the length the record
// has in its own. Compares, copies and iterates over that length only.
template <std::size_t Max>
class RecordBytes {
 public:
  using value_type = uint8_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;

  explicit RecordBytes(std::size_t size) : size_(size) {}
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  iterator begin() { return bytes_.data(); }
  iterator end() { return bytes_.data() + size_; }
  const_iterator begin() const { return bytes_.data(); }
  const_iterator end() const { return bytes_.data() + size_; }
  uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  // Bytes past the old length keep what they held (zero in a fresh record).
  void Resize(std::size_t size) { size_ = std::min(size, Max); }
  friend bool operator==(const RecordBytes& a, const RecordBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<uint8_t, Max> bytes_{};
  std::size_t size_;
};

// --- USERS.BBS record, also ExitInfo.User -----------------------------------

struct UserTable {
  std::size_t Size;
  FieldAt Name, Location, DataPhone, VoicePhone, LastTime, LastDate, Attribute, Attribute2, Flags, Credit,
      MsgsPosted, HighRead, Security, TimesCalled, Uploads, Downloads, UploadsK, DownloadsK, Elapsed,
      ScreenLength, Group;
  // Inside the 2.x record only (the 1.x EXITINFO.BBS keeps them beside it).
  FieldAt Handle, Comment, FirstDate, BirthDate, SubDate;
};

inline constexpr UserTable kUser1x = {
    .Size = 158, .Name = {0, 35}, .Location = {36, 25}, .DataPhone = {78, 12},
    .VoicePhone = {91, 12}, .LastTime = {104, 5}, .LastDate = {110, 8}, .Attribute = {119, 1},
    .Attribute2 = {151, 1}, .Flags = {120, 1}, .Credit = {124, 2}, .MsgsPosted = {128, 2},
    .HighRead = {130, 2}, .Security = {132, 2}, .TimesCalled = {134, 2}, .Uploads = {136, 2},
    .Downloads = {138, 2}, .UploadsK = {140, 2}, .DownloadsK = {142, 2}, .Elapsed = {146, 2},
    .ScreenLength = {148, 2}, .Group = {152, 1},
    .Handle = {}, .Comment = {}, .FirstDate = {}, .BirthDate = {}, .SubDate = {}};

// The 2.x record: 32-bit counters, 15-character phones, the handle, comment
// and dates in the record itself.
inline constexpr UserTable kUser2x = {
    .Size = 1016, .Name = {0, 35}, .Location = {36, 25}, .DataPhone = {387, 15},
    .VoicePhone = {403, 15}, .LastTime = {419, 5}, .LastDate = {425, 8}, .Attribute = {434, 1},
    .Attribute2 = {435, 1}, .Flags = {436, 1}, .Credit = {440, 4}, .MsgsPosted = {448, 2},
    .HighRead = {452, 4}, .Security = {450, 2}, .TimesCalled = {456, 4}, .Uploads = {460, 4},
    .Downloads = {464, 4}, .UploadsK = {468, 4}, .DownloadsK = {472, 4}, .Elapsed = {480, 2},
    .ScreenLength = {482, 2}, .Group = {485, 2}, .Handle = {266, 35}, .Comment = {302, 80},
    .FirstDate = {887, 8}, .BirthDate = {896, 8}, .SubDate = {905, 8}};

constexpr const UserTable& UserTableOf(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? kUser2x : kUser1x;
}
// The one place the length of a USERS.BBS record is told.
constexpr std::size_t UserRecordSize(BoardLayout layout) { return UserTableOf(layout).Size; }

// Attribute's bit 0, as RemoteAccess's user editor marks it in both
// layouts: a deleted record, nobody's.
inline constexpr uint8_t kUserDeleted = 0x01;

// The user fields, over bytes that a UserRecord owns or that lie inside an
// ExitInfo. The counters are 16-bit in 1.x and signed 32-bit in 2.x; they
// read as int32 in both.
template <class Self>
class UserFields {
 public:
  VEK_TEXT_FIELD(Name)
  VEK_TEXT_FIELD(Location)
  VEK_TEXT_FIELD(DataPhone)
  VEK_TEXT_FIELD(VoicePhone)
  VEK_TEXT_FIELD(LastTime)
  VEK_TEXT_FIELD(LastDate)
  VEK_NUMBER_FIELD(Attribute, uint8_t)
  VEK_NUMBER_FIELD(Attribute2, uint8_t)
  VEK_NUMBER_FIELD(Credit, int32_t)
  VEK_NUMBER_FIELD(MsgsPosted, uint16_t)
  VEK_NUMBER_FIELD(HighRead, int32_t)
  VEK_NUMBER_FIELD(Security, uint16_t)
  VEK_NUMBER_FIELD(TimesCalled, int32_t)
  VEK_NUMBER_FIELD(Uploads, int32_t)
  VEK_NUMBER_FIELD(Downloads, int32_t)
  VEK_NUMBER_FIELD(UploadsK, int32_t)
  VEK_NUMBER_FIELD(DownloadsK, int32_t)
  VEK_NUMBER_FIELD(Elapsed, int16_t)
  VEK_NUMBER_FIELD(ScreenLength, uint16_t)
  VEK_NUMBER_FIELD(Group, uint16_t)
  // Flag sets A..D (0..3), one byte each; bit 0 is flag 1 of its set.
  uint8_t Flags(int set) const { return this->Data()[T().Flags.at + set]; }
  void SetFlags(int set, uint8_t v) { this->Data()[T().Flags.at + set] = v; }

  BoardLayout Layout() const { return static_cast<const Self*>(this)->UserLayout(); }
  const UserTable& T() const { return UserTableOf(Layout()); }

 protected:
  uint8_t* Data() { return static_cast<Self*>(this)->UserBytes(); }
  const uint8_t* Data() const { return static_cast<const Self*>(this)->UserBytes(); }
};

class UserRecord : public UserFields<UserRecord> {
 public:
  // The length of a fresh record, which is in the 1.x layout.
  static constexpr std::size_t kSize = kUser1x.Size;
  static constexpr std::size_t kMaxSize = kUser2x.Size;

  UserRecord() = default;
  explicit UserRecord(BoardLayout layout) { SetLayout(layout); }
  // Changes the layout and length; the bytes stay where they are.
  void SetLayout(BoardLayout layout) {
    layout_ = layout;
    bytes.Resize(UserRecordSize(layout));
  }
  std::size_t Size() const { return bytes.size(); }

  RecordBytes<kMaxSize> bytes{kSize};
  uint8_t* UserBytes() { return bytes.data(); }
  const uint8_t* UserBytes() const { return bytes.data(); }
  BoardLayout UserLayout() const { return layout_; }

 private:
  BoardLayout layout_ = BoardLayout::Ra1x;
};

// The user record inside another record's bytes.
class UserRef : public UserFields<UserRef> {
 public:
  UserRef(uint8_t* p, BoardLayout layout) : p_(p), layout_(layout) {}
  uint8_t* UserBytes() { return p_; }
  const uint8_t* UserBytes() const { return p_; }
  BoardLayout UserLayout() const { return layout_; }

 private:
  uint8_t* p_;
  BoardLayout layout_;
};

class ConstUserRef : public UserFields<ConstUserRef> {
 public:
  ConstUserRef(const uint8_t* p, BoardLayout layout) : p_(p), layout_(layout) {}
  const uint8_t* UserBytes() const { return p_; }
  uint8_t* UserBytes() = delete;
  BoardLayout UserLayout() const { return layout_; }

 private:
  const uint8_t* p_;
  BoardLayout layout_;
};

// --- CONFIG.RA ---------------------------------------------------------------

struct ConfigTable {
  std::size_t Size;
  FieldAt VersionID, PagingStart, PagingEnd, TextFileDir, MessageBaseDir, SystemName, SysopName, Monochrome,
      DirectVideo, SnowCheck, InactivitySeconds, StatusForeground, StatusBackground, WindowForeground,
      WindowBackground, MultiLine, MorePrompt;
  // 2.x keeps a pair of paging hours per weekday, Sunday first, 6 bytes apart.
  uint8_t PagingDays;
};

// The board's own names have the room up to the next field: the programs
// only read them, by their length byte.
inline constexpr ConfigTable kConfig1x = {
    .Size = 3186, .VersionID = {0, 2}, .PagingStart = {595, 5}, .PagingEnd = {601, 5},
    .TextFileDir = {812, 60}, .MessageBaseDir = {995, 60},
    .SystemName = {1258, 1374 - 1258 - 1}, .SysopName = {1374, 1473 - 1374 - 1},
    .Monochrome = {1473, 1}, .DirectVideo = {1475, 1}, .SnowCheck = {1476, 1},
    .InactivitySeconds = {1479, 2}, .StatusForeground = {1524, 1}, .StatusBackground = {1525, 1},
    .WindowForeground = {1528, 1}, .WindowBackground = {1529, 1}, .MultiLine = {1538, 1},
    .MorePrompt = {2588, 40}, .PagingDays = 1};

// 2.x keeps its prompts in language files: no page-prompt text here.
inline constexpr ConfigTable kConfig2x = {
    .Size = 6331, .VersionID = {0, 2}, .PagingStart = {595, 5}, .PagingEnd = {637, 5},
    .TextFileDir = {812, 60}, .MessageBaseDir = {995, 60}, .SystemName = {1258, 30},
    .SysopName = {1374, 35}, .Monochrome = {1473, 1}, .DirectVideo = {1475, 1}, .SnowCheck = {1476, 1},
    .InactivitySeconds = {1479, 2}, .StatusForeground = {1524, 1}, .StatusBackground = {1525, 1},
    .WindowForeground = {1528, 1}, .WindowBackground = {1529, 1}, .MultiLine = {1538, 1},
    .MorePrompt = {}, .PagingDays = 7};

constexpr const ConfigTable& ConfigTableOf(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? kConfig2x : kConfig1x;
}

// The page prompt of a board whose CONFIG.RA has none (2.x).
inline constexpr char kBuiltInMorePrompt[] = "More ? [Y/n/=] :";

// A record whose length and field places follow the board's layout, read
// through `TableOf`: a fresh record is in the 1.x layout, the longest is
// the 2.x one. Changing the layout changes the length; the bytes stay
// where they are.
template <typename Table, const Table& (*TableOf)(BoardLayout)>
class LayoutRecord {
 public:
  static constexpr std::size_t kSize = TableOf(BoardLayout::Ra1x).Size;
  static constexpr std::size_t kMaxSize = TableOf(BoardLayout::Ra2x).Size;
  RecordBytes<kMaxSize> bytes{kSize};

  LayoutRecord() = default;
  explicit LayoutRecord(BoardLayout layout) { SetLayout(layout); }
  void SetLayout(BoardLayout layout) {
    layout_ = layout;
    bytes.Resize(TableOf(layout).Size);
  }
  BoardLayout Layout() const { return layout_; }
  std::size_t Size() const { return bytes.size(); }
  const Table& T() const { return TableOf(layout_); }
  uint8_t* Data() { return bytes.data(); }
  const uint8_t* Data() const { return bytes.data(); }

 protected:
  BoardLayout layout_ = BoardLayout::Ra1x;
};

class SystemConfig : public LayoutRecord<ConfigTable, ConfigTableOf> {
 public:
  using LayoutRecord::LayoutRecord;

  // The board version that wrote the file: 0200h and later keep the 2.x layouts.
  VEK_NUMBER_FIELD(VersionID, uint16_t)
  VEK_TEXT_FIELD(TextFileDir)
  VEK_TEXT_FIELD(MessageBaseDir)
  VEK_TEXT_FIELD(SystemName)
  VEK_TEXT_FIELD(SysopName)
  VEK_NUMBER_FIELD(Monochrome, uint8_t)
  VEK_NUMBER_FIELD(DirectVideo, uint8_t)
  VEK_NUMBER_FIELD(SnowCheck, uint8_t)
  VEK_NUMBER_FIELD(InactivitySeconds, uint16_t)
  VEK_NUMBER_FIELD(StatusForeground, uint8_t)
  VEK_NUMBER_FIELD(StatusBackground, uint8_t)
  VEK_NUMBER_FIELD(WindowForeground, uint8_t)
  VEK_NUMBER_FIELD(WindowBackground, uint8_t)
  VEK_NUMBER_FIELD(MultiLine, uint8_t)

  // The paging hours of a weekday (0 Sunday .. 6 Saturday); 1.x has one pair
  // for every day.
  Text PagingStart(int weekday) const { return LoadText(Data() + PagingDay(T().PagingStart, weekday), 5); }
  Text PagingEnd(int weekday) const { return LoadText(Data() + PagingDay(T().PagingEnd, weekday), 5); }
  void SetPagingStart(int weekday, std::string_view v) { StoreText(Data() + PagingDay(T().PagingStart, weekday), 5, v); }
  void SetPagingEnd(int weekday, std::string_view v) { StoreText(Data() + PagingDay(T().PagingEnd, weekday), 5, v); }
  // The same hours on every day.
  void SetPagingStart(std::string_view v) {
    for (int d = 0; d < T().PagingDays; ++d) SetPagingStart(d, v);
  }
  void SetPagingEnd(std::string_view v) {
    for (int d = 0; d < T().PagingDays; ++d) SetPagingEnd(d, v);
  }

  // The page prompt: CONFIG.RA's own text in 1.x, the built-in one in 2.x,
  // where setting it changes nothing.
  Text MorePrompt() const {
    if (T().MorePrompt.width == 0) return Text(kBuiltInMorePrompt);
    return LoadText(Data() + T().MorePrompt.at, T().MorePrompt.width);
  }
  void SetMorePrompt(std::string_view v) {
    if (T().MorePrompt.width != 0) StoreText(Data() + T().MorePrompt.at, T().MorePrompt.width, v);
  }

 private:
  std::size_t PagingDay(FieldAt f, int weekday) const {
    const int day = T().PagingDays > 1 && weekday >= 0 && weekday < T().PagingDays ? weekday : 0;
    return f.at + 6u * static_cast<unsigned>(day);
  }
};

// --- EXITINFO.BBS ------------------------------------------------------------

struct ExitTable {
  std::size_t Size;
  std::size_t User;
  FieldAt BaudRate, TotalCalls, LastCaller, NextEventTime, NextEventErrorlevel, TimeLimit, CallerRecord,
      ExtraCount1, ExtraCount2, CreationTime, WantChat, Handle, ExtraText, FirstCallDate, BirthDate, ExtraDate,
      SysopNext;
};

inline constexpr ExitTable kExit1x = {
    .Size = 1493, .User = 241, .BaudRate = {0, 2}, .TotalCalls = {2, 4},
    .LastCaller = {6, 241 - 6 - 1}, .NextEventTime = {400, 5},
    .NextEventErrorlevel = {406, 1}, .TimeLimit = {435, 2}, .CallerRecord = {445, 2}, .ExtraCount1 = {449, 2},
    .ExtraCount2 = {451, 2}, .CreationTime = {453, 5}, .WantChat = {475, 1}, .Handle = {929, 35},
    .ExtraText = {965, 80}, .FirstCallDate = {1046, 8}, .BirthDate = {1080, 8}, .ExtraDate = {1089, 8},
    .SysopNext = {1183, 1}};

// In 2.x the handle, the free text and the three dates are the user record's
// own (Handle, Comment, FirstDate, BirthDate, SubDate), 241 bytes in.
inline constexpr ExitTable kExit2x = {
    .Size = 2363, .User = 241, .BaudRate = {0, 2}, .TotalCalls = {2, 4}, .LastCaller = {6, 35},
    .NextEventTime = {1258, 5}, .NextEventErrorlevel = {1264, 1}, .TimeLimit = {1293, 2},
    .CallerRecord = {1299, 2}, .ExtraCount1 = {1303, 2}, .ExtraCount2 = {1305, 2}, .CreationTime = {1307, 5}, .WantChat = {1317, 1},
    .Handle = {241 + kUser2x.Handle.at, 35}, .ExtraText = {241 + kUser2x.Comment.at, 80},
    .FirstCallDate = {241 + kUser2x.FirstDate.at, 8}, .BirthDate = {241 + kUser2x.BirthDate.at, 8},
    .ExtraDate = {241 + kUser2x.SubDate.at, 8}, .SysopNext = {1972, 1}};

constexpr const ExitTable& ExitTableOf(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? kExit2x : kExit1x;
}

class ExitInfo : public LayoutRecord<ExitTable, ExitTableOf> {
 public:
  using LayoutRecord::LayoutRecord;

  VEK_NUMBER_FIELD(BaudRate, uint16_t)
  VEK_NUMBER_FIELD(TotalCalls, int32_t)
  VEK_TEXT_FIELD(LastCaller)
  VEK_TEXT_FIELD(NextEventTime)
  VEK_NUMBER_FIELD(NextEventErrorlevel, uint8_t)
  VEK_NUMBER_FIELD(TimeLimit, int16_t)
  // The caller's record in USERS.BBS as the board counts it, from 0. Not
  // every board that writes the file fills it in: a name check goes with it.
  VEK_NUMBER_FIELD(CallerRecord, int16_t)
  VEK_NUMBER_FIELD(ExtraCount1, uint16_t)
  VEK_NUMBER_FIELD(ExtraCount2, uint16_t)
  VEK_TEXT_FIELD(CreationTime)
  VEK_BOOL_FIELD(WantChat)
  VEK_TEXT_FIELD(Handle)
  VEK_TEXT_FIELD(ExtraText)
  VEK_TEXT_FIELD(FirstCallDate)
  VEK_TEXT_FIELD(BirthDate)
  VEK_TEXT_FIELD(ExtraDate)
  VEK_BOOL_FIELD(SysopNext)

  // Where the record was read, and so where it goes back to.
  Text FileName{"EXITINFO.BBS"};

  UserRef User() { return UserRef(bytes.data() + T().User, layout_); }
  ConstUserRef User() const { return ConstUserRef(bytes.data() + T().User, layout_); }
};

// The caller's speed as a person reads it, from EXITINFO.BBS's 16-bit baud
// field: RemoteAccess 2.x and EleBBS keep 115200 there as 11520, which no
// modem ever ran at. The field itself stays as the board wrote it.
constexpr uint32_t CallerBaud(uint16_t stored) { return stored == 11520 ? 115200u : stored; }

// --- USERON.BBS --------------------------------------------------------------

struct UseronTable {
  std::size_t Size;
  FieldAt Name;
};
inline constexpr UseronTable kUseron1x = {67, {0, 35}};
inline constexpr UseronTable kUseron2x = {214, {0, 35}};
constexpr const UseronTable& UseronTableOf(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? kUseron2x : kUseron1x;
}

class UseronRecord : public LayoutRecord<UseronTable, UseronTableOf> {
 public:
  using LayoutRecord::LayoutRecord;

  VEK_TEXT_FIELD(Name)
};

// --- MESSAGES.RA -------------------------------------------------------------

// One 128-byte record of a 1.x MESSAGES.RA; record n (from 1) is board n of
// the Hudson base's 200. Only the name at its start is used here.
struct BoardRecordTable {
  std::size_t Size;
  FieldAt Name;
};
inline constexpr BoardRecordTable kBoardRecord1x = {.Size = 128, .Name = {0, 40}};

struct BoardRecord {
  VEK_FIXED_RECORD(kBoardRecord1x)
  static constexpr int kBoards = 200;

  VEK_TEXT_FIELD(Name)
};

// One 224-byte record of a 2.x MESSAGES.RA (RemoteAccess 2.x, EleBBS): any
// number of them, each naming its own board number from VersionID 0210h on.
struct MessageAreaTable {
  std::size_t Size;
  FieldAt AreaNum, Name, Attribute, JamBase;
};
inline constexpr MessageAreaTable kMessageArea2x = {
    .Size = 224, .AreaNum = {0, 2}, .Name = {4, 40}, .Attribute = {47, 1}, .JamBase = {145, 60}};

// The area's kind in its Attribute: the letters of a JAM area go to its own
// base, those of every other area to the board's Hudson base.
inline constexpr uint8_t kAreaAttrJam = 0x80;

struct MessageAreaRecord {
  VEK_FIXED_RECORD(kMessageArea2x)

  VEK_NUMBER_FIELD(AreaNum, uint16_t)
  VEK_TEXT_FIELD(Name)
  VEK_NUMBER_FIELD(Attribute, uint8_t)
  bool IsJam() const { return (Attribute() & kAreaAttrJam) != 0; }
  // The JAM base's path and name without an extension.
  VEK_TEXT_FIELD(JamBase)
};

constexpr std::size_t MessageAreaRecordSize(BoardLayout layout) {
  return layout == BoardLayout::Ra2x ? MessageAreaRecord::kSize : BoardRecord::kSize;
}

}  // namespace vek
