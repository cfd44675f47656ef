// The board's records in both layouts, each accessor checked against raw
// bytes put at the offsets written here (not taken from the record code),
// and the loaders on 1.x, 2.x and mixed boards made in a temporary directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/board_files.h"
#include "kestrom/door_board.h"
#include "kestrom/door_state.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/program_exit.h"
#include "tests/board/board_dir_fixture.h"
#include "tests/support/board_error_end.h"
#include "tests/support/exit_code.h"
#include "tests/support/random_record.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

using testing_support::EndOnBoardError;
using testing_support::ExitCodeOf;
using testing_support::RandomRecord;
using testing_support::ReadFile;
using testing_support::SystemDirOrEnd;
using testing_support::WriteFile;

namespace fs = std::filesystem;
using L = BoardLayout;

// Writes the low `width` bytes of v, lowest byte first, the way the records store numbers. The
// value 0x12345 with width 2 goes in as 45 23 and its upper part is dropped. Width 0 writes
// nothing.
void PutNumber(uint8_t* p, std::size_t width, uint32_t v) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A field where the test says it is: offset and width (a number's bytes or a
// text's capacity) per layout; width 0 where the layout has no such field.
struct Where {
  // For a number the field is exactly `width` bytes from `at`. For a text, `at` is the length byte
  // and the characters follow it, so a capacity of 35 at offset 0 takes 36 bytes and the next
  // field starts at 36.
  std::size_t at, width;
};

// Values pass through int64_t so that signed and unsigned fields of up to 32 bits compare without
// changing value. The accessors are std::function objects, so a case can also reach a field
// through ExitInfo's User(), which the macro below can't spell.
template <class Record>
struct NumberCase {
  const char* name;
  Where one, two;  // 1.x, 2.x
  // One sign serves both layouts. Where the sign depends on the layout, the table has to be built
  // or changed for the layout under test, as FixSigns and the DownloadsK case of ExitInfo do.
  bool is_signed;
  std::function<int64_t(const Record&)> get;
  std::function<void(Record&, int64_t)> set;
};

template <class Record>
struct TextCase {
  const char* name;
  Where one, two;
  std::function<std::string(const Record&)> get;
  std::function<void(Record&, std::string_view)> set;
};

// Builds a case from one accessor name, pasting Set in front of it for the writer. The setter's
// argument is cast to the getter's return type, so the two must agree on it. The braces in
// int64_t{...} make a getter whose type would not fit a compile error.
#define VEK_NUM(R, Name, a1, w1, a2, w2, sgn)                                          \
  NumberCase<R> {                                                                      \
    #Name, {a1, w1}, {a2, w2}, sgn, [](const R& r) { return int64_t{r.Name()}; },      \
        [](R& r, int64_t v) { r.Set##Name(static_cast<decltype(r.Name())>(v)); }       \
  }
// The text counterpart of VEK_NUM. Here a1 and a2 are the offsets of the length bytes, and c1 and
// c2 count characters without that byte.
#define VEK_TXT(R, Name, a1, c1, a2, c2)                                                 \
  TextCase<R> {                                                                        \
    #Name, {a1, c1}, {a2, c2}, [](const R& r) { return r.Name().str(); },              \
        [](R& r, std::string_view v) { r.Set##Name(v); }                               \
  }

// The value a field of this width and sign holds for the raw bits.
int64_t Interpret(uint32_t raw, std::size_t width, bool is_signed) {
  // The cast keeps only the low bits. The raw 0x8A9BACBD becomes 0xBD in one byte, 189 unsigned or
  // -67 signed, and 0xACBD in two bytes, 44221 or -21315. A width other than 1 or 2 is taken as 4.
  if (width == 1) return is_signed ? int64_t{static_cast<int8_t>(raw)} : int64_t{static_cast<uint8_t>(raw)};
  if (width == 2) return is_signed ? int64_t{static_cast<int16_t>(raw)} : int64_t{static_cast<uint16_t>(raw)};
  return is_signed ? int64_t{static_cast<int32_t>(raw)} : int64_t{raw};
}

// Tests reading and writing apart from each other: the getter must see bytes placed without the
// setter, and the setter's result is read from the bytes without the getter. A pair that agrees
// with itself on a wrong offset therefore still fails.
template <class Record>
void CheckNumbers(BoardLayout layout, const std::vector<NumberCase<Record>>& cases) {
  for (const auto& c : cases) {
    const Where w = layout == L::Ra2x ? c.two : c.one;
    SCOPED_TRACE(std::string(c.name) + " in " + std::string(LayoutName(layout)));
    Record r = RandomRecord(Record(layout), 11);
    // High bits set in every byte of the field: the sign and the width show.
    const uint32_t raw = 0x8A9BACBD;
    PutNumber(r.bytes.data() + w.at, w.width, raw);
    EXPECT_EQ(c.get(r), Interpret(raw, w.width, c.is_signed));

    // Taken after the raw bytes went in and before the setter runs, so a difference outside the
    // field can only come from the setter.
    const Record before = r;
    // Each byte of the value differs, so a swapped order shows: a 4-byte field must hold 02 01 04
    // 03, a 2-byte field 02 01 and a 1-byte field just 02.
    const uint32_t value = 0x00000102 | (w.width == 4 ? 0x03040000u : 0u);
    c.set(r, value);
    for (std::size_t i = 0; i < r.bytes.size(); ++i) {
      if (i >= w.at && i < w.at + w.width) {
        EXPECT_EQ(r.bytes[i], static_cast<uint8_t>(value >> (8 * (i - w.at)))) << "byte " << i;
      } else {
        // ASSERT leaves CheckNumbers at the first stray byte instead of reporting hundreds of
        // them. The cases after it in the table are then not run, but the calling test carries on
        // with its next statement.
        ASSERT_EQ(r.bytes[i], before.bytes[i]) << "byte " << i << " outside the field";
      }
    }
  }
}

// Same plan as CheckNumbers, for texts with a length byte. The fixed "abc" needs a capacity of at
// least 3, so a case with width 0 must not be passed in.
template <class Record>
void CheckTexts(BoardLayout layout, const std::vector<TextCase<Record>>& cases) {
  for (const auto& c : cases) {
    const Where w = layout == L::Ra2x ? c.two : c.one;
    SCOPED_TRACE(std::string(c.name) + " in " + std::string(LayoutName(layout)));
    Record r = RandomRecord(Record(layout), 12);
    r.bytes[w.at] = 3;
    r.bytes[w.at + 1] = 'a';
    r.bytes[w.at + 2] = 'b';
    r.bytes[w.at + 3] = 'c';
    EXPECT_EQ(c.get(r), "abc");
    r.bytes[w.at] = 255;  // a damaged length byte reads no further than the room
    EXPECT_EQ(c.get(r).size(), w.width);

    const Record before = r;
    // 300 characters are more than a one-byte length can count, so a setter that stored the length
    // unclipped would leave 300 - 256 = 44 in the byte.
    c.set(r, std::string(300, 'x'));
    EXPECT_EQ(r.bytes[w.at], w.width) << "cut to the capacity";
    // The upper bound is inclusive, unlike the one for numbers, because the field is the length
    // byte plus `width` characters. Capacity 5 at offset 104 covers bytes 104 to 109, and 110 is
    // already the next field.
    for (std::size_t i = 0; i < r.bytes.size(); ++i)
      if (i < w.at || i > w.at + w.width) {
        ASSERT_EQ(r.bytes[i], before.bytes[i]) << "byte " << i << " outside the field";
      }
  }
}

// The sign column holds for 1.x as it stands. For 2.x the table must first go through FixSigns,
// since the fields that grow from 2 to 4 bytes, such as Credit, become signed there.
const std::vector<NumberCase<UserRecord>> kUserNumbers = {
    VEK_NUM(UserRecord, Attribute, 119, 1, 434, 1, false),
    VEK_NUM(UserRecord, Attribute2, 151, 1, 435, 1, false),
    VEK_NUM(UserRecord, Credit, 124, 2, 440, 4, false),
    VEK_NUM(UserRecord, MsgsPosted, 128, 2, 448, 2, false),
    VEK_NUM(UserRecord, HighRead, 130, 2, 452, 4, false),
    VEK_NUM(UserRecord, Security, 132, 2, 450, 2, false),
    VEK_NUM(UserRecord, TimesCalled, 134, 2, 456, 4, false),
    VEK_NUM(UserRecord, Uploads, 136, 2, 460, 4, false),
    VEK_NUM(UserRecord, Downloads, 138, 2, 464, 4, false),
    VEK_NUM(UserRecord, UploadsK, 140, 2, 468, 4, false),
    VEK_NUM(UserRecord, DownloadsK, 142, 2, 472, 4, false),
    VEK_NUM(UserRecord, Elapsed, 146, 2, 480, 2, true),
    VEK_NUM(UserRecord, ScreenLength, 148, 2, 482, 2, false),
    VEK_NUM(UserRecord, Group, 152, 1, 485, 2, false),
};

// The phone numbers grow from 12 to 15 characters in 2.x. Neighbours can be used to check an
// entry: DataPhone at 78 takes 1 + 12 bytes and ends where VoicePhone starts, at 91; in 2.x it is
// 387 + 16 = 403.
const std::vector<TextCase<UserRecord>> kUserTexts = {
    VEK_TXT(UserRecord, Name, 0, 35, 0, 35),          VEK_TXT(UserRecord, Location, 36, 25, 36, 25),
    VEK_TXT(UserRecord, DataPhone, 78, 12, 387, 15),  VEK_TXT(UserRecord, VoicePhone, 91, 12, 403, 15),
    VEK_TXT(UserRecord, LastTime, 104, 5, 419, 5),    VEK_TXT(UserRecord, LastDate, 110, 8, 425, 8),
};

// The 32-bit counters of 2.x are signed (LongInt); the 16-bit ones of 1.x
// are not. Interpret() says which for each width; these say it for a table.
void FixSigns(std::vector<NumberCase<UserRecord>>& cases, BoardLayout layout) {
  // No user field of 1.x in the table is 4 bytes wide, so for that layout the loop changes
  // nothing. It edits the caller's vector in place, which is why the test passes a copy of the
  // constant table.
  for (auto& c : cases) {
    const Where w = layout == L::Ra2x ? c.two : c.one;
    if (w.width == 4) c.is_signed = true;
  }
}

// Each TEST_P of this suite runs once per layout, and GetParam() picks the column of the tables
// and the expected sizes.
class BothLayouts : public ::testing::TestWithParam<BoardLayout> {};

TEST_P(BothLayouts, UserRecordFieldsSitAtTheirOffsets) {
  auto numbers = kUserNumbers;
  FixSigns(numbers, GetParam());
  CheckNumbers(GetParam(), numbers);
  CheckTexts(GetParam(), kUserTexts);
  // Flag sets A to D, one byte each.
  const std::size_t flags = GetParam() == L::Ra2x ? 436 : 120;
  UserRecord r = RandomRecord(UserRecord(GetParam()), 3);
  // Copied before either flag byte is touched, so the loop below has to leave out both: index 2,
  // written by the setter, and index 3, written by hand. In 2.x these are bytes 438 and 439, right
  // before Credit at 440.
  const UserRecord before = r;
  r.SetFlags(2, 0x81);
  EXPECT_EQ(r.bytes[flags + 2], 0x81);
  EXPECT_EQ(r.Flags(2), 0x81);
  r.bytes[flags + 3] = 0x42;
  EXPECT_EQ(r.Flags(3), 0x42);
  for (std::size_t i = 0; i < r.bytes.size(); ++i)
    if (i != flags + 2 && i != flags + 3) {
      ASSERT_EQ(r.bytes[i], before.bytes[i]) << i;
    }
  // The exact length matters because the loaders and the USERS.BBS check tell the layouts apart
  // partly by file size.
  EXPECT_EQ(r.bytes.size(), GetParam() == L::Ra2x ? 1016u : 158u);
  EXPECT_EQ(UserRecordSize(GetParam()), r.bytes.size());
}

// ExitInfo's own fields and its user record, 241 bytes in, in both layouts.
TEST_P(BothLayouts, ExitInfoFieldsSitAtTheirOffsets) {
  // The longer user record pushes what follows it back by 1016 - 158 = 858 bytes, as with
  // TimeLimit from 435 to 1293. That shift does not hold to the end (CallerRecord goes from 445 to
  // 1299, only 854), so both offsets are written out. The User cases prove that a change made
  // through User() lands in the ExitInfo's own bytes.
  std::vector<NumberCase<ExitInfo>> numbers = {
      VEK_NUM(ExitInfo, BaudRate, 0, 2, 0, 2, false),
      VEK_NUM(ExitInfo, TotalCalls, 2, 4, 2, 4, true),
      VEK_NUM(ExitInfo, NextEventErrorlevel, 406, 1, 1264, 1, false),
      VEK_NUM(ExitInfo, TimeLimit, 435, 2, 1293, 2, true),
      VEK_NUM(ExitInfo, CallerRecord, 445, 2, 1299, 2, true),
      VEK_NUM(ExitInfo, ExtraCount1, 449, 2, 1303, 2, false),
      VEK_NUM(ExitInfo, ExtraCount2, 451, 2, 1305, 2, false),
      {"User.Security", {241 + 132, 2}, {241 + 450, 2}, false,
       [](const ExitInfo& e) { return int64_t{e.User().Security()}; },
       [](ExitInfo& e, int64_t v) { e.User().SetSecurity(static_cast<uint16_t>(v)); }},
      {"User.Elapsed", {241 + 146, 2}, {241 + 480, 2}, true,
       [](const ExitInfo& e) { return int64_t{e.User().Elapsed()}; },
       [](ExitInfo& e, int64_t v) { e.User().SetElapsed(static_cast<int16_t>(v)); }},
      {"User.Attribute", {241 + 119, 1}, {241 + 434, 1}, false,
       [](const ExitInfo& e) { return int64_t{e.User().Attribute()}; },
       [](ExitInfo& e, int64_t v) { e.User().SetAttribute(static_cast<uint8_t>(v)); }},
      {"User.Attribute2", {241 + 151, 1}, {241 + 435, 1}, false,
       [](const ExitInfo& e) { return int64_t{e.User().Attribute2()}; },
       [](ExitInfo& e, int64_t v) { e.User().SetAttribute2(static_cast<uint8_t>(v)); }},
      {"User.DownloadsK", {241 + 142, 2}, {241 + 472, 4}, GetParam() == L::Ra2x,
       [](const ExitInfo& e) { return int64_t{e.User().DownloadsK()}; },
       [](ExitInfo& e, int64_t v) { e.User().SetDownloadsK(static_cast<int32_t>(v)); }},
  };
  CheckNumbers(GetParam(), numbers);

  // Handle, ExtraText and the three dates are separate fields near the end of a 1.x ExitInfo, but
  // lie inside the user record in 2.x, hence the 241 + offsets. The same ExitInfo accessor has to
  // find both places.
  std::vector<TextCase<ExitInfo>> texts = {
      VEK_TXT(ExitInfo, LastCaller, 6, 234, 6, 35),
      VEK_TXT(ExitInfo, NextEventTime, 400, 5, 1258, 5),
      VEK_TXT(ExitInfo, CreationTime, 453, 5, 1307, 5),
      VEK_TXT(ExitInfo, Handle, 929, 35, 241 + 266, 35),
      VEK_TXT(ExitInfo, ExtraText, 965, 80, 241 + 302, 80),
      VEK_TXT(ExitInfo, FirstCallDate, 1046, 8, 241 + 887, 8),
      VEK_TXT(ExitInfo, BirthDate, 1080, 8, 241 + 896, 8),
      VEK_TXT(ExitInfo, ExtraDate, 1089, 8, 241 + 905, 8),
      {"User.Name", {241, 35}, {241, 35}, [](const ExitInfo& e) { return e.User().Name().str(); },
       [](ExitInfo& e, std::string_view v) { e.User().SetName(v); }},
      {"User.VoicePhone", {241 + 91, 12}, {241 + 403, 15},
       [](const ExitInfo& e) { return e.User().VoicePhone().str(); },
       [](ExitInfo& e, std::string_view v) { e.User().SetVoicePhone(v); }},
  };
  CheckTexts(GetParam(), texts);

  // These are one-byte booleans, so they don't fit the number table: 0 reads as false and any
  // other value, here 7, as true. Writing false must store a plain 0 over that 7.
  for (auto [name, at1, at2] : {std::tuple{"WantChat", 475, 1317}, std::tuple{"SysopNext", 1183, 1972}}) {
    SCOPED_TRACE(name);
    const std::size_t at = static_cast<std::size_t>(GetParam() == L::Ra2x ? at2 : at1);
    ExitInfo e = RandomRecord(ExitInfo(GetParam()), 4);
    const bool want = std::string(name) == "WantChat";
    e.bytes[at] = 0;
    EXPECT_FALSE(want ? e.WantChat() : e.SysopNext());
    e.bytes[at] = 7;
    EXPECT_TRUE(want ? e.WantChat() : e.SysopNext());
    if (want) e.SetWantChat(false); else e.SetSysopNext(false);
    EXPECT_EQ(e.bytes[at], 0);
  }
  EXPECT_EQ(ExitInfo(GetParam()).bytes.size(), GetParam() == L::Ra2x ? 2363u : 1493u);
}

TEST_P(BothLayouts, SystemConfigFieldsSitAtTheirOffsets) {
  std::vector<NumberCase<SystemConfig>> numbers = {
      VEK_NUM(SystemConfig, VersionID, 0, 2, 0, 2, false),
      VEK_NUM(SystemConfig, Monochrome, 1473, 1, 1473, 1, false),
      VEK_NUM(SystemConfig, DirectVideo, 1475, 1, 1475, 1, false),
      VEK_NUM(SystemConfig, SnowCheck, 1476, 1, 1476, 1, false),
      VEK_NUM(SystemConfig, InactivitySeconds, 1479, 2, 1479, 2, false),
      VEK_NUM(SystemConfig, StatusForeground, 1524, 1, 1524, 1, false),
      VEK_NUM(SystemConfig, StatusBackground, 1525, 1, 1525, 1, false),
      VEK_NUM(SystemConfig, WindowForeground, 1528, 1, 1528, 1, false),
      VEK_NUM(SystemConfig, WindowBackground, 1529, 1, 1529, 1, false),
      VEK_NUM(SystemConfig, MultiLine, 1538, 1, 1538, 1, false),
  };
  CheckNumbers(GetParam(), numbers);
  // The texts start at the same place in both layouts but may hold less in 2.x. SystemName there
  // ends at 1258 + 30 = 1288, and CheckTexts also proves that a long name leaves 1289 and up
  // alone, bytes that belong to the name in 1.x.
  std::vector<TextCase<SystemConfig>> texts = {
      VEK_TXT(SystemConfig, TextFileDir, 812, 60, 812, 60),
      VEK_TXT(SystemConfig, MessageBaseDir, 995, 60, 995, 60),
      VEK_TXT(SystemConfig, SystemName, 1258, 115, 1258, 30),
      VEK_TXT(SystemConfig, SysopName, 1374, 98, 1374, 35),
  };
  // Only 1.x has this field in the record. With the zero width of the 2.x column CheckTexts would
  // write its "abc" at offset 0 and fail, so 2.x gets a test of its own below.
  if (GetParam() == L::Ra1x) texts.push_back(VEK_TXT(SystemConfig, MorePrompt, 2588, 40, 0, 0));
  CheckTexts(GetParam(), texts);
  EXPECT_EQ(SystemConfig(GetParam()).bytes.size(), GetParam() == L::Ra2x ? 6331u : 3186u);
}

TEST_P(BothLayouts, UseronRecordNameAndLength) {
  CheckTexts(GetParam(), std::vector<TextCase<UseronRecord>>{VEK_TXT(UseronRecord, Name, 0, 35, 0, 35)});
  EXPECT_EQ(UseronRecord(GetParam()).bytes.size(), GetParam() == L::Ra2x ? 214u : 67u);
}

// The lambda names the runs, so a failure reads .../Ra2x instead of .../1. The names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, BothLayouts, ::testing::Values(L::Ra1x, L::Ra2x),
                         [](const auto& info) { return info.param == L::Ra2x ? "Ra2x" : "Ra1x"; });

// 2.x holds seven start times and then seven end times, each a length byte and five characters.
// Day 3 starts at 595 + 18 = 613 and ends at 637 + 18 = 655. 1.x has a single pair at 595 and 601,
// which must answer for whichever weekday is asked.
TEST(BoardLayouts, PagingHoursPerWeekdayIn2xAndOnePairIn1x) {
  SystemConfig two = RandomRecord(SystemConfig(L::Ra2x), 5);
  for (int d = 0; d < 7; ++d) {
    const std::size_t start = 595 + 6 * static_cast<std::size_t>(d), end = 637 + 6 * static_cast<std::size_t>(d);
    two.bytes[start] = 5;
    std::memcpy(&two.bytes[start + 1], ("0" + std::to_string(d) + ":00").c_str(), 5);
    two.bytes[end] = 5;
    std::memcpy(&two.bytes[end + 1], ("2" + std::to_string(d) + ":30").c_str(), 5);
  }
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(two.PagingStart(d), "0" + std::to_string(d) + ":00") << d;
    EXPECT_EQ(two.PagingEnd(d), "2" + std::to_string(d) + ":30") << d;
  }
  SystemConfig one = RandomRecord(SystemConfig(L::Ra1x), 6);
  one.bytes[595] = 5;
  std::memcpy(&one.bytes[596], "08:00", 5);
  one.bytes[601] = 5;
  std::memcpy(&one.bytes[602], "22:00", 5);
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(one.PagingStart(d), "08:00");
    EXPECT_EQ(one.PagingEnd(d), "22:00");
  }
  // Setting the hours of every day writes all seven pairs of 2.x.
  two.SetPagingStart("10:00");
  // The start times put in above all begin with '0', so a '1' shows that this day's entry was
  // rewritten.
  for (int d = 0; d < 7; ++d) EXPECT_EQ(two.bytes[595 + 6 * static_cast<std::size_t>(d) + 1], '1') << d;
}

