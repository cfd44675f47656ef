// Posting into a Hudson message base built in a temporary directory: the
// five files, numbering, counters, index growth, text blocks, the binary
// search over deleted entries, and the posts that are refused because they
// would break the format.
#include "msgbase/hudson_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/program_exit.h"
#include "tests/msgbase/base_offsets.h"
#include "tests/msgbase/hudson_letter.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using testing_support::RatioLetter;
using testing_support::TextInPieces;

// The base under test is one object for the whole process, reached through HudsonBase(), so its
// path and open state have to be set up and taken down around each test. SetUp only points it at a
// fresh directory. A test that needs files of a certain shape writes them there first and then
// opens the base; the others let the open make them. After posting, the raw files are read back
// and compared byte by byte or by size, so the format is checked apart from the code that wrote
// it.
class HudsonBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-msgbase");
    SetHudsonBasePath(dir_.string());
  }
  // Several tests end with the base still open. It is closed here before the directory goes, so
  // the next test does not start with a base open on removed files.
  void TearDown() override {
    CloseHudsonBase();
    fs::remove_all(dir_);
  }

  std::string Bytes(const char* name) const {
    return testing_support::ReadFile(dir_ / name);
  }
  uintmax_t Size(const char* name) const { return fs::file_size(dir_ / name); }
  void WriteBytes(const char* name, const std::string& bytes) const { testing_support::WriteFile(dir_ / name, bytes); }

  // Headers lie one after another with nothing before them, so record p starts at p * 187; p = 3
  // starts at byte 561. The string must hold at least p + 1 whole records, as copy_n does not
  // check.
  static MsgHeader HeaderAt(const std::string& hdr, std::size_t p) {
    MsgHeader h;
    std::copy_n(hdr.begin() + static_cast<long>(p * MsgHeader::kSize), MsgHeader::kSize, h.bytes.begin());
    return h;
  }

  fs::path dir_;
};

TEST_F(HudsonBaseTest, PathGetsItsBackslashAndIsKeptTo79) {
  // The missing backslash is added here, and the one already given in the next call is not
  // doubled.
  SetHudsonBasePath("C:\\RA\\MSGBASE");
  EXPECT_EQ(HudsonBase().BaseDir, "C:\\RA\\MSGBASE\\");
  SetHudsonBasePath("C:\\RA\\MSGBASE\\");
  EXPECT_EQ(HudsonBase().BaseDir, "C:\\RA\\MSGBASE\\");
  // 123 characters are given. The closing backslash counts among the 79, so 78 characters of the
  // path are kept; cutting first and adding after would give 80.
  SetHudsonBasePath("C:\\" + std::string(120, 'D'));
  EXPECT_EQ(HudsonBase().BaseDir.size(), 79u);
  EXPECT_EQ(HudsonBase().BaseDir.back(), '\\');
  SetHudsonBasePath("");
  EXPECT_EQ(HudsonBase().BaseDir.view().substr(0, 1), "/") << "empty means the current directory";
}

// Under a current directory deeper than the 79 characters of the base
// directory, the letters still go where the name points.
TEST_F(HudsonBaseTest, ARelativeBaseUnderADeepDirectoryIsNotCut) {
  // The two long names with their separators add 122 characters, so the full path passes 79
  // however short the temporary directory is.
  const fs::path deep = dir_ / std::string(60, 'd') / std::string(60, 'e');
  fs::create_directories(deep / "MSGBASE");
  fs::create_directories(deep / "OTHER");
  // The current directory belongs to the whole process. It is kept here and put back at the end,
  // because TearDown deletes the tree the test has moved into.
  const fs::path old_cwd = fs::current_path();
  fs::current_path(deep);
  struct Case {
    const char* given;
    fs::path where;
  };
  // A bare name, a name that already ends in the DOS separator, and an empty name, whose files
  // belong in the current directory itself, beside the other two directories.
  const Case cases[] = {{"MSGBASE", deep / "MSGBASE"}, {"OTHER\\", deep / "OTHER"}, {"", deep}};
  for (const Case& c : cases) {
    SetHudsonBasePath(c.given);
    EXPECT_EQ(HudsonBase().BaseDir.view().back(), '\\') << c.given;
    ASSERT_EQ(OpenHudsonBase().code, 0) << c.given;
    MsgHeader h = RatioLetter("DEEP", 1);
    EXPECT_EQ(PostHudsonMessage(h, TextInPieces("found")).code, 0) << c.given;
    EXPECT_EQ(CloseHudsonBase().code, 0) << c.given;
    // Each case has its own directory, so one header's worth of bytes means exactly this case's
    // letter arrived there.
    EXPECT_EQ(fs::file_size(c.where / "msghdr.bbs"), MsgHeader::kSize) << c.given;
  }
  fs::current_path(old_cwd);
}

