// Posting into a JAM base built in a temporary directory, read back by the
// independent test reader: the new base, the letter's fields and text, the
// index CRC, an existing base that keeps its messages and numbering, the
// lock another program holds, and every point at which a post can be cut.
#include "msgbase/jam_base.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/dos/dos_file.h"
#include "tests/msgbase/jam_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::WithExtension;

// The files of one base share a path and differ only in these extensions: headers with the base's
// counters, texts, index records and last-read records. The tests walk this list to copy, rename
// or delete a base as a whole, so that no file of an earlier case stays behind to disagree with
// the new ones.
constexpr const char* kExts[] = {".jhr", ".jdt", ".jdx", ".jlr"};

// JamBase() is one object for the whole process, so the fixture closes it and puts its lock wait
// back after each test. SetUp only chooses a path and makes no base files. A test either lets
// OpenJamBase make them or builds them with the independent helpers, and reads the result back
// with the helpers' own reader, so a mistake shared by the base's writing and reading code would
// still show.
class JamBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-jam");
    base_ = dir_ / "ratio";
    // A post or an open that meets a held lock gives up after this wait, so the tests with a lock
    // that is never let go stay short.
    JamBase().LockWaitMs = 50;
  }
  void TearDown() override {
    CloseJamBase();
    JamBase().LockWaitMs = 10000;
    fs::remove_all(dir_);
  }

  // The contents are keyed by extension, so two states of the base compare with a single == and a
  // case can exchange one file's bytes before Restore.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* ext : kExts) files[ext] = FileBytes(WithExtension(base_, ext));
    return files;
  }
  // This makes deleted files again and undoes cuts, but it removes nothing. It is used while the
  // base is closed, since it writes the files behind the base's back.
  void Restore(const std::map<std::string, std::string>& files) const {
    for (const auto& [ext, bytes] : files) testing_support::WriteFileBytes(WithExtension(base_, ext.c_str()), bytes);
  }

  // The date is fixed, so the same letter gives the same bytes in each run and the date fields can
  // be compared with a constant.
  static JamLetter Letter(const std::string& to) {
    JamLetter l;
    l.From = "Sam Sysop";
    l.To = to;
    l.Subject = "Your ratio";
    l.Private = true;
    l.DateWritten = 1700000000;
    return l;
  }
  static MsgText TextOf(std::initializer_list<const char*> pieces) {
    MsgText t;
    for (const char* p : pieces) MsgTextAppend(t, p);
    return t;
  }

  fs::path dir_, base_;
};