TEST(BoardLayouts, A2xBoardHasTheBuiltInPagePrompt) {
  SystemConfig two = RandomRecord(SystemConfig(L::Ra2x), 8);
  const SystemConfig before = two;
  EXPECT_EQ(two.MorePrompt(), kBuiltInMorePrompt);
  // Setting the prompt must do nothing on 2.x. Stored as in 1.x, it would overwrite up to 41 bytes
  // from 2588.
  two.SetMorePrompt("Other");
  EXPECT_TRUE(two.bytes == before.bytes) << "2.x keeps its language header at 2588";
  EXPECT_EQ(two.MorePrompt(), kBuiltInMorePrompt);
}

TEST(BoardLayouts, CountersOf2xAreSigned32BitAndOf1xUnsigned16Bit) {
  struct Case {
    BoardLayout layout;
    std::size_t at, width;
    uint32_t raw;
    int32_t uploads_k;
  } cases[] = {
      {L::Ra1x, 140, 2, 0xFFFF, 65535},
      {L::Ra2x, 468, 4, 0xFFFFFFFF, -1},
      {L::Ra2x, 468, 4, 0x00012345, 0x12345},
      {L::Ra2x, 468, 4, 0x80000000, INT32_MIN},
  };
  for (const Case& c : cases) {
    UserRecord u(c.layout);
    PutNumber(u.bytes.data() + c.at, c.width, c.raw);
    EXPECT_EQ(u.UploadsK(), c.uploads_k) << LayoutName(c.layout) << " " << c.raw;
  }
  // A record made without a layout is a 1.x one. Of 0x12345 the low 16 bits stay at 140 and 141;
  // byte 142 begins DownloadsK and would take the 1 if the setter wrote more than two bytes.
  UserRecord one;
  one.SetUploadsK(0x12345);
  EXPECT_EQ(one.UploadsK(), 0x2345) << "a 1.x counter keeps its 16 bits";
  EXPECT_EQ(one.bytes[142], 0) << "and leaves the next field alone";
}