TEST_F(HudsonBaseTest, FirstLetterIntoAnEmptyDirectory) {
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // The open makes all five files, before there is any letter to put in them.
  for (int f = 0; f < kHudsonBaseFiles; ++f)
    EXPECT_TRUE(fs::exists(dir_ / std::string(HudsonFileName(static_cast<HudsonBaseFile>(f)))));
  EXPECT_EQ(HudsonBase().IndexCount, 0);
  EXPECT_EQ(HudsonBase().MsgIndex.size(), 0u) << "no room at all for an empty index";

  MsgHeader h = RatioLetter("JOHN SMITH", 5);
  // A text block holds a length byte and up to 255 characters. 300 characters fill one block and
  // put 45 in a second; the cuts between the 100-character pieces leave no trace on disk.
  ASSERT_EQ(PostHudsonMessage(h, TextInPieces(std::string(300, 'a'))).code, 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);

  // One letter adds a 3-byte index entry, a 187-byte header, a 36-byte addressee and here two
  // 256-byte text blocks. The info file has a fixed size: three 16-bit counters and one for each
  // of 200 boards, 6 + 400 = 406.
  EXPECT_EQ(Size("msgidx.bbs"), 3u);
  EXPECT_EQ(Size("msghdr.bbs"), 187u);
  EXPECT_EQ(Size("msgtoidx.bbs"), 36u);
  EXPECT_EQ(Size("msginfo.bbs"), 406u);
  EXPECT_EQ(Size("msgtxt.bbs"), 512u);

  MsgInfo info;
  std::string raw = Bytes("msginfo.bbs");
  std::copy(raw.begin(), raw.end(), info.bytes.begin());
  // Posting raises the highest number and the counts, but leaves the lowest number at the 0 it had
  // in the new base.
  EXPECT_EQ(info.LowMsg(), 0);
  EXPECT_EQ(info.HighMsg(), 1);
  EXPECT_EQ(info.TotalMsgs(), 1);
  // All 200 boards are looked at, so a count that landed on a neighbour of board 5 would show.
  for (int b = 1; b <= 200; ++b) EXPECT_EQ(info.ActiveMsgs(b), b == 5 ? 1 : 0) << "board " << b;

  std::string idx = Bytes("msgidx.bbs");
  // The message number comes first, low byte before high, then the board. The length 3 is given
  // because the zero byte would otherwise end the string after one character.
  EXPECT_EQ(idx, std::string("\x01\x00\x05", 3));

  MsgHeader back = HeaderAt(Bytes("msghdr.bbs"), 0);
  EXPECT_EQ(back.MsgNum(), 1);
  EXPECT_EQ(back.StartBlock(), 0);
  EXPECT_EQ(back.NumBlocks(), 2);
  EXPECT_EQ(back.Board(), 5);
  EXPECT_EQ(back.MsgAttr(), 72);
  EXPECT_EQ(back.WhoTo(), "JOHN SMITH");

  std::string txt = Bytes("msgtxt.bbs");
  // The first block is full and says 255. The second starts at byte 256 with its own length, 45,
  // and the 210 bytes left over are zeros.
  EXPECT_EQ(static_cast<uint8_t>(txt[0]), 255);
  EXPECT_EQ(static_cast<uint8_t>(txt[256]), 45);
  EXPECT_EQ(txt.substr(256 + 1 + 45), std::string(255 - 45, '\0')) << "zeros after the characters";

  // The addressee is stored with a length byte in front: 10, then the ten characters of the name.
  EXPECT_EQ(Bytes("msgtoidx.bbs").substr(0, 11), std::string("\x0aJOHN SMITH"));
}

