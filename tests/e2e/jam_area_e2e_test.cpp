// vek_prg run as a program on a 2.x board whose letter board is a JAM area:
// the letters are read back from the JAM base by the independent test
// reader (sender, recipient, subject, text, index CRC), an existing base
// keeps its messages and its numbering goes on, and a Hudson area of the
// same board still gets its letters in the Hudson base; and the 2.x sample
// board of vek_mkboard, with Linux and with DOS names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board_records.h"
#include "tests/msgbase/jam_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"

namespace vek {
namespace {

using testing_support::Quote;

namespace fs = std::filesystem;

std::string g_prg, g_mkboard;

template <class Record>
std::string BytesOf(const Record& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

// One 224-byte 2.x MESSAGES.RA record, laid out byte by byte here rather
// than by the program's reader: AreaNum at 0, Name at 4, Attribute at 47
// (bit 7: JAM), JAMbase at 145.
std::string AreaRecord(uint16_t number, const std::string& name, bool jam, const std::string& jam_base) {
  std::string r(224, '\0');
  r[0] = static_cast<char>(number & 0xFF);
  r[1] = static_cast<char>(number >> 8);
  r[4] = static_cast<char>(name.size());
  r.replace(5, name.size(), name);
  r[47] = static_cast<char>(jam ? 0x80 : 0x00);
  r[145] = static_cast<char>(jam_base.size());
  r.replace(146, jam_base.size(), jam_base);
  return r;
}

struct User {
  std::string name;
  uint16_t security;
  int32_t uploads_k, downloads_k;
};

class JamAreaE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-jame2e");
    jam_base_ = dir_ / "jam" / "ratio";

    SystemConfig config(BoardLayout::Ra2x);
    config.SetVersionID(0x0250);
    config.SetSysopName("Sam Sysop");
    config.SetMessageBaseDir(dir_.string());
    Write("CONFIG.RA", BytesOf(config));
    Write("VEK.CTL", "; 2.x board\r\n100\r\n3\r\n10 20 3\r\n");
    Write("MESSAGES.RA", AreaRecord(1, "General", false, "") +
                             AreaRecord(5, "Ratio letters", true, jam_base_.string()));
    // Lowered (level 20, 150 K down, 10 K up), raised (level 10, within the
    // free download), and one that stays.
    std::string users;
    for (const User& u : {User{"JOHN SMITH", 20, 10, 150}, User{"ANN OTHER", 10, 0, 80},
                          User{"BOB STAYS", 20, 100, 10}}) {
      UserRecord r(BoardLayout::Ra2x);
      r.SetName(u.name);
      r.SetSecurity(u.security);
      r.SetUploadsK(u.uploads_k);
      r.SetDownloadsK(u.downloads_k);
      users += BytesOf(r);
    }
    Write("USERS.BBS", users);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Runs vek_prg in the board's directory; the exit code and the output.
  int Run(const std::string& params, std::string* output = nullptr, const fs::path& cwd = {}) const {
    const std::string out = (dir_ / "run.out").string();
    const std::string cmd = "cd " + Quote((cwd.empty() ? dir_ : cwd).string()) +
                            " && env -u VEK_SCREEN_DUMP RA=" + Quote(dir_.string()) +
                            " " + Quote(g_prg) + " " + params + " >" + Quote(out) + " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    if (output) *output = testing_support::FileBytes(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_, jam_base_;
};

TEST_F(JamAreaE2E, LettersGoIntoTheJamBaseOfTheBoard) {
  std::string out;
  ASSERT_EQ(Run("/S /M5", &out), 0) << out;
  testing_support::Base b = testing_support::ReadBase(jam_base_);
  ASSERT_TRUE(b.ok) << b.problem;
  ASSERT_EQ(b.messages.size(), 2u);
  EXPECT_EQ(b.active_msgs, 2u);
  EXPECT_EQ(b.base_msg_num, 1u);
  EXPECT_TRUE(fs::exists(testing_support::WithExtension(jam_base_, ".jlr")));
  EXPECT_FALSE(fs::exists(dir_ / "msghdr.bbs")) << "the Hudson base is not touched";

  // The moment of posting, as local seconds.
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const int64_t now_local = static_cast<int64_t>(t) + local.tm_gmtoff;

  const struct {
    const char* to;
    const char* first_line;
  } expected[] = {{"JOHN SMITH", " Dear JOHN,\r After enormous calculations"},
                  {"ANN OTHER", " Dear ANN,\r\r As promised, we examined"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const testing_support::Message& m = b.messages[i];
    SCOPED_TRACE(expected[i].to);
    EXPECT_EQ(m.number, i + 1);
    EXPECT_EQ(m.Field(testing_support::kSenderName), "Sam Sysop");
    EXPECT_EQ(m.Field(testing_support::kReceiverName), expected[i].to);
    EXPECT_EQ(m.Field(testing_support::kSubject), "Your ratio");
    EXPECT_EQ(m.attribute, testing_support::kLocal | testing_support::kPrivate | testing_support::kTypeLocal) << "not for export";
    EXPECT_EQ(m.to_crc, testing_support::ReferenceCrc32(expected[i].to));
    EXPECT_EQ(m.text.rfind(expected[i].first_line, 0), 0u) << m.text;
    EXPECT_EQ(m.text.substr(m.text.size() - 17), "\r\r--- VEK v2.51\r\r");
    EXPECT_EQ(m.text.find('\n'), std::string::npos) << "CR alone ends a line";
    EXPECT_LT(std::abs(int64_t{m.date_written} - now_local), 3600) << "local time, in seconds";
    EXPECT_EQ(m.date_processed, m.date_written);
  }
}

TEST_F(JamAreaE2E, ExistingJamBaseKeepsItsMessagesAndNumberingGoesOn) {
  fs::create_directories(jam_base_.parent_path());
  testing_support::CreateBase(jam_base_, 1, 3, 1600000000);
  testing_support::AppendMessage(jam_base_, {"Sysop", "All", "Welcome", "Hello all\r", testing_support::kLocal, 1600000100, false});
  testing_support::AppendMessage(jam_base_, {"Bob", "Sysop", "Re: Welcome", "Thanks\r", testing_support::kLocal, 1600000200, false});
  const testing_support::Base old = testing_support::ReadBase(jam_base_);
  ASSERT_TRUE(old.ok) << old.problem;

  std::string out;
  ASSERT_EQ(Run("/S /M5", &out), 0) << out;
  testing_support::Base b = testing_support::ReadBase(jam_base_);
  ASSERT_TRUE(b.ok) << b.problem;
  ASSERT_EQ(b.messages.size(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b.messages[i].text, old.messages[i].text);
    EXPECT_EQ(b.messages[i].Field(testing_support::kSubject), old.messages[i].Field(testing_support::kSubject));
    EXPECT_EQ(b.messages[i].hdr_offset, old.messages[i].hdr_offset);
  }
  EXPECT_EQ(b.messages[2].number, 3u);
  EXPECT_EQ(b.messages[3].number, 4u);
  EXPECT_EQ(b.messages[3].Field(testing_support::kReceiverName), "ANN OTHER");
  EXPECT_EQ(b.active_msgs, 4u);
  EXPECT_EQ(b.mod_counter, old.mod_counter + 2);
  EXPECT_EQ(b.date_created, 1600000000u);
}

TEST_F(JamAreaE2E, RelativeJamBaseLiesInTheSystemDirectory) {
  // A DOS-style relative name, and vek_prg started from a node directory.
  Write("MESSAGES.RA", AreaRecord(1, "General", false, "") + AreaRecord(5, "Ratio letters", true, "JAM\\RATIO"));
  fs::create_directories(dir_ / "NODE1");
  std::string out;
  ASSERT_EQ(Run("/S /M5", &out, dir_ / "NODE1"), 0) << out;
  testing_support::Base b = testing_support::ReadBase(dir_ / "JAM" / "RATIO");
  ASSERT_TRUE(b.ok) << b.problem;
  EXPECT_EQ(b.messages.size(), 2u);
  EXPECT_FALSE(fs::exists(dir_ / "NODE1" / "JAM"));
}

TEST_F(JamAreaE2E, HudsonAreaOfTheSameBoardStillGetsItsLetters) {
  std::string out;
  ASSERT_EQ(Run("/S /M1", &out), 0) << out;
  EXPECT_EQ(fs::file_size(dir_ / "msghdr.bbs"), 2u * 187u);
  EXPECT_FALSE(fs::exists(testing_support::WithExtension(jam_base_, ".jhr")));
}

// The 2.x sample board of vek_mkboard, with Linux names and with DOS names
// on a mapped drive: one letter in its JAM area per user whose level the
// run changed, in the order of USERS.BBS.
TEST(JamSampleBoard, OneLetterPerChangedUserInTheJamArea) {
  for (const std::string drive : {"", "D"}) {
    SCOPED_TRACE(drive.empty() ? "Linux names" : "DOS names on drive D:");
    const fs::path dir = fs::temp_directory_path() / ("vek-jamsample-" + std::to_string(getpid()) + drive);
    fs::remove_all(dir);
    const std::string make = Quote(g_mkboard) + " --layout 2 --users 60" +
                             (drive.empty() ? "" : " --dos-drive " + drive) + " " + Quote(dir.string()) + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string users_file = (dir / "MSGBASE" / "USERS.BBS").string();
    const std::string users_before = testing_support::FileBytes(users_file);
    ASSERT_EQ(users_before.size() % 1016, 0u);

    const std::string env = drive.empty() ? "" : "VEK_DRIVE_" + drive + "=" + Quote(dir.string()) + " ";
    const std::string run = "cd " + Quote(dir.string()) + " && env -u VEK_SCREEN_DUMP " + env +
                            "RA=" + Quote(dir.string()) + " " + Quote(g_prg) + " /S /M6 >/dev/null 2>&1 </dev/null";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The changed users, read straight from the 1016-byte records: the name
    // at 0 (length byte first), the security level at 450.
    const std::string users_after = testing_support::FileBytes(users_file);
    ASSERT_EQ(users_after.size(), users_before.size());
    std::vector<std::string> changed;
    for (std::size_t at = 0; at < users_after.size(); at += 1016)
      if (users_after.compare(at + 450, 2, users_before, at + 450, 2) != 0)
        changed.push_back(users_after.substr(at + 1, static_cast<uint8_t>(users_after[at])));
    ASSERT_FALSE(changed.empty());

    testing_support::Base b = testing_support::ReadBase(dir / "JAM" / "RATIO");
    ASSERT_TRUE(b.ok) << b.problem;
    ASSERT_EQ(b.messages.size(), changed.size());
    EXPECT_EQ(b.active_msgs, changed.size());
    for (std::size_t i = 0; i < changed.size(); ++i) {
      const testing_support::Message& m = b.messages[i];
      EXPECT_EQ(m.Field(testing_support::kReceiverName), changed[i]);
      EXPECT_EQ(m.to_crc, testing_support::ReferenceCrc32(changed[i]));
      EXPECT_EQ(m.Field(testing_support::kSenderName), "Sam Sysop");
      EXPECT_EQ(m.Field(testing_support::kSubject), "Your ratio");
      EXPECT_EQ(m.number, i + 1);
      EXPECT_EQ(m.text.substr(m.text.size() - 17), "\r\r--- VEK v2.51\r\r");
    }
    EXPECT_FALSE(fs::exists(dir / "MSGBASE" / "msghdr.bbs")) << "nothing in the Hudson base";
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: jam_area_e2e_tests VEK_PRG VEK_MKBOARD\n");
    return 2;
  }
  vek::g_prg = argv[1];
  vek::g_mkboard = argv[2];
  return RUN_ALL_TESTS();
}