// --- The loaders ---------------------------------------------------------------

// The board of BoardDirTest, with no ELEBBS set and the door's copy of
// CONFIG.RA empty.
class LayoutBoardTest : public BoardDirTest {
 protected:
  LayoutBoardTest() : BoardDirTest("vek_layout") {}
  // The door's config and system directory are shared by the whole process, so what an earlier
  // test loaded has to be cleared before the fixture builds its board. ELEBBS goes too, since the
  // system directory can be found through it.
  void SetUp() override {
    unsetenv("ELEBBS");
    DoorConfig() = SystemConfig{};
    DoorSystemDir() = Text();
    BoardDirTest::SetUp();
  }
  // Some tests set ELEBBS to a directory of their own board, so it is removed here even when a
  // test stops halfway at an ASSERT.
  void TearDown() override {
    BoardDirTest::TearDown();
    unsetenv("ELEBBS");
  }
  // The length is passed explicitly because records contain zero bytes, at which a C string would
  // end.
  template <class Record>
  static std::string Bytes(const Record& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  // The setters must come after RandomRecord. The VersionID decides the layout on loading, and the
  // paging hours decide quiet mode, so neither can be left to filler bytes. Setting the hours
  // without a day covers all seven weekdays on 2.x.
  static SystemConfig Config(BoardLayout layout) {
    SystemConfig c = RandomRecord(SystemConfig(layout), 21);
    c.SetVersionID(layout == L::Ra2x ? 0x0250 : 0x0111);
    c.SetPagingStart("00:00");
    c.SetPagingEnd("23:59");
    c.SetSystemName("Layout Board");
    return c;
  }
  void WriteConfig(BoardLayout layout) { WriteFile(root_ / "sys" / "CONFIG.RA", Bytes(Config(layout))); }
  // Loads CONFIG.RA into the door library's records, as the door does.
  void LoadDoorConfig() { LoadDoorSystemConfig(DoorConfig(), DoorSystemDir()); }
};

TEST_F(LayoutBoardTest, ConfigLayoutComesFromTheVersionID) {
  struct Case {
    uint16_t version;
    std::size_t size;
    BoardLayout layout;
  } cases[] = {{0x0111, 3186, L::Ra1x}, {0x01FF, 3186, L::Ra1x}, {0x0200, 6331, L::Ra2x}, {0x0250, 6331, L::Ra2x}};
  for (const Case& c : cases) {
    SystemConfig written = RandomRecord(SystemConfig(c.layout), c.version);
    written.SetVersionID(c.version);
    WriteFile(root_ / "sys" / "CONFIG.RA", Bytes(written) + "tail");
    SystemConfig got;
    Text dir;
    EndOnBoardError(LoadSystemConfig(got, dir));
    EXPECT_EQ(got.Layout(), c.layout) << c.version;
    EXPECT_EQ(got.bytes.size(), c.size);
    EXPECT_TRUE(got.bytes == written.bytes) << "every byte as read";
  }
  // A 2.x version with only the 1.x length is a record that cannot be read.
  SystemConfig cut(L::Ra1x);
  cut.SetVersionID(0x0250);
  WriteFile(root_ / "sys" / "CONFIG.RA", Bytes(cut));
  SystemConfig got;
  Text dir;
  // EndOnBoardError ends the program when the loader returns an error, and ExitCodeOf catches that
  // end and gives its code, so the test can go on and read the lines that were printed.
  EXPECT_EQ(ExitCodeOf([&] { EndOnBoardError(LoadSystemConfig(got, dir)); }), 1);
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Cannot read " + (root_ / "sys").string() + "/CONFIG.RA");
  EXPECT_EQ(lines().back(), "\xFE ERROR: " + (root_ / "sys").string() +
                                "/CONFIG.RA is 3186 bytes, not the 6331 of the RemoteAccess 2.x layout that its "
                                "version 0250h names")
      << "the line says why: the size and the layout the VersionID names";
}

TEST_F(LayoutBoardTest, QuietHoursOfTodaysWeekdayOn2x) {
  SystemConfig c = Config(L::Ra2x);
  c.SetPagingStart("00:00");
  c.SetPagingEnd("23:59");
  // Two days are changed at opposite ends: Sunday is open from 10:00 to 23:59 and Monday from
  // 00:00 to 06:00. Nine o'clock is then quiet on both, for different reasons, and not quiet on
  // Tuesday, which keeps its full day.
  c.SetPagingStart(0, "10:00");  // Sunday from ten
  c.SetPagingEnd(1, "06:00");    // Monday until six
  WriteFile(root_ / "sys" / "CONFIG.RA", Bytes(c));
  struct Case {
    uint16_t weekday, hour;
    bool quiet;
  } cases[] = {{0, 9, true}, {0, 11, false}, {1, 9, true}, {1, 5, false}, {2, 9, false}, {6, 23, false}};
  for (const Case& k : cases) {
    // The calendar date stays the same and only the weekday value changes, so a different result
    // can only come from the weekday and the hour.
    platform::FakeClock clock({2026, 12, 20, k.weekday}, {k.hour, 0, 0, 0});
    platform::ScopedClock use(clock);
    // Cleared for each case, so that a QuietMode left on by the case before can't pass for this
    // one's result.
    SharedTerminalFlags() = TerminalFlags{};
    LoadDoorConfig();
    EXPECT_EQ(SharedTerminalFlags().QuietMode, k.quiet) << "day " << k.weekday << " at " << k.hour;
  }
}

TEST_F(LayoutBoardTest, A2xExitInfoRoundTripsAndOnlyTheCallsBytesChange) {
  WriteConfig(L::Ra2x);
  const ExitInfo written = RandomRecord(ExitInfo(L::Ra2x), 31);
  const std::string tail = "bytes after the record";
  WriteFile(root_ / "node" / "EXITINFO.BBS", Bytes(written) + tail);
  platform::FakeClock clock({}, {13, 7, 0, 0});
  platform::ScopedClock use(clock);
  LoadDoorConfig();
  ExitInfo got;
  LoadExitInfo(got);
  ASSERT_EQ(got.Layout(), L::Ra2x);
  EXPECT_TRUE(got.bytes == written.bytes);
  EXPECT_EQ(Door().MinutesLeft, written.TimeLimit());
  EXPECT_EQ(Door().AnsiMode, (written.bytes[241 + 434] & 8) != 0);
  EXPECT_EQ(Door().AvatarMode, (written.bytes[241 + 435] & 2) != 0);

  // Written back untouched but for the write-back's own fields.
  Door().KeepExitTimes = true;
  SaveExitInfo(got);
  std::string back = ReadFile(root_ / "node" / "EXITINFO.BBS");
  ASSERT_EQ(back.size(), 2363 + tail.size());
  EXPECT_EQ(back.substr(2363), tail);
  for (std::size_t i = 0; i < 2363; ++i)
    if (i < 1307 || i > 1312) {
      ASSERT_EQ(static_cast<uint8_t>(back[i]), written.bytes[i]) << "byte " << i;
    }
  // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
  // the 13 of the hour would become part of \x05.
  EXPECT_EQ(back.substr(1307, 6), std::string("\x05" "13:07", 6));

  // Without KeepExitTimes the door's counters go into the record on saving: 12 minutes left become
  // 0C 00 in TimeLimit, and -2 minutes used become FE FF in Elapsed. Security comes from the
  // record itself, which the test changed.
  Door().KeepExitTimes = false;
  Door().MinutesLeft = 12;
  Door().MinutesUsed = -2;
  got.User().SetSecurity(20);
  SaveExitInfo(got);
  back = ReadFile(root_ / "node" / "EXITINFO.BBS");
  EXPECT_EQ(back.substr(1293, 2), std::string("\x0c\x00", 2)) << "TimeLimit";
  EXPECT_EQ(back.substr(241 + 480, 2), std::string("\xfe\xff", 2)) << "Elapsed";
  EXPECT_EQ(back.substr(241 + 450, 2), std::string("\x14\x00", 2)) << "Security";
}

// What the sysop is told to do about a file of the other layout.
const std::string kLayoutNextStep =
    "set RA to the system directory of the board this file belongs to: a board's CONFIG.RA, USERS.BBS, MESSAGES.RA "
    "and EXITINFO.BBS are of one layout";

TEST_F(LayoutBoardTest, ExitInfoOfTheOtherLayoutIsRefusedAndLeftAlone) {
  struct Case {
    BoardLayout board;
    std::size_t size;
    // A file is refused when it is shorter than the board's record, or exactly as long as the
    // other layout's. So 2363 bytes fail on a 1.x board although 1493 would be enough, while 1500
    // bytes there and 2400 on a 2.x board are read, the rest being extra.
    std::string line;  // empty: read as the board's layout
  } cases[] = {
      {L::Ra2x, 1493,
       " ERROR: EXITINFO.BBS is 1493 bytes, not the 2363 of the RemoteAccess 2.x layout that CONFIG.RA "
       "(version 0250h) names"},
      {L::Ra2x, 2000,
       " ERROR: EXITINFO.BBS is 2000 bytes, not the 2363 of the RemoteAccess 2.x layout that CONFIG.RA "
       "(version 0250h) names"},
      {L::Ra1x, 2363,
       " ERROR: EXITINFO.BBS is 2363 bytes, not the 1493 of the RemoteAccess 1.x layout that CONFIG.RA "
       "(version 0111h) names"},
      {L::Ra1x, 1500, ""},
      {L::Ra2x, 2400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.board)) + " board, " + std::to_string(c.size) + " bytes");
    WriteConfig(c.board);
    LoadDoorConfig();
    std::string bytes(c.size, '\x5a');
    WriteFile(root_ / "node" / "EXITINFO.BBS", bytes);
    Door().ErrorExitCode = 0;
    ExitInfo got;
    if (c.line.empty()) {
      LoadExitInfo(got);
      EXPECT_EQ(got.Layout(), c.board);
      continue;
    }
    EXPECT_EQ(ExitCodeOf([&] { LoadExitInfo(got); }), 1);
    ASSERT_GE(lines().size(), 2u);
    EXPECT_EQ(lines()[lines().size() - 2], "\xFE" + c.line);
    EXPECT_EQ(lines().back(), kLayoutNextStep) << "what to do, after the error";
    EXPECT_EQ(ReadFile(root_ / "node" / "EXITINFO.BBS"), bytes);
  }
}