TEST(JamCrc32, MatchesTheReadersCrcOfTheLowerCasedName) {
  // The first value is the complement of the standard check value: 0xCBF43926 with all bits turned
  // over is 0x340BC6D9. For an empty name no byte is taken in, so the starting value 0xFFFFFFFF
  // comes back.
  struct Case {
    const char* name;
    std::string text;
    uint32_t crc;
  } cases[] = {
      // The standard check value 0xCBF43926 without the final inversion.
      {"check string", "123456789", 0x340BC6D9},
      {"empty name", "", 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(JamCrc32(c.text), c.crc) << c.name;
  // Only the ASCII letters are folded. In CP437 the bytes 0x8E and 0x84 are the capital and small
  // form of one accented letter, and they still have to give different values.
  struct Pair {
    const char* why;
    std::string a, b;
    bool same;
  } pairs[] = {
      {"case does not matter", "JOHN SMITH", "john smith", true},
      {"mixed case", "John Smith", "jOHN sMITH", true},
      {"CP437 letters are not folded", "\x8E", "\x84", false},
      {"a blank counts", "johnsmith", "john smith", false},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(JamCrc32(p.a) == JamCrc32(p.b), p.same) << p.why;
    // Comparing a with b shows only that the two agree; the reader's own calculation shows that
    // the value itself is right.
    EXPECT_EQ(JamCrc32(p.a), testing_support::ReferenceCrc32(p.a)) << p.why;
  }
}

TEST(JamLocalSeconds, CountsLocalDateAndTimeFrom1970) {
  // The date is taken as it stands, with no time zone. 29 February 2024 is 19782 days after the
  // epoch, 1709164800 seconds, and 23:59:59 adds 86399. The year 2000 is there because it has a
  // leap day, unlike most century years.
  struct Case {
    const char* name;
    platform::CalendarDate date;
    platform::TimeOfDay time;
    uint32_t seconds;
  } cases[] = {
      {"the epoch", {1970, 1, 1}, {0, 0, 0}, 0},
      {"a leap day", {2024, 2, 29}, {23, 59, 59}, 1709251199},
      {"after a century's leap day", {2000, 3, 1}, {12, 34, 56}, 951914096},
      {"year end", {2026, 12, 31}, {8, 5, 3}, 1798704303},
  };
  for (const Case& c : cases) EXPECT_EQ(JamLocalSeconds(c.date, c.time), c.seconds) << c.name;
}

TEST(JamText, EndsEveryLineInCrAlone) {
  // An LF directly after a CR is dropped, and a lone LF becomes a CR. The pair may be split
  // between two pieces, so the conversion has to remember across pieces that the last character
  // was a CR.
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string text;
  } cases[] = {
      {"CR LF lines", {"a\r\n", "b\r\n"}, "a\rb\r"},
      {"lone LF", {"a\nb"}, "a\rb"},
      {"lone CR kept", {"a\rb"}, "a\rb"},
      {"CR and LF in two pieces", {"a\r", "\nb"}, "a\rb"},
      {"empty line", {"\r\n", "\r\n"}, "\r\r"},
      {"no text", {}, ""},
  };
  for (const Case& c : cases) {
    MsgText t;
    for (const std::string& p : c.pieces) MsgTextAppend(t, p);
    EXPECT_EQ(JamText(t), c.text) << c.name;
  }
}

TEST_F(JamBaseTest, MissingBaseIsCreatedInItsDirectory) {
  // The creation date comes from the clock, so the clock is held at a known moment; 22:51:11 on 23
  // December 2026 is the 1798066271 expected below.
  platform::FakeClock clock({2026, 12, 23}, {22, 51, 11});
  platform::ScopedClock use(clock);
  // The directory msgs does not exist yet, so the open has to make it as well as the files.
  base_ = dir_ / "msgs" / "area1";
  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  for (const char* ext : kExts) EXPECT_TRUE(fs::exists(WithExtension(base_, ext))) << ext;
  EXPECT_EQ(fs::file_size(WithExtension(base_, ".jhr")), 1024u);
  EXPECT_EQ(fs::file_size(WithExtension(base_, ".jdt")), 0u);
  EXPECT_EQ(fs::file_size(WithExtension(base_, ".jdx")), 0u);
  EXPECT_EQ(fs::file_size(WithExtension(base_, ".jlr")), 0u);
  testing_support::Base b = testing_support::ReadBase(base_);
  ASSERT_TRUE(b.ok) << b.problem;
  // The signature is four bytes with a zero at the end, so the length is given; without it the
  // string would stop after three.
  EXPECT_EQ(b.signature, std::string("JAM\0", 4));
  EXPECT_EQ(b.date_created, 1798066271u);
  EXPECT_EQ(b.active_msgs, 0u);
  // A base without a password holds the value an empty name gives, 0xFFFFFFFF, and not 0.
  EXPECT_EQ(b.password_crc, 0xFFFFFFFFu);
  EXPECT_EQ(b.base_msg_num, 1u);
  // Six 4-byte fields take the first 24 bytes, and the reserved room fills the header up to 1024.
  EXPECT_EQ(b.reserved, std::string(1000, '\0'));
  // Making a base where there was none does not count as a repair.
  EXPECT_FALSE(JamBase().Repaired);
}

TEST_F(JamBaseTest, LetterReadsBackWithItsFieldsTextAndIndexCrc) {
  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  // Read after the open, so that the comparison below counts the two posts alone, whatever value
  // the new base starts with.
  const uint32_t mods = testing_support::ReadBase(base_).mod_counter;
  MsgText text = TextOf({" Dear JOHN,\r\n", " Your ratio.\r\n", "\r\n", "--- VEK v2.51\r\n", "\r\n"});
  ASSERT_EQ(PostJamMessage(Letter("JOHN SMITH"), text).code, msg_error::kNone);
  JamLetter open_letter = Letter("Ann Other");
  open_letter.Private = false;
  ASSERT_EQ(PostJamMessage(open_letter, TextOf({"x\r\n"})).code, msg_error::kNone);

  testing_support::Base b = testing_support::ReadBase(base_);
  ASSERT_TRUE(b.ok) << b.problem;
  ASSERT_EQ(b.messages.size(), 2u);
  EXPECT_EQ(b.active_msgs, 2u);
  EXPECT_EQ(b.mod_counter, mods + 2);
  const testing_support::Message& m = b.messages[0];
  EXPECT_EQ(m.signature, std::string("JAM\0", 4));
  EXPECT_EQ(m.revision, 1);
  EXPECT_EQ(m.Field(testing_support::kSenderName), "Sam Sysop");
  EXPECT_EQ(m.Field(testing_support::kReceiverName), "JOHN SMITH");
  EXPECT_EQ(m.Field(testing_support::kSubject), "Your ratio");
  ASSERT_EQ(m.subfields.size(), 3u);  // the date is in the header, not a subfield
  for (const auto& f : m.subfields) EXPECT_EQ(f.hi_id, 0);
  // Each CR LF of the five pieces has become a single CR, and the empty lines are kept.
  EXPECT_EQ(m.text, " Dear JOHN,\r Your ratio.\r\r--- VEK v2.51\r\r");
  EXPECT_EQ(m.number, 1u);
  // Marked local in both senses: written here, and not for export, as a
  // local message reader marks what it saves, so that a tosser scanning the
  // area as an echo never sends a private letter to the uplink.
  EXPECT_EQ(m.attribute, testing_support::kLocal | testing_support::kPrivate | testing_support::kTypeLocal);
  EXPECT_EQ(m.date_written, 1700000000u);
  EXPECT_EQ(m.date_processed, 1700000000u);
  EXPECT_EQ(m.date_received, 0u);
  // The index CRC is taken from the lower-case name although the letter was addressed in capitals,
  // so that a reader finds it however the user's name is written.
  EXPECT_EQ(m.to_crc, testing_support::ReferenceCrc32("john smith"));
  // The first message header follows directly on the 1024-byte base header.
  EXPECT_EQ(m.hdr_offset, 1024u);
  EXPECT_EQ(m.msgid_crc, 0xFFFFFFFFu);
  EXPECT_EQ(m.reply_crc, 0xFFFFFFFFu);
  EXPECT_EQ(m.password_crc, 0xFFFFFFFFu);
  EXPECT_EQ(m.reply_to + m.reply_1st + m.reply_next + m.cost + m.times_read + m.attribute2, 0u);
  EXPECT_EQ(m.txt_offset, 0u);
  const testing_support::Message& second = b.messages[1];
  EXPECT_EQ(second.number, 2u);
  EXPECT_EQ(second.attribute, testing_support::kLocal | testing_support::kTypeLocal);
  // Texts lie end to end with nothing between them, so the second starts where the first one's
  // length ends.
  EXPECT_EQ(second.txt_offset, m.txt_len);
  // A message header is 76 fixed bytes and then its subfields, and the next header follows without
  // a gap.
  EXPECT_EQ(second.hdr_offset, 1024u + 76u + m.subfield_len);
  EXPECT_EQ(second.text, "x\r");
}

TEST_F(JamBaseTest, ExistingBaseKeepsItsMessagesAndNumberingGoesOn) {
  // The base starts at message number 50 with a change counter of 7. Each appended message adds
  // one to the counter. The second is marked removed, so three records hold two active messages.
  testing_support::CreateBase(base_, 50, 7, 1600000000);
  testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
  testing_support::AppendMessage(base_, {"Bob", "Sysop", "Re: Hello", "two\r", testing_support::kLocal, 1600000200, true});
  testing_support::AppendMessage(base_, {"Ann", "All", "News", "three\r", testing_support::kLocal, 1600000300, false});
  const auto before = Snapshot();
  const testing_support::Base old = testing_support::ReadBase(base_);
  ASSERT_TRUE(old.ok) << old.problem;
  ASSERT_EQ(old.active_msgs, 2u);

  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  EXPECT_EQ(Snapshot(), before) << "a consistent base is not written at open";
  EXPECT_FALSE(JamBase().Repaired);
  ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"four\r\n"})).code, msg_error::kNone);
  // Another program posts between two letters of the run.
  testing_support::AppendMessage(base_, {"Bob", "Ann", "Ping", "five\r", testing_support::kLocal, 1600000500, false});
  // The letter's number must come from the files as they are now and not from what the run
  // remembers. The old messages are 50 to 52, the run's first letter 53 and the other program's
  // 54, which leaves 55 for this one.
  ASSERT_EQ(PostJamMessage(Letter("Bob"), TextOf({"six\r\n"})).code, msg_error::kNone);

  const testing_support::Base now = testing_support::ReadBase(base_);
  ASSERT_TRUE(now.ok) << now.problem;
  // The removed message keeps its record and its number, so all six are there although only five
  // are active.
  ASSERT_EQ(now.messages.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(now.messages[i].text, old.messages[i].text) << i;
    EXPECT_EQ(now.messages[i].removed, old.messages[i].removed) << i;
    EXPECT_EQ(now.messages[i].number, old.messages[i].number) << i;
  }
  EXPECT_EQ(now.messages[3].number, 53u);
  EXPECT_EQ(now.messages[3].text, "four\r");
  EXPECT_EQ(now.messages[4].text, "five\r");
  EXPECT_EQ(now.messages[5].number, 55u);
  EXPECT_EQ(now.messages[5].Field(testing_support::kReceiverName), "Bob");
  EXPECT_EQ(now.active_msgs, 5u);
  // The starting 7, the three messages there before the open, and then the run's two letters with
  // the other program's one between them.
  EXPECT_EQ(now.mod_counter, 7u + 3u + 3u);
  EXPECT_EQ(now.base_msg_num, 50u);
  EXPECT_EQ(now.date_created, 1600000000u);
}

