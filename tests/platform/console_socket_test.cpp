// The console socket in-process: its file (mode, a stale one replaced, a
// live one or a file that is no socket left alone, gone at the end), the
// console's frames and keys (an extended key's bytes together, the
// console's keys merged with the terminal's), the refusals, and a console
// that never reads, which must neither block the door nor get a torn frame.
#include "platform/remote/console_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/program_exit.h"
#include "platform/pc/text_screen.h"
#include "tests/support/fake_keyboard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace vek::platform {
namespace {

namespace fs = std::filesystem;

class ConsoleSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-console").string();
    path_ = dir_ + "/" + kConsoleSocketName;
    unsetenv("VEK_CONSOLE_SOCKET");
    VideoMemory().Clear(0x07);
  }
  void TearDown() override {
    StopConsoleSocket();
    for (int fd : open_) close(fd);
    fs::remove_all(dir_);
  }

  int Dial() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    open_.push_back(fd);
    return fd;
  }

  // A socket file at the path: listening (a live door) or left behind.
  int MakeSocketFile(bool listening) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    if (listening) {
      EXPECT_EQ(listen(fd, 1), 0);
      open_.push_back(fd);
      return fd;
    }
    close(fd);  // the file stays: nobody listens on it any more
    return -1;
  }

  // One whole message from the door, waiting as the door is pumped.
  struct Message {
    uint8_t type = 0;
    std::string body;
  };
  bool ReadMessage(int fd, Message& m, Keyboard* pump = nullptr) {
    std::string head;
    if (!ReadBytes(fd, head, 3, pump)) return false;
    m.type = static_cast<uint8_t>(head[0]);
    const std::size_t length = static_cast<uint8_t>(head[1]) | (static_cast<uint8_t>(head[2]) << 8);
    m.body.clear();
    return ReadBytes(fd, m.body, length, pump);
  }
  bool ReadBytes(int fd, std::string& out, std::size_t n, Keyboard* pump) {
    bool closed = false;
    testing_support::WaitUntil([&] { return closed || out.size() >= n; },
                               [&] {
                                 if (pump) pump->WaitDescriptor();  // a forced look, as before the door's wait
                                 pollfd p{fd, POLLIN, 0};
                                 if (poll(&p, 1, 10) <= 0) return;
                                 char buf[4096];
                                 ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
                                 if (got <= 0) closed = true;
                                 else out.append(buf, static_cast<std::size_t>(got));
                               });
    return !closed && out.size() == n;
  }

  std::string dir_, path_;
  std::vector<int> open_;
};

TEST_F(ConsoleSocketTest, SocketIsPrivateAndGoneAtTheEnd) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  StopConsoleSocket();
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
}

TEST_F(ConsoleSocketTest, ExitHooksRemoveTheSocket) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  RunExitHooks();
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
}

TEST_F(ConsoleSocketTest, StaleSocketOfAKilledDoorIsReplaced) {
  MakeSocketFile(false);
  ASSERT_TRUE(fs::exists(fs::symlink_status(path_)));
  ASSERT_TRUE(StartConsoleSocket(dir_));
  EXPECT_GE(Dial(), 0);
}