TEST_F(HudsonBaseTest, LettersIntoAnExistingBaseContinueItsNumbersAndBlocks) {
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // Three texts of 100 characters take one block each, so this run uses up numbers 1 to 3 and
  // blocks 0 to 2.
  for (int i = 0; i < 3; ++i) {
    MsgHeader h = RatioLetter("USER " + std::to_string(i), 2);
    ASSERT_EQ(PostHudsonMessage(h, TextInPieces(std::string(100, 'x'))).code, 0);
  }
  ASSERT_EQ(CloseHudsonBase().code, 0);

  ASSERT_EQ(OpenHudsonBase().code, 0);
  EXPECT_EQ(HudsonBase().IndexCount, 3);
  // IndexCount is the number of entries in use, while the size of MsgIndex is the room made for
  // them: 3 + 16 = 19.
  EXPECT_EQ(HudsonBase().MsgIndex.size(), 19u) << "count + 16 spare entries";
  EXPECT_EQ(HudsonBase().Info.HighMsg(), 3);
  MsgHeader h = RatioLetter("LATE USER", 7);
  // 600 characters split into 255, 255 and 90, so the letter takes three blocks, starting at block
  // 3 behind the old ones.
  ASSERT_EQ(PostHudsonMessage(h, TextInPieces(std::string(600, 'y'))).code, 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);

  EXPECT_EQ(Size("msgidx.bbs"), 4u * 3);
  EXPECT_EQ(Size("msghdr.bbs"), 4u * 187);
  EXPECT_EQ(Size("msgtoidx.bbs"), 4u * 36);
  EXPECT_EQ(Size("msgtxt.bbs"), (3u + 3u) * 256);
  MsgHeader last = HeaderAt(Bytes("msghdr.bbs"), 3);
  EXPECT_EQ(last.MsgNum(), 4);
  EXPECT_EQ(last.StartBlock(), 3);
  EXPECT_EQ(last.NumBlocks(), 3);
  MsgInfo info;
  std::string raw = Bytes("msginfo.bbs");
  std::copy(raw.begin(), raw.end(), info.bytes.begin());
  EXPECT_EQ(info.HighMsg(), 4);
  EXPECT_EQ(info.TotalMsgs(), 4);
  // The earlier run's three letters on board 2 are still counted after the second run has written
  // the counters back.
  EXPECT_EQ(info.ActiveMsgs(2), 3);
  EXPECT_EQ(info.ActiveMsgs(7), 1);
}

TEST_F(HudsonBaseTest, InfoFileShortOrMissingReadsAsZeros) {
  // The four bytes hold only the lowest number 5 and the highest number 9, low byte first. The
  // total would start past the end of the file, so it reads as 0.
  WriteBytes("msginfo.bbs", std::string("\x05\x00\x09\x00", 4));
  ASSERT_EQ(OpenHudsonBase().code, 0);
  EXPECT_EQ(HudsonBase().Info.LowMsg(), 5);
  EXPECT_EQ(HudsonBase().Info.HighMsg(), 9);
  EXPECT_EQ(HudsonBase().Info.TotalMsgs(), 0);
}