TEST_F(JamBaseTest, BaseNameFindsTheFilesWhateverTheirCase) {
  // A base a DOS board made: upper-case names, given in MESSAGES.RA in
  // another case and with DOS separators.
  const fs::path upper = dir_ / "MSGS" / "GENERAL";
  // Only the parent directory is made here; the base gets its files from the helper, and the
  // extensions are turned into capitals afterwards.
  fs::create_directories(upper.parent_path());
  testing_support::CreateBase(upper, 1, 0, 1600000000);
  testing_support::AppendMessage(upper, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
  for (const char* ext : kExts) {
    std::string up = ext;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::rename(WithExtension(upper, ext), WithExtension(upper, up.c_str()));
  }
  // Neither the directory nor the name matches in case, and both separators are backslashes. On a
  // file system that tells cases apart, a plain open would miss the base and a new one would be
  // made beside it.
  ASSERT_EQ(OpenJamBase((dir_.string() + "\\msgs\\general")).code, msg_error::kNone);
  ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"two\r\n"})).code, msg_error::kNone);
  CloseJamBase();
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(upper.parent_path())) {
    ++files;
    EXPECT_EQ(entry.path().stem(), "GENERAL") << entry.path();
  }
  EXPECT_EQ(files, 4u) << "no second set of files beside the board's";
  // Two index records of 8 bytes: the message there before and the new letter, both in the board's
  // own file.
  EXPECT_EQ(fs::file_size(WithExtension(upper, ".JDX")), 16u);
}