TEST_F(LayoutBoardTest, UsersFileOfTheOtherLayoutIsRefused) {
  struct Case {
    BoardLayout board;
    uint64_t size;
    bool refused;
  } cases[] = {
      {L::Ra2x, 158 * 3, true},    {L::Ra2x, 1016 * 3, false}, {L::Ra2x, 1016 * 3 + 5, false},
      {L::Ra1x, 1016 * 2, true},   {L::Ra1x, 158 * 7, false},  {L::Ra1x, 0, false},
      {L::Ra2x, 80264, false},  // whole records of both: the board's own layout
  };
  for (const Case& c : cases) {
    SystemConfig cfg = Config(c.board);
    // Emptied for each case because the checks below count the lines: none for an accepted size,
    // exactly two for a refused one.
    lines().clear();
    if (!c.refused) {
      EndOnBoardError(CheckUsersFileSize("USERS.BBS", c.size, cfg));
      EXPECT_TRUE(lines().empty()) << c.size;
      continue;
    }
    EXPECT_EQ(ExitCodeOf([&] { EndOnBoardError(CheckUsersFileSize("USERS.BBS", c.size, cfg)); }), 1);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1], kLayoutNextStep) << "what to do, after the error";
    const std::string own = c.board == L::Ra2x ? "1016" : "158";
    const std::string other = c.board == L::Ra2x ? "158" : "1016";
    EXPECT_EQ(lines()[0], "\xFE ERROR: USERS.BBS is " + std::to_string(c.size) + " bytes, whole " + other +
                              "-byte records of the " + (c.board == L::Ra2x ? "1.x" : "2.x") +
                              " layout, not the " + own + "-byte records of the RemoteAccess " +
                              std::string(LayoutName(c.board)) + " layout that CONFIG.RA (version " +
                              (c.board == L::Ra2x ? "0250h" : "0111h") + ") names");
  }
}

