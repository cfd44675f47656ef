// DOOR32.SYS: the line it names and the endpoint that stands for it, with
// VEK_COMn still first; files made in a temporary directory.
#include "board/door32_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "door/door_flow.h"
#include "platform/fossil.h"
#include "platform/line_loopback.h"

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
    dir_ = fs::temp_directory_path() / ("vek_door32_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    unsetenv("VEK_COM2");
    platform::SetFallbackEndpoint(1, "");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    unsetenv("VEK_COM2");
    platform::SetFallbackEndpoint(1, "");
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_, old_;
};

TEST_F(Door32File, ReadsTheFirstTwoLinesInAnyLetterCase) {
  struct Case {
    const char* text;
    bool found;
    int type;
    long handle;
  } cases[] = {
      {"2\r\n0\r\n38400\r\nEleBBS\r\n", true, 2, 0},
      {"1\n14\n", true, 1, 14},
      {" 2 \r\n 7 \r\n", true, 2, 7},
      {"0\r\n", false, 0, 0},           // no handle line
      {"3\r\n5\r\n", false, 0, 0},      // no such type
      {"2\r\n-1\r\n", false, 0, 0},     // no such handle
      {"telnet\r\n5\r\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    Write("door32.sys", c.text);
    auto line = ReadDoor32Line();
    ASSERT_EQ(line.has_value(), c.found) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->CommType, c.type) << c.text;
    EXPECT_EQ(line->Handle, c.handle) << c.text;
  }
  fs::remove(dir_ / "door32.sys");
  Write("DOOR32.SYS", "2\r\n0\r\n");
  EXPECT_TRUE(ReadDoor32Line().has_value()) << "the upper-case name is found too";
  fs::remove(dir_ / "DOOR32.SYS");
  EXPECT_FALSE(ReadDoor32Line().has_value());
}

TEST_F(Door32File, TheLineBecomesThePortsEndpointUnlessVekComIsSet) {
  EXPECT_FALSE(TakeLineFromDoor32(1)) << "no file: nothing changes";
  EXPECT_EQ(platform::FossilEndpointName(1), "/dev/ttyS1");

  Write("door32.sys", "2\r\n0\r\n");
  EXPECT_FALSE(TakeLineFromDoor32(1));
  EXPECT_EQ(platform::FossilEndpointName(1), "stdio");
  EXPECT_TRUE(platform::EndpointIsStdio(1));

  // A raw socket on a telnet line gets the door's telnet; a terminal does not.
  platform::SocketPair pair = platform::MakeTcpPair();
  ASSERT_GE(pair.a, 0);
  Write("door32.sys", "2\r\n" + std::to_string(pair.a) + "\r\n");
  EXPECT_FALSE(TakeLineFromDoor32(1));
  EXPECT_EQ(platform::FossilEndpointName(1), "fd:" + std::to_string(pair.a) + ",telnet");
  platform::CloseSocket(pair.a);
  platform::CloseSocket(pair.b);
  platform::PtyPair pty = platform::OpenPty();
  if (pty.master >= 0) {
    Write("door32.sys", "2\r\n" + std::to_string(pty.master) + "\r\n");
    EXPECT_FALSE(TakeLineFromDoor32(1));
    EXPECT_EQ(platform::FossilEndpointName(1), "fd:" + std::to_string(pty.master));
    close(pty.master);
  }

  Write("door32.sys", "0\r\n0\r\n");
  EXPECT_TRUE(TakeLineFromDoor32(1)) << "type 0 is a local call";

  setenv("VEK_COM2", "tcp-listen:127.0.0.1:0", 1);
  Write("door32.sys", "2\r\n0\r\n");
  platform::SetFallbackEndpoint(1, "");
  EXPECT_FALSE(TakeLineFromDoor32(1));
  EXPECT_EQ(platform::FossilEndpointName(1), "tcp-listen:127.0.0.1:0") << "VEK_COMn wins";
  Write("door32.sys", "0\r\n0\r\n");
  EXPECT_FALSE(TakeLineFromDoor32(1)) << "even over a local line";
}

}  // namespace
}  // namespace vek