TEST_F(HudsonBaseTest, TextBlockCounts) {
  struct Case {
    std::size_t length;
    uint16_t blocks;
  };
  ASSERT_EQ(OpenHudsonBase().code, 0);
  uint16_t start = 0;
  // 255 characters fill a block exactly and 256 spill one into a second. An empty text takes no
  // block, so the letter after it starts at the same place: the starts run 0, 1, 3, 3.
  for (Case c : {Case{255, 1}, Case{256, 2}, Case{0, 0}, Case{510, 2}}) {
    MsgHeader h = RatioLetter("X", 1);
    ASSERT_EQ(PostHudsonMessage(h, TextInPieces(std::string(c.length, 't'))).code, 0);
    // The post fills the block count and start into the caller's header, so they can be read from
    // h without opening the files.
    EXPECT_EQ(h.NumBlocks(), c.blocks) << c.length;
    EXPECT_EQ(h.StartBlock(), start) << c.length;
    start = static_cast<uint16_t>(start + c.blocks);
  }
}

TEST_F(HudsonBaseTest, IndexGrowsOnceBy16SpareEntriesAfter16ReadAnd17Posted) {
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // Sixteen letters are posted and the base is opened again, which gives room for 16 + 16 = 32
  // entries.
  for (int i = 0; i < 16; ++i) {
    MsgHeader h = RatioLetter("A", 1);
    ASSERT_EQ(PostHudsonMessage(h, TextInPieces("a")).code, 0);
  }
  ASSERT_EQ(CloseHudsonBase().code, 0);
  ASSERT_EQ(OpenHudsonBase().code, 0);
  ASSERT_EQ(HudsonBase().MsgIndex.size(), 32u);
  // Only a size that differs from the last one is noted, so the list shows each growth once.
  std::vector<std::size_t> capacities;
  // The first sixteen letters use up the spare entries. The seventeenth finds all 32 taken and
  // makes room for 33 + 16 = 49.
  for (int i = 0; i < 17; ++i) {
    MsgHeader h = RatioLetter("B", 1);
    ASSERT_EQ(PostHudsonMessage(h, TextInPieces("b")).code, 0);
    if (capacities.empty() || capacities.back() != HudsonBase().MsgIndex.size())
      capacities.push_back(HudsonBase().MsgIndex.size());
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{32, 49}));
  EXPECT_EQ(HudsonBase().IndexCount, 33);
  // Every number is still found at its own position, so no entry was lost or moved when the index
  // grew.
  for (int n = 1; n <= 33; ++n) EXPECT_EQ(FindHudsonIndex(static_cast<int16_t>(n)), n - 1);
}