TEST_F(ConsoleSocketTest, LiveSocketOfAnotherDoorIsLeftAlone) {
  MakeSocketFile(true);
  struct stat before {}, after {};
  ASSERT_EQ(lstat(path_.c_str(), &before), 0);
  EXPECT_FALSE(StartConsoleSocket(dir_));
  ASSERT_EQ(lstat(path_.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  StopConsoleSocket();  // not ours: must stay
  EXPECT_TRUE(fs::exists(fs::symlink_status(path_)));
}

// A door that is stuck (its queue of connections full) is still a live door,
// and finding that out must not wait on it.
TEST_F(ConsoleSocketTest, StuckDoorOnTheNodeIsLiveAndNotWaitedOn) {
  const int listener = MakeSocketFile(true);
  ASSERT_GE(listener, 0);
  for (int i = 0; i < 8; ++i) {  // fill the queue, never accepting
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    open_.push_back(fd);
  }
  EXPECT_FALSE(StartConsoleSocket(dir_));
  EXPECT_TRUE(fs::exists(fs::symlink_status(path_)));
}

TEST_F(ConsoleSocketTest, FileThatIsNoSocketIsLeftAlone) {
  std::ofstream(path_) << "notes";
  EXPECT_FALSE(StartConsoleSocket(dir_));
  std::ifstream in(path_);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "notes");
}

TEST_F(ConsoleSocketTest, SettingMovesTheSocket) {
  const std::string moved = dir_ + "/elsewhere.sock";
  testing_support::ScopedEnv socket_env("VEK_CONSOLE_SOCKET", moved);
  EXPECT_EQ(ConsoleSocketPath("/anything"), moved);
  ASSERT_TRUE(StartConsoleSocket(dir_));
  EXPECT_TRUE(fs::exists(fs::symlink_status(moved)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
  StopConsoleSocket();
  EXPECT_FALSE(fs::exists(fs::symlink_status(moved)));
}

TEST_F(ConsoleSocketTest, AttachedConsoleIsSentTheScreenAndTheDoorEnd) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  VideoMemory().SetCell(3, 24, 0xC9, 0x1E);
  VideoMemory().cursor_column = 7;
  VideoMemory().cursor_row = 12;
  const int fd = Dial();
  ASSERT_GE(fd, 0);
  Message m;
  ASSERT_TRUE(ReadMessage(fd, m, &keyboard));
  ASSERT_EQ(m.type, console_message::kFrame);
  ASSERT_EQ(m.body.size(), console_message::kFrameLength);
  const std::size_t cell = ((24 - 1) * 80 + (3 - 1)) * 2;
  EXPECT_EQ(static_cast<uint8_t>(m.body[cell]), 0xC9);
  EXPECT_EQ(static_cast<uint8_t>(m.body[cell + 1]), 0x1E);
  EXPECT_EQ(m.body[4000], 7);
  EXPECT_EQ(m.body[4001], 12);
  EXPECT_TRUE(ConsoleAttached());
  // Nothing changed: nothing more is sent.
  keyboard.WaitDescriptor();
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  StopConsoleSocket();
  ASSERT_TRUE(ReadMessage(fd, m));
  EXPECT_EQ(m.type, console_message::kDoorEnded);
}

// Keys of the console and of the terminal, in the order the door reads
// them: an extended key's two bytes always together, even when the 0 and
// the scan code come in different writes.
TEST_F(ConsoleSocketTest, KeysArriveWholeBesideTheTerminals) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  FakeKeyboard terminal;
  Keyboard& keyboard = ConsoleKeyboard(terminal);
  const int fd = Dial();
  ASSERT_GE(fd, 0);
  Message m;
  ASSERT_TRUE(ReadMessage(fd, m, &keyboard));
  // A UNIX socket delivers at once: one look of the door takes what was sent.
  ASSERT_EQ(send(fd, "a\0", 2, 0), 2);  // 'a', then half of F2
  keyboard.WaitDescriptor();
  terminal.TypeExtended(0, 80);  // Down on the door's own terminal
  terminal.Type(0, 'x');
  std::vector<int> got;
  ASSERT_TRUE(keyboard.KeyWaiting());
  EXPECT_FALSE(keyboard.ExtendedKeyWaiting());
  got.push_back(keyboard.ReadKey());  // the console's 'a'
  // The console's F2 is not whole yet: the terminal's Down comes, whole.
  EXPECT_TRUE(keyboard.ExtendedKeyWaiting());
  got.push_back(keyboard.ReadKey());
  got.push_back(keyboard.ReadKey());
  ASSERT_EQ(send(fd, "\x3C", 1, 0), 1);  // the rest of F2
  keyboard.WaitDescriptor();
  EXPECT_TRUE(keyboard.ExtendedKeyWaiting());
  while (keyboard.KeyWaiting()) got.push_back(keyboard.ReadKey());
  EXPECT_EQ(got, (std::vector<int>{'a', 0, 80, 0, 60, 'x'}));
}

// The look just before the door's wait may take a key off the socket; the
// wait must still wake at once for it, not at its timeout.
TEST_F(ConsoleSocketTest, KeyTakenBeforeTheWaitStillWakesIt) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  const int fd = Dial();
  Message m;
  ASSERT_TRUE(ReadMessage(fd, m, &keyboard));
  pollfd idle{keyboard.WaitDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&idle, 1, 0), 0) << "nothing waits: the wait must sleep";
  const char up[] = {0, 72};
  ASSERT_EQ(send(fd, up, 2, 0), 2);
  pollfd p{keyboard.WaitDescriptor(), POLLIN, 0};  // takes the key into the door
  EXPECT_EQ(poll(&p, 1, 0), 1);
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_EQ(keyboard.ReadKey(), 72);
  pollfd after{keyboard.WaitDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&after, 1, 0), 0) << "the key was read: the wait must sleep again";
}

TEST_F(ConsoleSocketTest, SecondConsoleIsRefusedWithTheReason) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  const int first = Dial();
  Message m;
  ASSERT_TRUE(ReadMessage(first, m, &keyboard));
  ASSERT_EQ(m.type, console_message::kFrame);
  const int second = Dial();
  ASSERT_GE(second, 0);
  ASSERT_TRUE(ReadMessage(second, m, &keyboard));
  EXPECT_EQ(m.type, console_message::kRefused);
  EXPECT_NE(m.body.find("another console is already attached"), std::string::npos) << m.body;
  EXPECT_TRUE(ConsoleAttached());
  // Once the first detaches, a console may attach again.
  close(first);
  const int third = Dial();
  ASSERT_TRUE(ReadMessage(third, m, &keyboard));
  EXPECT_EQ(m.type, console_message::kFrame);
}

