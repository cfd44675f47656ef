// DOOR32.SYS as the board wrote it: the line it names (type and handle),
// the endpoint that stands for it, and the error that names the file and
// the line when it names none; files made in a temporary directory.
#include "board/door32_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

TEST(Door32Endpoint, EachLineTypeAndHandle) {
  struct Case {
    int type;
    long handle;
    bool socket;
    const char* endpoint;
  } cases[] = {
      {0, 5, true, ""},              // local, whatever the handle
      {1, 0, false, "stdio"},        {2, 0, true, "stdio"},
      // EleBBS on Linux: the caller on standard input and output, telnet done
      {1, -1, false, "stdio"},       {2, -1, false, "stdio"},  {2, -1, true, "stdio"},
      {1, 7, false, "fd:7"},         {1, 7, true, "fd:7"},  // serial: never telnet
      {2, 9, false, "fd:9"},                                 // a terminal from telnetd
      {2, 9, true, "fd:9,telnet"},                           // a raw socket
  };
  for (const Case& c : cases)
    EXPECT_EQ(Door32Endpoint({c.type, c.handle}, c.socket), c.endpoint)
        << c.type << " " << c.handle << " " << c.socket;
}

class Door32File : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek_door32");
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_, old_;
};

TEST_F(Door32File, ReadsTheFirstTwoLinesInAnyLetterCase) {
  struct Case {
    const char* text;
    int type;
    long handle;
  } cases[] = {
      {"2\r\n0\r\n38400\r\nEleBBS\r\n", 2, 0},
      {"1\n14\n", 1, 14},
      {" 2 \r\n 7 \r\n", 2, 7},
      {"0\r\n0", 0, 0},  // no line end after the last line
      {"1\n-1\n38400\nEleBBS\n", 1, -1},  // as EleBBS on Linux writes it
      {"2\n-1\n", 2, -1},                 // the same with its -XT switch
      {" 2 \r\n -1 \r\n", 2, -1},
  };
  for (const Case& c : cases) {
    Write("door32.sys", c.text);
    const Door32Reading reading = ReadDoor32Line();
    ASSERT_TRUE(reading.line.has_value()) << c.text << ": " << reading.error;
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.line->CommType, c.type) << c.text;
    EXPECT_EQ(reading.line->Handle, c.handle) << c.text;
  }
  fs::remove(dir_ / "door32.sys");
  Write("DOOR32.SYS", "2\r\n0\r\n");
  EXPECT_TRUE(ReadDoor32Line().line.has_value()) << "the upper-case name is found too";
  fs::remove(dir_ / "DOOR32.SYS");
  const Door32Reading none = ReadDoor32Line();
  EXPECT_FALSE(none.line.has_value());
  EXPECT_EQ(none.error, "") << "no file is no error";
}

// A DOOR32.SYS that is there but names no line is an error that names the
// file and the line, never a line or a local call.
TEST_F(Door32File, AFileThatNamesNoLineIsAnErrorNamingTheFileAndTheLine) {
  const std::string random = {'\x8e', '\x13', 'q', '\x00', '\xf1', '\n', '\x7f', '\x02', '\xc3', '\n', 'Z'};
  struct Case {
    std::string text;
    const char* error;  // after the file's path
  } cases[] = {
      {"", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is missing"},
      {std::string(4096, '\0'), ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) holds bytes that are no text"},
      {std::string(4096, '\xff'), ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) holds bytes that are no text"},
      {random, ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) holds bytes that are no text"},
      {"\x1a" "2\r\n0\r\n", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is missing"},  // Ctrl-Z ends it
      {"\r\n0\r\n", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is empty"},
      {"3\r\n5\r\n", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is \"3\""},
      {"telnet\r\n5\r\n", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is \"telnet\""},
      {"a very long first line indeed\r\n", ", line 1 (the line's type: 0 local, 1 serial, 2 telnet) is \"a very long first li...\""},
      {"0\r\n", ", line 2 (the line's handle, a descriptor number) is missing"},
      {"2\r\n-2\r\n", ", line 2 (the line's handle, a descriptor number) is \"-2\""},   // only -1 means stdio
      {"2\r\n-1x\r\n", ", line 2 (the line's handle, a descriptor number) is \"-1x\""},
      {"2\r\n- 1\r\n", ", line 2 (the line's handle, a descriptor number) is \"- 1\""},
      {"2\r\n\xff\xff\r\n", ", line 2 (the line's handle, a descriptor number) holds bytes that are no text"},
  };
  for (const Case& c : cases) {
    Write("DOOR32.SYS", c.text);
    const Door32Reading reading = ReadDoor32Line();
    EXPECT_FALSE(reading.line.has_value()) << ::testing::PrintToString(c.text);
    EXPECT_EQ(reading.error, (dir_ / "DOOR32.SYS").string() + c.error) << ::testing::PrintToString(c.text);
  }
}


}  // namespace
}  // namespace vek