// An index on disk as a table of message numbers (-1 deleted).
std::string IndexBytes(const std::vector<int16_t>& numbers) {
  std::string s;
  for (int16_t n : numbers) {
    MsgIdxEntry e;
    e.SetMsgNum(n);
    // A deleted message keeps its entry and its board and loses only its number, so a position in
    // the table is also the position in the file.
    e.SetBoard(1);
    s.append(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
  }
  return s;
}

// The same count goes into the total and into board 1, so the two agree. The default 0 suits a
// base whose index is empty or wholly deleted.
std::string InfoBytes(int16_t low, int16_t high, uint16_t live = 0) {
  MsgInfo info;
  info.SetLowMsg(low);
  info.SetHighMsg(high);
  info.SetTotalMsgs(live);
  info.SetActiveMsgs(1, live);
  return std::string(reinterpret_cast<const char*>(info.bytes.data()), info.bytes.size());
}

// The rest of a base of board-1 messages around that index: counters that
// count its live entries, and a header and an addressee for each entry.
std::string InfoFor(const std::vector<int16_t>& numbers, int16_t low, int16_t high) {
  // Deleted entries are left out of the counts: of the eleven entries in the search test, six are
  // live.
  return InfoBytes(low, high, static_cast<uint16_t>(std::count_if(numbers.begin(), numbers.end(), [](int16_t n) {
                     return n != MsgIdxEntry::kDeleted;
                   })));
}
std::string HeaderBytes(const std::vector<int16_t>& numbers) {
  std::string s;
  for (int16_t n : numbers) {
    MsgHeader h;
    // A deleted message has a header record too, so header p always belongs to index entry p.
    h.SetMsgNum(n);
    h.SetBoard(1);
    s.append(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
  }
  return s;
}

TEST_F(HudsonBaseTest, SearchStepsOverDeletedEntries) {
  // A deleted entry holds -1 and says nothing about which half a number lies in, so the search has
  // to find a live neighbour first. The table has such entries singly, three in a row and at the
  // very end.
  const std::vector<int16_t> numbers = {3, 5, -1, -1, -1, 11, 12, -1, 20, 21, -1};
  WriteBytes("msgidx.bbs", IndexBytes(numbers));
  WriteBytes("msginfo.bbs", InfoFor(numbers, 3, 21));
  WriteBytes("msghdr.bbs", HeaderBytes(numbers));
  WriteBytes("msgtoidx.bbs", std::string(numbers.size() * 36, '\0'));
  ASSERT_EQ(OpenHudsonBase().code, 0);
  struct Case {
    int16_t number;
    int position;
  };
  // The missing numbers fall between two live neighbours (4), across a deleted entry (13), below
  // the first (2) and above the last (22). Asking for -1 must find nothing, although five entries
  // hold that value.
  for (Case c : {Case{3, 0}, Case{5, 1}, Case{11, 5}, Case{12, 6}, Case{20, 8}, Case{21, 9},
                 Case{4, -1}, Case{13, -1}, Case{2, -1}, Case{22, -1}, Case{-1, -1}})
    EXPECT_EQ(FindHudsonIndex(c.number), c.position) << c.number;
}

TEST_F(HudsonBaseTest, SearchOverAWhollyDeletedIndexFindsNothing) {
  // There is no live entry to step to, so the search must end by itself. Number 5 lies inside the
  // counters' range of 1 to 9, so the range alone does not rule it out.
  WriteBytes("msgidx.bbs", IndexBytes({-1, -1, -1, -1}));
  WriteBytes("msginfo.bbs", InfoBytes(1, 9));
  WriteBytes("msghdr.bbs", HeaderBytes({-1, -1, -1, -1}));
  WriteBytes("msgtoidx.bbs", std::string(4 * 36, '\0'));
  ASSERT_EQ(OpenHudsonBase().code, 0);
  EXPECT_EQ(FindHudsonIndex(5), -1);
}

TEST_F(HudsonBaseTest, NamesAreCutTo35AndSubjectTo72) {
  MsgHeader h;
  // Names and subjects that are too long are cut by the setters, not refused: 50 characters become
  // 35, and 90 become 72.
  h.SetWhoTo(std::string(50, 'T'));
  h.SetWhoFrom(std::string(50, 'F'));
  h.SetSubject(std::string(90, 'S'));
  EXPECT_EQ(h.WhoTo().size(), 35u);
  EXPECT_EQ(h.WhoFrom().size(), 35u);
  EXPECT_EQ(h.Subject().size(), 72u);
  EXPECT_EQ(h.bytes[msghdr_field::WhoFrom], 35) << "the length byte of WhoFrom follows WhoTo's room";
}

// Posts that would break the format are refused before any file changes;
// a base that has no room for a single letter is refused by the open
// already, untouched, and says why.
TEST_F(HudsonBaseTest, PostsThatWouldCorruptTheBaseAreRefusedUntouched) {
  struct Case {
    const char* name;
    int16_t high;
    uintmax_t text_records;
    uint8_t board;
    std::size_t text_length;
    int16_t code;
    int16_t open_code;  // what the open says; the post comes only after a 0
    const char* says;
  };
  // 32767 is the highest number a signed 16-bit field can hold. In the third case 65534 blocks are
  // taken and one is free, so the open goes through; 300 characters need two blocks, which would
  // make 65536, and the post is refused. The board cases also get past the open, because the board
  // comes with the letter.
  const Case cases[] = {
      {"numbers used up", 32767, 0, 1, 10, msg_error::kNumbersFull, msg_error::kNumbersFull,
       "Message base is full (message number 32767): pack or renumber it"},
      {"text blocks used up", 10, 65535, 1, 10, msg_error::kTextFull, msg_error::kTextFull,
       "Message base is full (65535 text blocks in MSGTXT.BBS): pack it"},
      {"text would pass the last block", 10, 65534, 1, 300, msg_error::kTextFull, 0,
       "Message base is full (65535 text blocks in MSGTXT.BBS): pack it"},
      {"board 0", 10, 0, 0, 10, msg_error::kBadBoard, 0, "a letter to board 0, which is none of 1 to 200"},
      {"board 201", 10, 0, 201, 10, msg_error::kBadBoard, 0, "a letter to board 201, which is none of 1 to 200"},
  };
  for (const Case& c : cases) {
    // The case before may have left the base open, and its files are about to be removed and
    // written anew.
    CloseHudsonBase();
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    WriteBytes("msginfo.bbs", InfoBytes(1, c.high));
    WriteBytes("msgtxt.bbs", "");
    // 65535 blocks come to 16,776,960 bytes, so the file is lengthened to its size, not written
    // out; the added part reads as zeros.
    fs::resize_file(dir_ / "msgtxt.bbs", c.text_records * 256);  // sparse
    const std::string info_before = Bytes("msginfo.bbs");
    const MsgResult open = OpenHudsonBase();
    const int16_t opened = open.code;
    ASSERT_EQ(opened, c.open_code) << c.name;
    std::string says = open.words;
    // When the open refuses, its words are the ones compared below; when it succeeds, those of the
    // refused post take their place.
    if (opened == 0) {
      MsgHeader h = RatioLetter("SOMEONE", c.board);
      const MsgResult posted = PostHudsonMessage(h, TextInPieces(std::string(c.text_length, 'r')));
      EXPECT_EQ(posted.code, c.code) << c.name;
      says = posted.words;
      // The refused letter must not be counted in memory either, or the next post would go on from
      // a wrong index.
      EXPECT_EQ(HudsonBase().IndexCount, 0) << c.name;
    }
    EXPECT_EQ(says, c.says) << c.name;
    EXPECT_EQ(Bytes("msginfo.bbs"), info_before) << c.name;
    EXPECT_EQ(Size("msgtxt.bbs"), c.text_records * 256) << c.name;
    // An open that succeeded has made the three missing files, and a refused post leaves them
    // empty.
    if (opened == 0) {
      EXPECT_EQ(Size("msgidx.bbs"), 0u) << c.name;
      EXPECT_EQ(Size("msghdr.bbs"), 0u) << c.name;
      EXPECT_EQ(Size("msgtoidx.bbs"), 0u) << c.name;
    } else {
      for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtoidx.bbs"})
        EXPECT_FALSE(fs::exists(dir_ / name)) << c.name << ": a refused base gets no new file";
    }
  }
}

// A full base with what an interrupted post leaves at its ends: the repair
// would cut those, but the open refuses the base, so it must not write a
// byte of it (the fuzz target found the files cut to nothing first).
TEST_F(HudsonBaseTest, AFullBaseIsRefusedBeforeItsRepairWritesAnything) {
  // Each leftover is short of one whole record: 2 of 3 bytes, 186 of 187, 35 of 36 and 200 of 256.
  // Cutting it to whole records would leave an empty file, which the comparison below would catch.
  const std::pair<const char*, std::string> leftovers[] = {
      {"msgidx.bbs", std::string(2, '\x01')},
      {"msghdr.bbs", std::string(186, '\x01')},
      {"msgtoidx.bbs", std::string(35, '\x01')},
      {"msgtxt.bbs", std::string(200, '\x01')},
  };
  for (const auto& [file, extra] : leftovers) {
    CloseHudsonBase();
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    // All four files are made empty first and one is then overwritten with its leftover, so a
    // single file is out of order in each round.
    for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtoidx.bbs", "msgtxt.bbs"}) WriteBytes(name, "");
    WriteBytes("msginfo.bbs", InfoBytes(1, 32767));
    WriteBytes(file, extra);
    ASSERT_EQ(OpenHudsonBase().code, msg_error::kNumbersFull) << file;
    EXPECT_EQ(Bytes(file), extra) << file << ": cut by a repair of a base the open refused";
    EXPECT_EQ(Bytes("msginfo.bbs"), InfoBytes(1, 32767)) << file;
  }
}

// A run that uses up the base's last number or its last text block: the
// post that took it is in, the next one is refused untouched and says the
// base is full.
TEST_F(HudsonBaseTest, TheLetterAfterTheLastNumberOrBlockIsRefused) {
  struct Case {
    const char* name;
    int16_t high;
    uintmax_t text_records;
    const char* says;
  };
  // A highest number of 32766 leaves one number, and 65534 blocks leave one block, enough for a
  // text of up to 255 characters.
  const Case cases[] = {
      {"message number 32767", 32766, 0, "Message base is full (message number 32767): pack or renumber it"},
      {"text block 65535", 10, 65534, "Message base is full (65535 text blocks in MSGTXT.BBS): pack it"},
  };
  for (const Case& c : cases) {
    CloseHudsonBase();
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    WriteBytes("msginfo.bbs", InfoBytes(1, c.high));
    WriteBytes("msgtxt.bbs", "");
    fs::resize_file(dir_ / "msgtxt.bbs", c.text_records * 256);
    ASSERT_EQ(OpenHudsonBase().code, 0) << c.name;
    MsgHeader first = RatioLetter("FIRST", 1);
    ASSERT_EQ(PostHudsonMessage(first, TextInPieces("the last one that fits")).code, 0) << c.name;
    // Taken after the letter that fitted, so the comparison covers only what the refused one might
    // change.
    const std::string info_before = Bytes("msginfo.bbs");
    const uintmax_t text_before = Size("msgtxt.bbs");
    // In the first case the highest number is now 32767, so RatioLetter's sum of 32768 wraps to
    // -32768 in its 16-bit cast. The letter must still be refused as one for a full base.
    MsgHeader second = RatioLetter("SECOND", 1);
    const MsgResult refused = PostHudsonMessage(second, TextInPieces("no room"));
    EXPECT_TRUE(HudsonBaseIsFull(refused.code)) << c.name;
    EXPECT_EQ(refused.words, c.says) << c.name;
    EXPECT_EQ(Bytes("msginfo.bbs"), info_before) << c.name;
    EXPECT_EQ(Size("msgtxt.bbs"), text_before) << c.name;
    EXPECT_EQ(Size("msgidx.bbs"), 3u) << c.name << ": the one letter that fitted";
  }
}

// An index that already holds the next number (its MSGINFO.BBS lost or
// behind) would give the new message a number taken by an older one, and
// its header would land on that older message's record.
TEST_F(HudsonBaseTest, ANumberTheIndexAlreadyHoldsIsRefusedUntouched) {
  struct Case {
    const char* name;
    const char* info;  // what is left of MSGINFO.BBS: "empty", "behind"
  };
  const Case cases[] = {{"info file emptied", "empty"}, {"info one number behind", "behind"}};
  for (const Case& c : cases) {
    CloseHudsonBase();
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    ASSERT_EQ(OpenHudsonBase().code, 0) << c.name;
    for (const char* to : {"FIRST", "SECOND", "THIRD"}) {
      MsgHeader h = RatioLetter(to, 4);
      ASSERT_EQ(PostHudsonMessage(h, TextInPieces(std::string("letter to ") + to)).code, 0) << c.name;
    }
    ASSERT_EQ(CloseHudsonBase().code, 0);
    // An empty info file gives 0 as the highest number, so the next letter would be number 1. The
    // other one gives 2, so it would be number 3. The index already holds both.
    if (std::string(c.info) == "empty")
      WriteBytes("msginfo.bbs", "");
    else
      WriteBytes("msginfo.bbs", InfoBytes(0, 2));
    const std::string hdr = Bytes("msghdr.bbs"), idx = Bytes("msgidx.bbs"), info = Bytes("msginfo.bbs"),
                      txt = Bytes("msgtxt.bbs"), toidx = Bytes("msgtoidx.bbs");

    // Counters that do not account for the index refuse the open already.
    EXPECT_NE(OpenHudsonBase().code, 0) << c.name;
    // The post is tried after the refused open as well, as a caller that passes over the open's
    // result would do.
    MsgHeader h = RatioLetter("INTRUDER", 4);
    EXPECT_NE(PostHudsonMessage(h, TextInPieces("over an old header")).code, 0) << c.name;
    EXPECT_EQ(Bytes("msghdr.bbs"), hdr) << c.name << ": the old headers stay";
    EXPECT_EQ(Bytes("msgidx.bbs"), idx) << c.name;
    EXPECT_EQ(Bytes("msginfo.bbs"), info) << c.name;
    EXPECT_EQ(Bytes("msgtxt.bbs"), txt) << c.name;
    EXPECT_EQ(Bytes("msgtoidx.bbs"), toidx) << c.name;
  }
}

TEST_F(HudsonBaseTest, TheLastNumberAndTheLastBlockAreStillUsable) {
  WriteBytes("msginfo.bbs", InfoBytes(1, 32766));
  WriteBytes("msgtxt.bbs", "");
  fs::resize_file(dir_ / "msgtxt.bbs", 65534u * 256);
  ASSERT_EQ(OpenHudsonBase().code, 0);
  MsgHeader h = RatioLetter("LAST", 3);
  ASSERT_EQ(PostHudsonMessage(h, TextInPieces("bye")).code, 0);
  // The letter gets the last number, and its block is 65534 because blocks are counted from 0:
  // with it, all 65535 are in use.
  EXPECT_EQ(h.MsgNum(), 32767);
  EXPECT_EQ(h.StartBlock(), 65534);
  MsgHeader next = RatioLetter("ONE TOO MANY", 3);
  EXPECT_NE(PostHudsonMessage(next, TextInPieces("no")).code, 0);
}

TEST_F(HudsonBaseTest, PostingOnAClosedBaseIsAnError) {
  MsgHeader h = RatioLetter("X", 1);
  // SetUp has set the path but opened nothing, so the post has to fail by itself.
  EXPECT_NE(PostHudsonMessage(h, TextInPieces("x")).code, 0);
}

TEST_F(HudsonBaseTest, AnOtherOpenFailureIsReportedNotCreated) {
  // A missing file is made by the open, so this failure has to be told apart from a missing one.
  fs::create_directory(dir_ / "msghdr.bbs");  // a directory where a file should be
  EXPECT_NE(OpenHudsonBase().code, 0);
  EXPECT_FALSE(HudsonBase().Open);
}

TEST_F(HudsonBaseTest, TheProgramEndClosesAnOpenBase) {
  HudsonBaseStart();
  // The path is set once more after HudsonBaseStart, so the test does not depend on SetUp's path
  // outlasting that call.
  SetHudsonBasePath(dir_.string());
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // RunProgram hands back the code given to ExitProgram and the process goes on, so the test can
  // look at the base after the program's end.
  EXPECT_EQ(platform::RunProgram([]() -> int { platform::ExitProgram(3); }), 3);
  EXPECT_FALSE(HudsonBase().Open);
  EXPECT_TRUE(HudsonBase().MsgIndex.empty());
}


}  // namespace
}  // namespace vek