// A console that never reads: the door goes on drawing, each look costs no
// wait, and once the console reads it finds only whole frames, the last of
// them the screen as it is now.
TEST_F(ConsoleSocketTest, StuckConsoleNeitherBlocksNorGetsATornFrame) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  const int fd = Dial();
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 3000; ++i) {
    VideoMemory().SetCell(1 + i % 80, 1 + (i / 80) % 23, static_cast<uint8_t>('A' + i % 26), 0x07);
    keyboard.WaitDescriptor();  // forced: a frame whenever the socket has room
  }
  EXPECT_TRUE(ConsoleAttached());
  std::string last;
  Message m;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) {
      keyboard.WaitDescriptor();  // the door's next look sends the rest
      if (poll(&p, 1, 20) <= 0) break;
    }
    ASSERT_TRUE(ReadMessage(fd, m, &keyboard));
    ASSERT_EQ(m.type, console_message::kFrame);
    ASSERT_EQ(m.body.size(), console_message::kFrameLength);
    last = m.body;
  }
  ASSERT_FALSE(last.empty());
  for (int i = 0; i < TextScreen::kCells; ++i) {
    const uint16_t word = VideoMemory().Words()[i];
    ASSERT_EQ(static_cast<uint8_t>(last[2 * i]), static_cast<uint8_t>(word)) << "cell " << i;
  }
}

// The first change after a quiet spell goes out at the door's next look of
// any kind, even one made a moment after the last; the next one, made at
// once, waits for the frame period.
TEST_F(ConsoleSocketTest, FirstChangeAfterAQuietSpellGoesAtOnceTheNextIsPaced) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  const int fd = Dial();
  ASSERT_GE(fd, 0);
  Message m;
  ASSERT_TRUE(ReadMessage(fd, m, &keyboard));  // the screen on attaching
  usleep(50000);  // a quiet spell, longer than a frame period: the pause is what is tested
  keyboard.KeyWaiting();  // a look as the door's output makes them
  VideoMemory().SetCell(1, 1, 'Q', 0x07);
  keyboard.KeyWaiting();  // the next one, a moment later
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 0), 1) << "the change after the quiet spell was held back";
  ASSERT_TRUE(ReadMessage(fd, m));
  EXPECT_EQ(m.body[0], 'Q');
  VideoMemory().SetCell(1, 1, 'R', 0x07);
  keyboard.KeyWaiting();
  EXPECT_EQ(poll(&p, 1, 0), 0) << "a change right after a frame waits for the frame period";
}

// A change the pace holds back goes out during the door's next wait on the
// clock, once the frame period is over, not when that wait ends.
TEST_F(ConsoleSocketTest, HeldBackFrameGoesOutDuringAClockWait) {
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  const int fd = Dial();
  ASSERT_GE(fd, 0);
  Message m;
  ASSERT_TRUE(ReadMessage(fd, m, &keyboard));
  VideoMemory().SetCell(1, 1, 'S', 0x07);
  keyboard.KeyWaiting();  // too soon after the first frame: held back
  uint64_t arrived = 0;
  const uint64_t start = MachineMonotonicMs();
  std::thread reader([&] {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) == 1) arrived = MachineMonotonicMs();
  });
  GetClock().WaitMs(400);  // a pause, music, a delay of the line
  reader.join();
  ASSERT_NE(arrived, 0u);
  EXPECT_LT(arrived - start, 200u);
  ASSERT_TRUE(ReadMessage(fd, m));
  EXPECT_EQ(m.body[0], 'S');
}

// Another user may reach the socket only where its mode was loosened; the
// door still refuses by the peer's credentials.
TEST_F(ConsoleSocketTest, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  ASSERT_TRUE(StartConsoleSocket(dir_));
  NoKeyboard none;
  Keyboard& keyboard = ConsoleKeyboard(none);
  chmod(dir_.c_str(), 0755);
  chmod(path_.c_str(), 0666);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int fd = Dial();
    if (fd < 0) _exit(4);
    std::string head, body;
    char buf[512];
    for (;;) {
      ssize_t got = recv(fd, buf, sizeof buf, 0);
      if (got <= 0) break;
      head.append(buf, static_cast<std::size_t>(got));
    }
    const bool refused = head.size() > 3 && head[0] == console_message::kRefused &&
                         head.find("user id 65534") != std::string::npos;
    _exit(refused ? 0 : 5);
  }
  int status = 0;
  // The door's looks answer the child while it waits for its end.
  const bool ended = testing_support::WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; },
                                                [&] {
                                                  keyboard.WaitDescriptor();
                                                  testing_support::Rest();
                                                });
  ASSERT_TRUE(ended) << "the other user's dial never ended";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(ConsoleAttached());
}

}  // namespace
}  // namespace vek::platform