TEST_F(LayoutBoardTest, EleBbsNodeExitInfoInTheSystemDirectoryGoesBackThere) {
  unsetenv("RA");
  setenv("ELEBBS", (root_ / "sys").c_str(), 1);
  WriteConfig(L::Ra2x);
  ExitInfo e(L::Ra2x);
  e.User().SetSecurity(10);
  e.SetTimeLimit(30);
  // The lower-case name has to be found, and the save must go back to this same file instead of
  // making an upper-case one in the node's directory.
  WriteFile(root_ / "sys" / "exitinfo.bbs", Bytes(e));
  LoadDoorConfig();
  EXPECT_EQ(DoorSystemDir(), (root_ / "sys").string() + "/");
  ExitInfo got;
  LoadExitInfo(got);
  EXPECT_EQ(Door().MinutesLeft, 30);
  got.User().SetSecurity(20);
  SaveExitInfo(got);
  EXPECT_FALSE(fs::exists(root_ / "node" / "EXITINFO.BBS")) << "not made where it was not";
  ExitInfo back(L::Ra2x);
  const std::string raw = ReadFile(root_ / "sys" / "exitinfo.bbs");
  // This has to be an ASSERT: the copy below writes raw.size() bytes into a record of 2363, so a
  // longer file would run past its end.
  ASSERT_EQ(raw.size(), 2363u);
  std::copy(raw.begin(), raw.end(), back.bytes.begin());
  EXPECT_EQ(back.User().Security(), 20);

  // The current directory still comes first.
  ExitInfo here(L::Ra2x);
  here.SetTimeLimit(5);
  WriteFile(root_ / "node" / "EXITINFO.BBS", Bytes(here));
  // Loading into the same record again must also replace its FileName, which otherwise would still
  // lead to the system directory's file.
  LoadExitInfo(got);
  EXPECT_EQ(Door().MinutesLeft, 5);
  EXPECT_EQ(got.FileName, "EXITINFO.BBS");

  unsetenv("ELEBBS");
  EXPECT_EQ(ExitCodeOf([] { SystemDirOrEnd(); }), 1);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: RA environment variable not found");
  EXPECT_EQ(lines().back(), "set RA to the board's system directory, where CONFIG.RA is");
}

