// DOS names on a Linux board: drives, separators and letter case.
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos_file.h"
#include "tests/support/temp_dir.h"

namespace vek::platform {
namespace {

namespace fs = std::filesystem;

// Builds a small mixed-case tree under a fresh temporary directory and makes it drive C, so a DOS
// name in any case can be checked against the real spelling on disk.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::MakeTempDir("vek_dospath");
    fs::create_directories(root_ / "RA" / "MsgBase");
    // One byte each, so a later size of 1 shows that the file was not emptied. The temporary
    // stream closes at the end of the statement, which puts the byte on disk before a test looks.
    std::ofstream(root_ / "RA" / "CONFIG.RA") << "x";
    std::ofstream(root_ / "RA" / "MsgBase" / "users.bbs") << "y";
    setenv("VEK_DRIVE_C", root_.c_str(), 1);
    // Keeps a setting from the caller's environment from mapping Q, which one test needs unmapped.
    unsetenv("VEK_DRIVE_Q");
  }
  void TearDown() override {
    fs::remove_all(root_);
    unsetenv("VEK_DRIVE_C");
  }
  fs::path root_;
};

TEST_F(DosPathTest, DriveLettersMapThroughTheirSetting) {
  HostPath p = ResolveDosPath("C:\\RA\\CONFIG.RA");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.path, (root_ / "RA" / "CONFIG.RA").string());
  // Forward slashes and a small drive letter have to resolve too.
  EXPECT_TRUE(ResolveDosPath("c:/ra/config.ra").ok);
}

TEST_F(DosPathTest, EachPartMatchesWithoutRegardToCase) {
  EXPECT_EQ(ResolveDosPath("C:\\ra\\MSGBASE\\USERS.BBS").path,
            (root_ / "RA" / "MsgBase" / "users.bbs").string());
  EXPECT_TRUE(FileExists("c:\\ra\\config.ra"));
}

TEST_F(DosPathTest, LinuxPathsWorkAsTheyAre) {
  // Only the part below root_ is in the wrong case: ra/msgbase/ must come back as RA/MsgBase/.
  std::string linux_path = (root_ / "ra" / "msgbase").string() + "/";
  HostPath p = ResolveDosPath(linux_path);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.path, (root_ / "RA" / "MsgBase").string() + "/") << "the trailing separator is kept";
}

TEST_F(DosPathTest, NewFilesKeepTheCaseTheyWereGiven) {
  // The directory exists as RA and the file does not exist yet, so ra is matched to the disk while
  // New.Log is taken as written.
  std::string name = (root_ / "ra" / "New.Log").string();
  auto f = DosFile::Create(name);
  ASSERT_TRUE(f);
  EXPECT_TRUE(fs::exists(root_ / "RA" / "New.Log"));
}

// The message bases open their files this way: what is there is opened and
// kept, what is missing is made, and a file that is there but held by
// another program is never made anew over it.
TEST_F(DosPathTest, OpenOrCreateOpensMakesAndNeverCreatesOver) {
  namespace om = open_mode;
  auto there = DosFile::OpenOrCreate("c:\\ra\\config.ra", om::kReadWrite | om::kDenyNone);
  ASSERT_TRUE(there.file);
  EXPECT_FALSE(there.created);
  EXPECT_EQ(there.file->Size(), 1u) << "opened, not emptied";

  auto missing = DosFile::OpenOrCreate("C:\\RA\\MSGINFO.BBS", om::kReadWrite | om::kDenyNone);
  ASSERT_TRUE(missing.file);
  EXPECT_TRUE(missing.created);
  EXPECT_TRUE(fs::exists(root_ / "RA" / "MSGINFO.BBS"));

  // This handle lives to the end of the test, so the next open meets its deny-all. The size check
  // after it shows that the refused call left the byte alone.
  auto held = DosFile::Open("C:\\RA\\CONFIG.RA", om::kReadWrite | om::kDenyAll);
  ASSERT_TRUE(held);
  auto refused = DosFile::OpenOrCreate("C:\\RA\\CONFIG.RA", om::kReadWrite | om::kDenyWrite);
  EXPECT_FALSE(refused.file);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(fs::file_size(root_ / "RA" / "CONFIG.RA"), 1u);

  auto nowhere = DosFile::OpenOrCreate("C:\\NOWHERE\\MSGINFO.BBS", om::kReadWrite | om::kDenyNone);
  EXPECT_FALSE(nowhere.file);
  EXPECT_FALSE(nowhere.refused) << "no directory to make it in: not refused, just not made";
}

TEST_F(DosPathTest, AnUnmappedDriveIsAnErrorNamingTheSetting) {
  HostPath p = ResolveDosPath("Q:\\RA\\");
  EXPECT_FALSE(p.ok);
  EXPECT_NE(p.error.find("VEK_DRIVE_Q"), std::string::npos) << p.error;
}

TEST_F(DosPathTest, TextFilesReadAsPascalLines) {
  // The literal is split because a hex escape takes every hex digit after it, and the "a" of
  // "after" is one. CR LF and a bare LF both end a line. The 0x1A byte ends the text, so "three"
  // counts without a line end and "after" is dropped.
  std::ofstream(root_ / "t.txt", std::ios::binary) << "one\r\ntwo\nthree\x1a" "after";
  auto lines = ReadTextLines((root_ / "t.txt").string());
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace vek::platform