TEST_F(JamBaseTest, WhatIsNoJamBaseIsRefusedAndLeftAlone) {
  // The first header has the right size but other contents. The second is cut short, and the text
  // and the index record beside it show that it is no base just being made, so it must not be
  // written over with a new header.
  struct Case {
    const char* name;
    std::string jhr, jdt, jdx;
  } cases[] = {
      {"no signature", std::string(1024, 'x'), "", ""},
      {"short header with messages beside it", std::string(100, '\0'), "text", std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    testing_support::WriteFileBytes(WithExtension(base_, ".jhr"), c.jhr);
    testing_support::WriteFileBytes(WithExtension(base_, ".jdt"), c.jdt);
    testing_support::WriteFileBytes(WithExtension(base_, ".jdx"), c.jdx);
    const auto before = Snapshot();
    EXPECT_EQ(OpenJamBase(base_.string()).code, msg_error::kNotJamBase) << c.name;
    EXPECT_FALSE(JamBase().Open) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name;
  }
}

TEST_F(JamBaseTest, FilesNoCutPostExplainsAreRefusedUntouched) {
  testing_support::CreateBase(base_, 1, 0, 1600000000);
  for (const char* text : {"one\r", "two\r", "three\r"})
    testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", text, testing_support::kLocal, 1600000100, false});
  const auto good = Snapshot();
  // Three messages give 24 bytes of index. A single cut post can leave at most its own record
  // missing or partial; cutting 16 bytes takes two whole records, and cutting 12 leaves one and a
  // half, so in both cases more than one header has no index record.
  struct Case {
    const char* name;
    const char* missing;  // a file taken away, or nullptr
    std::size_t index_cut;  // bytes cut from the end of the .jdx
  } cases[] = {
      {"index file gone", ".jdx", 0},
      {"text file gone", ".jdt", 0},
      {"header file gone", ".jhr", 0},
      {"index cut by two records", nullptr, 16},
      {"index cut by a record and a half", nullptr, 12},
  };
  for (const Case& c : cases) {
    // This also puts back the file the case before took away.
    Restore(good);
    if (c.missing) fs::remove(WithExtension(base_, c.missing));
    if (c.index_cut) fs::resize_file(WithExtension(base_, ".jdx"), good.at(".jdx").size() - c.index_cut);
    // Only files that exist are noted, so a file the open made in place of the missing one would
    // show up as an extra entry.
    std::map<std::string, std::string> before;
    for (const char* ext : kExts)
      if (fs::exists(WithExtension(base_, ext))) before[ext] = FileBytes(WithExtension(base_, ext));
    EXPECT_EQ(OpenJamBase(base_.string()).code, msg_error::kFilesDisagree) << c.name;
    EXPECT_FALSE(JamBase().Open) << c.name;
    std::map<std::string, std::string> after;
    for (const char* ext : kExts)
      if (fs::exists(WithExtension(base_, ext))) after[ext] = FileBytes(WithExtension(base_, ext));
    EXPECT_EQ(after, before) << c.name << ": nothing written, nothing made";
  }
}

// A refused open comes back with the line a sysop reads after "Cannot
// open message base", naming the base as the board names it.
TEST_F(JamBaseTest, ARefusedOpenSaysWhatIsWrongNamingTheBase) {
  const std::string base = base_.string();
  struct Case {
    const char* name;
    // The shapes are plain functions without captures, so the path is handed to them as an
    // argument.
    void (*shape)(const fs::path& base);
    int16_t code;
    std::string says;
  } cases[] = {
      {"no signature",
       [](const fs::path& b) { testing_support::WriteFileBytes(WithExtension(b, ".jhr"), std::string(1024, 'x')); },
       msg_error::kNotJamBase, base + ".jhr is no JAM base: its header lacks the JAM signature"},
      {"text file gone beside messages",
       [](const fs::path& b) {
         testing_support::CreateBase(b, 1, 0, 1600000000);
         testing_support::AppendMessage(b, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
         fs::remove(WithExtension(b, ".jdt"));
       },
       msg_error::kFilesDisagree, base + ".jhr, .jdx and .jdt disagree in a way no interrupted post explains"},
  };
  for (const Case& c : cases) {
    // A file left by the case before could bring in a second fault and change the answer.
    for (const char* ext : kExts) fs::remove(WithExtension(base_, ext));
    c.shape(base_);
    const MsgResult opened = OpenJamBase(base);
    EXPECT_EQ(opened.code, c.code) << c.name;
    EXPECT_EQ(opened.words, c.says) << c.name;
  }
  // With no file left the open makes a new base, which is a success and has to leave the words
  // empty.
  for (const char* ext : kExts) fs::remove(WithExtension(base_, ext));
  const MsgResult opened = OpenJamBase(base);
  EXPECT_TRUE(opened.Ok());
  EXPECT_EQ(opened.words, "") << "an open that went well says nothing";
}

TEST_F(JamBaseTest, HeaderDamagedInTheMiddleIsNeitherCutNorCounted) {
  testing_support::CreateBase(base_, 1, 0, 1600000000);
  for (const char* text : {"one\r", "two\r", "three\r"})
    testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", text, testing_support::kLocal, 1600000100, false});
  const auto good = Snapshot();
  const std::string& jdx = good.at(".jdx");
  uint32_t second = 0;
  // An index record is 8 bytes, the CRC and then the header's offset, so the second record's
  // offset lies in bytes 12 to 15. It is stored low byte first, hence the loop from the highest
  // byte down.
  for (int i = 3; i >= 0; --i) second = (second << 8) | static_cast<uint8_t>(jdx[12 + static_cast<std::size_t>(i)]);
  struct Case {
    const char* name;
    // 8 + 3 is the top byte of SubfieldLen, and 0x7F there makes the length more than two thousand
    // million. 64 + 2 is the third byte of TxtLen, and 0x7F there makes it over eight million.
    // Both run far past the end of these small files.
    std::size_t byte;  // in the second message's header
  } cases[] = {
      // A walk over the headers cannot step over it to the third.
      {"SubfieldLen runs far past the file", 8 + 3},
      // The message is still there for the readers, and still counted.
      {"TxtLen runs past the .jdt", 64 + 2},
  };
  for (const Case& c : cases) {
    Restore(good);
    std::string jhr = good.at(".jhr");
    jhr[second + c.byte] = 0x7F;
    testing_support::WriteFileBytes(WithExtension(base_, ".jhr"), jhr);
    const auto before = Snapshot();

    // An interrupted post spoils only the end of the files. Damage before the last message is
    // therefore no reason to cut, which would take the good third message with it.
    ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone) << c.name;
    EXPECT_FALSE(JamBase().Repaired) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name << ": the third message and the counters stay as they are";
    ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"four\r\n"})).code, msg_error::kNone) << c.name;
    CloseJamBase();
    // The new letter adds exactly one index record of 8 bytes, so no older record was taken out.
    EXPECT_EQ(fs::file_size(WithExtension(base_, ".jdx")), before.at(".jdx").size() + 8) << c.name;
    // All message headers from byte 1024 on are as they were, the damaged one included. The first
    // 1024 bytes are left out because the post updates the counters there.
    EXPECT_EQ(FileBytes(WithExtension(base_, ".jhr")).substr(1024, before.at(".jhr").size() - 1024),
              before.at(".jhr").substr(1024))
        << c.name;
  }
}

