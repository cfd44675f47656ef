// vek_console's answer when no door takes it: the sysop is told what is at
// the socket's path (nothing, a socket left by an ended door, or a file that
// is no socket at all), and the exit code is 1, before any terminal is
// touched.
#include "platform/remote/console_attach.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vek::platform {
namespace {

namespace fs = std::filesystem;

enum class AtPath { Nothing, StaleSocket, RegularFile, Directory };

struct Case {
  const char* name;
  AtPath at;
  const char* said;       // in the message
  const char* not_said;   // never in it
};

class ConsoleAttachRefusal : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-attach").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_P(ConsoleAttachRefusal, SaysWhatIsThereAndExits1) {
  const std::string path = dir_ + "/vek_door.sock";
  switch (GetParam().at) {
    case AtPath::Nothing:
      break;
    case AtPath::StaleSocket: {
      // Bound, then closed: the file stays and nobody listens.
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
      close(fd);
      break;
    }
    case AtPath::RegularFile:
      std::ofstream(path) << "the sysop's notes\n";
      break;
    case AtPath::Directory:
      fs::create_directory(path);
      break;
  }
  ::testing::internal::CaptureStderr();
  const int rc = AttachConsole(dir_, path);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1);
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_EQ(said.find(GetParam().not_said), std::string::npos) << said;
  if (GetParam().at == AtPath::RegularFile) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "the sysop's notes");  // looked at, never touched
  }
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleAttach, ConsoleAttachRefusal,
    ::testing::Values(Case{"NoSocket", AtPath::Nothing, "there is no console socket", "left over"},
                      Case{"StaleSocket", AtPath::StaleSocket, "left over from a door that has ended", "not a console socket"},
                      Case{"RegularFile", AtPath::RegularFile, "is not a console socket but a file", "left over"},
                      Case{"Directory", AtPath::Directory, "is not a console socket but a directory", "left over"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek::platform