// The system directory's EXITINFO.BBS is for a node that has none of its
// own. One that is there but held by another process is the could-not-open
// error, not a reason to take what may be another caller's record and write
// it back.
TEST_F(LayoutBoardTest, ANodesExitInfoHeldElsewhereIsNotSwappedForTheSystemDirectorysOne) {
  unsetenv("RA");
  setenv("ELEBBS", (root_ / "sys").c_str(), 1);
  WriteConfig(L::Ra2x);
  // Different names in the two records show which file was read, if one was.
  ExitInfo node(L::Ra2x), other(L::Ra2x);
  node.User().SetName("John Smith");
  other.User().SetName("Mary Jones");
  WriteFile(root_ / "node" / "EXITINFO.BBS", Bytes(node));
  WriteFile(root_ / "sys" / "exitinfo.bbs", Bytes(other));
  LoadDoorConfig();
  // The handle stays open with sharing denied until the test ends, so the loader finds the node's
  // file but can't open it.
  auto held = platform::DosFile::Open((root_ / "node" / "EXITINFO.BBS").string(),
                                      platform::open_mode::kRead | platform::open_mode::kDenyAll);
  ASSERT_TRUE(held);
  ExitInfo got;
  EXPECT_EQ(ExitCodeOf([&] { LoadExitInfo(got); }), 1);
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Could not open exitinfo.bbs");
  EXPECT_EQ(lines().back(),
            (root_ / "node" / "EXITINFO.BBS").string() + " is there, but held by another program")
      << "not sent to another directory: the file is here";
  EXPECT_NE(got.User().Name(), "Mary Jones");
  EXPECT_EQ(ReadFile(root_ / "sys" / "exitinfo.bbs"), Bytes(other));
  EXPECT_EQ(ReadFile(root_ / "node" / "EXITINFO.BBS"), Bytes(node));
}