// Another program's hold on the base: an open-file-description lock, which
// conflicts with the process's own fcntl lock as a second process's would.
class OtherProgramsLock {
 public:
  explicit OtherProgramsLock(const fs::path& jhr) : fd_(::open(jhr.c_str(), O_RDWR)) {
    // The structure starts as zeros because a lock of this kind must be asked for with a process
    // id of 0.
    struct flock lock {};
    // An exclusive lock on the first byte of the .jhr, which is enough to keep the base's own lock
    // out.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // This call does not wait: if the file did not open or somebody else holds the byte, held() is
    // false and the test has to stop there.
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~OtherProgramsLock() {
    // This descriptor is the only one for that open file, so closing it lets go of the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// A packer writes the base anew beside it and puts it in the place of the
// one the run opened: between two letters, renamed into place or (as a DOS
// packer does) written under capital names once the old files are deleted;
// or renamed into place while it holds the base's lock and the run's post
// waits for it.
TEST_F(JamBaseTest, BaseReplacedDuringTheRunGetsTheNextLetter) {
  struct Case {
    const char* name;
    bool capitals;       // the old files deleted, the new ones named in capitals
    bool while_waiting;  // replaced while the post waits for the packer's lock
  } cases[] = {
      {"renamed into place between two letters", false, false},
      {"deleted, then written anew in capitals", true, false},
      {"renamed into place while the post waits for the lock", false, true},
  };
  const fs::path packed = dir_ / "packed";
  auto capital = [this](const char* ext) {
    std::string up = ext;
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return WithExtension(dir_ / "RATIO", up.c_str());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both spellings are cleared, so each case starts without any file of the one before.
    for (const char* ext : kExts) {
      fs::remove(WithExtension(base_, ext));
      fs::remove(capital(ext));
    }
    testing_support::CreateBase(base_, 1, 0, 1600000000);
    testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
    ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
    // The base stays open after this letter, so the files are exchanged under a running base.
    ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"two\r\n"})).code, msg_error::kNone);

