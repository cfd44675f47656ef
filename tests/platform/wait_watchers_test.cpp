// The watchers of the program's waits: the soonest decides how long a wait
// sleeps, real clock waits look only while one is registered, and the
// line's own wait for room feeds an attached console of a headless door.
#include "platform/wait_watchers.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/clock_wait_hook.h"
#include "platform/remote/console_attach.h"
#include "platform/remote/console_socket.h"
#include "platform/line/fossil.h"
#include "tests/support/line_loopback.h"
#include "platform/pc/text_screen.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace vek::platform {
namespace {

int g_looks_a = 0, g_looks_b = 0;
int g_due_a = -1, g_due_b = -1;
const WaitWatcher kA{[](bool) { ++g_looks_a; }, [] { return g_due_a; }};
const WaitWatcher kB{[](bool) { ++g_looks_b; }, [] { return g_due_b; }};

TEST(WaitWatchers, TheSoonestDecidesAndWaitsLookOnlyWhileOneIsThere) {
  g_looks_a = g_looks_b = 0;
  AddWaitWatcher(&kA);
  AddWaitWatcher(&kA);  // once is enough
  AddWaitWatcher(&kB);
  const struct {
    const char* name;
    int a, b;
    uint32_t sleep;  // of a 250 ms wait
  } cases[] = {
      {"neither needs a look", -1, -1, 250},
      {"one needs one soon", 40, -1, 40},
      {"the sooner of two", 90, 30, 30},
      {"not later than the wait", 400, -1, 250},
      {"at once", 0, 60, 0},
  };
  for (const auto& c : cases) {
    g_due_a = c.a;
    g_due_b = c.b;
    EXPECT_EQ(RunClockWaitHook(250), c.sleep) << c.name;
  }
  EXPECT_EQ(g_looks_a, 5);
  EXPECT_EQ(g_looks_b, 5);
  g_due_a = g_due_b = -1;
  RealClock().WaitMs(1);
  EXPECT_GE(g_looks_a, 6);
  RemoveWaitWatcher(&kA);
  RemoveWaitWatcher(&kB);
  const int looked = g_looks_a + g_looks_b;
  RealClock().WaitMs(1);
  EXPECT_EQ(RunClockWaitHook(250), 250u);
  EXPECT_EQ(g_looks_a + g_looks_b, looked);
}

// A clock that moves a step at every look, so that the line's patience is
// counted in looks, not in how fast this machine is.
class SteppingClock final : public Clock {
 public:
  TimeOfDay Now() override { return {}; }
  CalendarDate Today() override { return {}; }
  uint64_t MonotonicMs() override { return now_ms_ += 1000; }
  void WaitMs(uint32_t ms) override { now_ms_ += ms; }

 private:
  uint64_t now_ms_ = 0;
};

// What the console has been sent so far: the last whole frame's bytes.
std::string LastFrame(int fd, std::string& pending) {
  char buf[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    const ssize_t got = recv(fd, buf, sizeof buf, 0);
    if (got <= 0) break;
    pending.append(buf, static_cast<std::size_t>(got));
  }
  std::string last;
  while (pending.size() >= 3) {
    const std::size_t length = static_cast<uint8_t>(pending[1]) | (static_cast<uint8_t>(pending[2]) << 8);
    if (pending.size() < 3 + length) break;
    if (pending[0] == console_message::kFrame) last = pending.substr(3, length);
    pending.erase(0, 3 + length);
  }
  return last;
}

// The caller stops reading while the door writes; the sysop watches from
// vek_console, the door headless. The screen the door drew before the write
// must reach the console while the write waits, not only once it gives up.
TEST(WaitWatchers, AttachedConsoleIsFedWhileAWriteWaitsOnAStuckLine) {
  const std::string dir = testing_support::MakeTempDir("vek-wait").string();
  testing_support::ScopedEnv socket_env("VEK_CONSOLE_SOCKET", nullptr);
  VideoMemory().Clear(0x07);
  ASSERT_TRUE(StartConsoleSocket(dir));
  const int console = DialConsoleSocket(dir + "/" + kConsoleSocketName);
  ASSERT_GE(console, 0);
  std::string pending;
  ASSERT_TRUE(testing_support::WaitUntil([&] { return !LastFrame(console, pending).empty(); },
                                         [] {
                                           LookDuringWait(true);
                                           testing_support::Rest();
                                         }))
      << "the console never had the screen it attached to";

  SocketPair pair = MakeTcpPair();
  ShrinkSocketBuffers(pair.a, 16384);
  ShrinkSocketBuffers(pair.b, 16384);
  testing_support::ScopedEnv com1("VEK_COM1", "fd:" + std::to_string(pair.a));
  SteppingClock clock;
  ScopedClock use_clock(clock);
  SetStalledLineLimitMs(3000);
  FossilDriver& driver = GetFossilDriver();
  ASSERT_EQ(driver.Initialise(0).ax, kFossilSignature);
  VideoMemory().SetCell(5, 10, 0xDB, 0x4E);  // drawn just before the write
  for (int i = 0; i < 512 * 1024 && (driver.Status() & fossil_status::kCarrier); ++i)
    driver.Transmit(static_cast<uint8_t>('a' + i % 26));
  EXPECT_FALSE(driver.Status() & fossil_status::kCarrier) << "the stuck write gave up";

  const std::string frame = LastFrame(console, pending);
  ASSERT_EQ(frame.size(), console_message::kFrameLength);
  const std::size_t cell = ((10 - 1) * 80 + (5 - 1)) * 2;
  EXPECT_EQ(static_cast<uint8_t>(frame[cell]), 0xDB);
  EXPECT_EQ(static_cast<uint8_t>(frame[cell + 1]), 0x4E);

  driver.Deinitialise();
  SetStalledLineLimitMs(0);
  StopConsoleSocket();
  close(console);
  CloseSocket(pair.a);
  CloseSocket(pair.b);
  VideoMemory().Clear(0x07);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vek::platform