TEST_F(LayoutBoardTest, LineNumberFrom2xUseronRecords) {
  // The line number is the position of the caller's record in USERON.BBS, counted from 1, and the
  // name is matched without regard to case: "Anne Black" finds "ANNE BLACK" in the second record,
  // so 2.
  SystemConfig cfg = Config(L::Ra2x);
  cfg.SetMultiLine(1);
  ExitInfo e(L::Ra2x);
  e.User().SetName("Anne Black");
  std::string useron;
  for (const char* name : {"x", "ANNE BLACK", "y"}) {
    UseronRecord r(L::Ra2x);
    r.SetName(name);
    useron += Bytes(r);
  }
  ASSERT_EQ(useron.size(), 3u * 214);
  WriteFile(root_ / "sys" / "USERON.BBS", useron);
  const std::string sys = (root_ / "sys").string() + "\\";
  EXPECT_EQ(FindLineNumber(cfg, sys, e), 2);
  // Two whole records and 67 bytes of a third. The caller's record is still complete here, yet the
  // expected answer is 1, so a file that doesn't divide into whole records is not used for the
  // line number.
  WriteFile(root_ / "sys" / "USERON.BBS", useron.substr(0, 214 * 2 + 67));
  EXPECT_EQ(FindLineNumber(cfg, sys, e), 1) << "a cut last record";
}

}  // namespace
}  // namespace vek