    // The packed base has lost the first message and starts at number 2, so its one message is
    // still number 2. Two messages at the end, and not three, show that the letter went into this
    // base and not into the old one.
    testing_support::CreateBase(packed, 2, 9, 1600000000);
    testing_support::AppendMessage(packed, {"Sam Sysop", "Ann", "Your ratio", "two\r", testing_support::kLocal, 1700000000, false});
    auto put_in_place = [&] {
      // A rename replaces the name only; files the run already holds open are still the old ones.
      // A post that wrote through them would put its letter where no name leads any more. Capital
      // names do not replace the old ones, so there the old files are deleted first.
      for (const char* ext : kExts) {
        if (c.capitals) fs::remove(WithExtension(base_, ext));
        fs::rename(WithExtension(packed, ext), c.capitals ? capital(ext) : WithExtension(base_, ext));
      }
    };
    int16_t posted = -1;
    if (c.while_waiting) {
      // Held through a pointer, so the lock can be let go in the middle of the case with reset().
      auto packer = std::make_unique<OtherProgramsLock>(WithExtension(base_, ".jhr"));
      ASSERT_TRUE(packer->held());
      // The fixture's 50 would run out before the files are exchanged, and the post would come
      // back as locked.
      JamBase().LockWaitMs = 10000;
      // Static storage lets the notice below reach the flag without a capture. It also keeps its
      // value between cases, so it is cleared before use.
      static std::atomic<bool> post_waits;
      post_waits = false;
      platform::SetLockWaitNotice(0, [](bool waiting) {
        if (waiting) post_waits = true;
      });
      std::thread post([&] { posted = PostJamMessage(Letter("Bob"), TextOf({"three\r\n"})).code; });
      // The packer goes on once the post has come to the lock and waits there.
      const bool waited = testing_support::WaitUntil([] { return post_waits.load(); }, testing_support::Rest);
      // The files are exchanged before the lock is let go. When the post gets the lock it
      // therefore holds it on a .jhr that has lost its place, and it has to notice that and turn
      // to the new one.
      put_in_place();
      packer.reset();
      post.join();
      // The notice is taken away once the thread has ended, so it cannot be called while it is
      // being changed and does not reach into later tests.
      platform::SetLockWaitNotice(0, nullptr);
      JamBase().LockWaitMs = 50;
      EXPECT_TRUE(waited) << "the post never came to the packer's lock";
    } else {
      put_in_place();
      posted = PostJamMessage(Letter("Bob"), TextOf({"three\r\n"})).code;
    }
    EXPECT_EQ(posted, msg_error::kNone);
    CloseJamBase();
    // The reader is given the small extensions and the fixture's own name, so the capital names
    // are turned back first.
    if (c.capitals)
      for (const char* ext : kExts) fs::rename(capital(ext), WithExtension(base_, ext));
    testing_support::Base b = testing_support::ReadBase(base_);
    ASSERT_TRUE(b.ok) << b.problem;
    ASSERT_EQ(b.messages.size(), 2u) << "the letter is in the base that is there now";
    EXPECT_EQ(b.messages[1].text, "three\r");
    EXPECT_EQ(b.messages[1].number, 3u) << "numbering goes on from the packed base";
    EXPECT_EQ(b.active_msgs, 2u);
    EXPECT_EQ(b.mod_counter, 9u + 1u + 1u) << "the packed base's counter, its message and the letter";
  }
}

