// DOOR32.SYS taken for the call: the line it names becomes the port's
// endpoint, with VEK_COMn still first; files made in a temporary directory.
#include "board/door32_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "door/caller_line.h"
#include "platform/line/fossil.h"
#include "tests/support/line_loopback.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

// The line a call takes when DORINFO1.DEF names COM2.
CallerLine TakeComTwo() { return TakeCallerLine(ReadLineInputs(Text("COM2"), std::nullopt)); }

class Door32File : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek_door32");
    old_ = fs::current_path();
    fs::current_path(dir_);
    unsetenv("VEK_COM2");
    platform::ClearPortEndpoint(1);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    unsetenv("VEK_COM2");
    platform::ClearPortEndpoint(1);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_, old_;
};

// A DOOR32.SYS that is there but names no line gives the call nothing:
// no local call, no endpoint, and the reading's error.
TEST_F(Door32File, NothingIsTakenFromAFileThatNamesNoLine) {
  Write("DOOR32.SYS", std::string(64, '\0'));
  const CallerLine taken = TakeComTwo();
  EXPECT_FALSE(taken.local);
  EXPECT_NE(taken.error, "");
  EXPECT_EQ(platform::FossilEndpointName(1), "/dev/ttyS1");
}

TEST_F(Door32File, TheLineBecomesThePortsEndpointUnlessVekComIsSet) {
  EXPECT_FALSE(TakeComTwo().local) << "no file: nothing changes";
  EXPECT_EQ(platform::FossilEndpointName(1), "/dev/ttyS1");

  Write("door32.sys", "2\r\n0\r\n");
  EXPECT_FALSE(TakeComTwo().local);
  EXPECT_EQ(platform::FossilEndpointName(1), "stdio");
  EXPECT_TRUE(platform::EndpointIsStdio(1));

  // EleBBS on Linux: handle -1, serial or telnet, is the caller on standard
  // input and output, without the door's telnet.
  for (const char* text : {"1\n-1\n", "2\n-1\n"}) {
    platform::ClearPortEndpoint(1);
    Write("door32.sys", text);
    const CallerLine taken = TakeComTwo();
    EXPECT_FALSE(taken.local) << text;
    EXPECT_EQ(taken.error, "") << text;
    EXPECT_EQ(platform::FossilEndpointName(1), "stdio") << text;
    EXPECT_TRUE(platform::EndpointIsStdio(1)) << text;
  }

  // A raw socket on a telnet line gets the door's telnet; a terminal does not.
  platform::SocketPair pair = platform::MakeTcpPair();
  ASSERT_GE(pair.a, 0);
  Write("door32.sys", "2\r\n" + std::to_string(pair.a) + "\r\n");
  EXPECT_FALSE(TakeComTwo().local);
  EXPECT_EQ(platform::FossilEndpointName(1), "fd:" + std::to_string(pair.a) + ",telnet");
  platform::CloseSocket(pair.a);
  platform::CloseSocket(pair.b);
  platform::PtyPair pty = platform::OpenPty();
  if (pty.master >= 0) {
    Write("door32.sys", "2\r\n" + std::to_string(pty.master) + "\r\n");
    EXPECT_FALSE(TakeComTwo().local);
    EXPECT_EQ(platform::FossilEndpointName(1), "fd:" + std::to_string(pty.master));
    close(pty.master);
  }

  Write("door32.sys", "0\r\n0\r\n");
  EXPECT_TRUE(TakeComTwo().local) << "type 0 is a local call";

  setenv("VEK_COM2", "tcp-listen:127.0.0.1:0", 1);
  Write("door32.sys", "2\r\n0\r\n");
  platform::ClearPortEndpoint(1);
  EXPECT_FALSE(TakeComTwo().local);
  EXPECT_EQ(platform::FossilEndpointName(1), "tcp-listen:127.0.0.1:0") << "VEK_COMn wins";
  Write("door32.sys", "0\r\n0\r\n");
  EXPECT_FALSE(TakeComTwo().local) << "even over a local line";
  Write("door32.sys", std::string(16, '\xff'));
  EXPECT_EQ(TakeComTwo().error, "") << "nor is an unreadable one read";
}

}  // namespace
}  // namespace vek
