// DOS names on a Linux board: drives, separators and letter case.
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_file.h"

namespace vek::platform {
namespace {

namespace fs = std::filesystem;

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vek_dospath_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "RA" / "MsgBase");
    std::ofstream(root_ / "RA" / "CONFIG.RA") << "x";
    std::ofstream(root_ / "RA" / "MsgBase" / "users.bbs") << "y";
    setenv("VEK_DRIVE_C", root_.c_str(), 1);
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
  EXPECT_TRUE(ResolveDosPath("c:/ra/config.ra").ok);
}

TEST_F(DosPathTest, EachPartMatchesWithoutRegardToCase) {
  EXPECT_EQ(ResolveDosPath("C:\\ra\\MSGBASE\\USERS.BBS").path,
            (root_ / "RA" / "MsgBase" / "users.bbs").string());
  EXPECT_TRUE(FileExists("c:\\ra\\config.ra"));
}

TEST_F(DosPathTest, LinuxPathsWorkAsTheyAre) {
  std::string linux_path = (root_ / "ra" / "msgbase").string() + "/";
  HostPath p = ResolveDosPath(linux_path);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.path, (root_ / "RA" / "MsgBase").string() + "/") << "the trailing separator is kept";
}

TEST_F(DosPathTest, NewFilesKeepTheCaseTheyWereGiven) {
  std::string name = (root_ / "ra" / "New.Log").string();
  auto f = DosFile::Create(name);
  ASSERT_TRUE(f);
  EXPECT_TRUE(fs::exists(root_ / "RA" / "New.Log"));
}

TEST_F(DosPathTest, AnUnmappedDriveIsAnErrorNamingTheSetting) {
  HostPath p = ResolveDosPath("Q:\\RA\\");
  EXPECT_FALSE(p.ok);
  EXPECT_NE(p.error.find("VEK_DRIVE_Q"), std::string::npos) << p.error;
}

TEST_F(DosPathTest, TextFilesReadAsPascalLines) {
  std::ofstream(root_ / "t.txt", std::ios::binary) << "one\r\ntwo\nthree\x1a" "after";
  auto lines = ReadTextLines((root_ / "t.txt").string());
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace vek::platform