// A file of the base taken away between two letters, and none put in its
// place: the post is refused and the files still there are left as they are.
TEST_F(JamBaseTest, FileTakenAwayDuringTheRunRefusesThePost) {
  testing_support::CreateBase(base_, 1, 0, 1600000000);
  testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
  const auto good = Snapshot();
  // The .jlr is not among them: these three hold the messages.
  for (const char* gone : {".jhr", ".jdt", ".jdx"}) {
    SCOPED_TRACE(gone);
    Restore(good);
    ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
    // The file goes while the run has the base open. Open descriptors still work after that, so
    // the post has to look at the names to find out.
    fs::remove(WithExtension(base_, gone));
    auto before = Snapshot();
    // The missing file is left out on both sides, because its absence is checked by itself below.
    before.erase(gone);
    EXPECT_EQ(PostJamMessage(Letter("Ann"), TextOf({"two\r\n"})).code, msg_error::kFileNotFound);
    CloseJamBase();
    EXPECT_FALSE(fs::exists(WithExtension(base_, gone))) << "nothing made in its place";
    auto after = Snapshot();
    after.erase(gone);
    EXPECT_EQ(after, before);
  }
}

TEST_F(JamBaseTest, LockHeldElsewhereGivesLockedAndChangesNothing) {
  testing_support::CreateBase(base_, 1, 0, 1600000000);
  testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
  const auto before = Snapshot();
  {
    // The inner block ends the other program's hold, so the open after it meets a free base.
    OtherProgramsLock other(WithExtension(base_, ".jhr"));
    ASSERT_TRUE(other.held());
    // The open needs the lock too, and a base it could not lock is not left open.
    EXPECT_EQ(OpenJamBase(base_.string()).code, msg_error::kLocked);
    EXPECT_FALSE(JamBase().Open);
  }
  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  {
    OtherProgramsLock other(WithExtension(base_, ".jhr"));
    ASSERT_TRUE(other.held());
    // The base was opened while the lock was free, and only the post meets the other program. The
    // base stays open after this refusal, and the same letter goes in further down without a new
    // open.
    const MsgResult locked = PostJamMessage(Letter("Ann"), TextOf({"two\r\n"}));
    EXPECT_EQ(locked.code, msg_error::kLocked);
    EXPECT_EQ(locked.words, "Message base is locked by another program");
    EXPECT_EQ(Snapshot(), before);
  }
  ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"two\r\n"})).code, msg_error::kNone);
  // The post let go of the lock when it was done.
  OtherProgramsLock after(WithExtension(base_, ".jhr"));
  // The base is still open at this point, so the lock is held for the length of a post and not for
  // the whole run.
  EXPECT_TRUE(after.held());
  EXPECT_EQ(testing_support::ReadBase(base_).messages.size(), 2u);
}

TEST_F(JamBaseTest, PostCutOffAtAnyWriteIsPutRightAtTheNextOpen) {
  // One message is active and one removed, so a repair that counted every index record would write
  // 2 where 1 is right.
  testing_support::CreateBase(base_, 1, 4, 1600000000);
  testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
  testing_support::AppendMessage(base_, {"Bob", "Ann", "Gone", "two\r", testing_support::kLocal, 1600000200, true});
  const auto before = Snapshot();
  // One complete post gives the bytes before and after. Each interrupted state below is put
  // together from the two, so no write has to be broken off for real.
  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  ASSERT_EQ(PostJamMessage(Letter("Ann"), TextOf({"three\r\n", "lines\r\n"})).code, msg_error::kNone);
  CloseJamBase();
  const auto after = Snapshot();

  // The files as each write of the post leaves them: text, header and its
  // subfields, index record, base header, in that order.
  auto grown = [&](const char* ext, std::size_t extra) {
    // The post only adds to the end of these files, so the old size plus the extra bytes of the
    // finished file is what a partial write leaves.
    return after.at(ext).substr(0, before.at(ext).size() + extra);
  };
  const std::size_t text_added = after.at(".jdt").size() - before.at(".jdt").size();
  const std::size_t header_added = after.at(".jhr").size() - before.at(".jhr").size();
  // The old .jhr with a piece added has the old counters in its first 1024 bytes, which is right
  // for all these states because the base header is written last.
  auto with = [&](std::string jdt, std::string jhr_tail, std::string jdx) {
    auto files = before;
    files[".jdt"] = std::move(jdt);
    files[".jhr"] = before.at(".jhr") + jhr_tail;
    files[".jdx"] = std::move(jdx);
    return files;
  };
  const std::string new_header = after.at(".jhr").substr(before.at(".jhr").size());
  // The old base header in front of all the finished message headers: the state in which only the
  // last write is missing.
  const std::string counters_behind = before.at(".jhr").substr(0, 1024) + after.at(".jhr").substr(1024);
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    // The index record decides. Once it is whole, readers can find the message and it is kept;
    // before that the post is undone.
    bool visible;
  } cases[] = {
      {"half the text", with(grown(".jdt", text_added / 2), "", before.at(".jdx")), false},
      {"text only", with(after.at(".jdt"), "", before.at(".jdx")), false},
      {"text and part of the fixed header", with(after.at(".jdt"), new_header.substr(0, 40), before.at(".jdx")),
       false},
      {"text and the header without all subfields",
       with(after.at(".jdt"), new_header.substr(0, header_added - 3), before.at(".jdx")), false},
      {"text and header", with(after.at(".jdt"), new_header, before.at(".jdx")), false},
      {"part of the index record", with(after.at(".jdt"), new_header, grown(".jdx", 5)), false},
      {"index record, counters not yet", [&] {
         auto files = after;
         files[".jhr"] = counters_behind;
         return files;
       }(),
       true},
  };
  for (const Case& c : cases) {
    Restore(c.files);
    ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone) << c.name;
    // Even the state with half the text needs a repair, so text that no header points to is
    // noticed as well.
    EXPECT_TRUE(JamBase().Repaired) << c.name;
    CloseJamBase();
    // The repair has to restore the exact bytes: either everything of the cut post goes, or only
    // the counters are brought up to date, which gives the same files as the finished post.
    EXPECT_EQ(Snapshot(), c.visible ? after : before) << c.name;
    // The base goes on as if nothing had happened.
    ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone) << c.name;
    // The second open finds nothing to do, so the first one left a consistent base.
    EXPECT_FALSE(JamBase().Repaired) << c.name;
    ASSERT_EQ(PostJamMessage(Letter("Cy"), TextOf({"next\r\n"})).code, msg_error::kNone) << c.name;
    CloseJamBase();
    testing_support::Base b = testing_support::ReadBase(base_);
    ASSERT_TRUE(b.ok) << c.name << ": " << b.problem;
    // Two messages were there before. With the next letter there are three, or four when the cut
    // post was kept.
    ASSERT_EQ(b.messages.size(), c.visible ? 4u : 3u) << c.name;
    // An undone post gives its number back: the next letter is number 3, the one the lost letter
    // would have had.
    EXPECT_EQ(b.messages.back().number, c.visible ? 4u : 3u) << c.name;
    EXPECT_EQ(b.messages.back().text, "next\r") << c.name;
    // The removed message is not counted, so the active ones are always one fewer than the
    // records.
    EXPECT_EQ(b.active_msgs, c.visible ? 3u : 2u) << c.name;
  }
}

}  // namespace
}  // namespace vek
