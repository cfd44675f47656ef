// The real FOSSIL driver on fd:N endpoints over loopback sockets: queues,
// telnet in and out, lost carrier, hang-up, and endpoints that do not answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/line/fossil.h"
#include "tests/support/line_loopback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

namespace vek {
namespace {

namespace fs = platform::fossil_status;
using platform::FossilDriver;
using testing_support::WaitUntil;

class Endpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    pair_ = platform::MakeTcpPair();
    ASSERT_GE(pair_.a, 0);
    ASSERT_GE(pair_.b, 0);
  }
  void TearDown() override {
    driver().Deinitialise();
    unsetenv("VEK_COM1");
    platform::CloseSocket(pair_.a);
    platform::CloseSocket(pair_.b);
  }
  static FossilDriver& driver() { return platform::GetFossilDriver(); }
  // Opens COM1 on our end of the pair, with or without telnet.
  void Open(bool telnet) { OpenWith(telnet ? ",telnet" : ""); }
  void OpenWith(const std::string& flags) {
    std::string endpoint = "fd:" + std::to_string(pair_.a) + flags;
    setenv("VEK_COM1", endpoint.c_str(), 1);
    ASSERT_EQ(driver().Initialise(0).ax, platform::kFossilSignature);
  }
  // Lets the driver move bytes until the output is gone.
  void Flush() {
    EXPECT_TRUE(WaitUntil([] { return (driver().Status() & fs::kOutputEmpty) != 0; },
                          [] { driver().Wait(-1, 100); }))
        << "the driver never sent its output";
  }
  std::string Peer(std::size_t at_least) {
    std::string got;
    WaitUntil([&] { return got.size() >= at_least; }, [&] { platform::ReadWithin(pair_.b, got, 100); });
    return got;
  }
  // Feeds bytes from the peer and collects what the door receives.
  std::string Received(const std::string& bytes, std::size_t expected) {
    EXPECT_TRUE(platform::SendAll(pair_.b, bytes));
    std::string got;
    WaitUntil([&] { return got.size() >= expected; },
              [&] {
                driver().Wait(-1, 100);
                while (driver().Status() & fs::kInputReady) got += static_cast<char>(driver().Receive());
              });
    return got;
  }
  // Lets the driver look at the line until the caller counts as gone.
  static bool CarrierLost() {
    return WaitUntil([] { return !(driver().Status() & fs::kCarrier); }, [] { driver().Wait(-1, 100); });
  }
  platform::SocketPair pair_;
};

TEST_F(Endpoint, SendingQueuesUntilTheDriverWaits) {
  Open(false);
  driver().Transmit('h');
  driver().Transmit('i');
  EXPECT_FALSE(driver().Status() & fs::kOutputEmpty);  // queued, no system call yet
  Flush();
  EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
  EXPECT_EQ(Peer(2), "hi");
  EXPECT_TRUE(driver().Status() & fs::kCarrier);
}

// On a socket the queue holds 64 KB before the first write, so that a long
// display costs one write per 64 KB; all of it still reaches the caller.
TEST_F(Endpoint, ASocketLineQueuesALargeDisplayBeforeItsFirstWrite) {
  Open(false);
  const std::size_t kQueued = 60000;
  for (std::size_t i = 0; i < kQueued; ++i) driver().Transmit(static_cast<uint8_t>('a' + i % 26));
  std::string early;
  platform::ReadWithin(pair_.b, early, 20);
  EXPECT_EQ(early.size(), 0u) << "the queue was written before it was full";
  EXPECT_TRUE(driver().Status() & fs::kOutputRoom);
  platform::Drain peer(pair_.b);
  Flush();
  EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
  driver().Deinitialise();
  platform::ShutdownWrite(pair_.a);
  EXPECT_EQ(peer.Join(), kQueued);
}

TEST_F(Endpoint, PlainLinePassesEveryByte) {
  Open(false);
  const std::string all = std::string("\xff\r\0\n", 4);
  EXPECT_EQ(Received(all, 4), all);
}

TEST_F(Endpoint, TelnetDoublesIacOnOutput) {
  Open(true);
  driver().Transmit(0xFF);
  driver().Transmit('x');
  Flush();
  EXPECT_EQ(Peer(3), "\xff\xff" "x");
}

// A block far larger than the transmit queue, through each layer: the caller
// gets what Transmit byte by byte gives him.
TEST_F(Endpoint, BlockReachesTheCallerAsBytesOneByOneDo) {
  std::string text;
  for (int i = 0; text.size() < 100000; ++i)
    text += "\x1b[1;3" + std::to_string(i % 8) + "m\xDB\xB0 IAC \xFF form feed \f clear \x1b[2J line " +
            std::to_string(i) + "\n\r";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (const char* layers : {"", ",telnet", ",utf8", ",telnet,utf8"}) {
    SCOPED_TRACE(layers[0] ? layers : "no layer");
    std::string got[2];
    for (int by_block = 0; by_block < 2; ++by_block) {
      platform::SocketPair pair = platform::MakeTcpPair();
      std::string received;
      std::thread peer([&] {
        while (platform::ReadWithin(pair.b, received, 5000) == platform::ReadOutcome::Data) {
        }
      });
      setenv("VEK_COM1", ("fd:" + std::to_string(pair.a) + layers).c_str(), 1);
      ASSERT_EQ(driver().Initialise(0).ax, platform::kFossilSignature);
      if (by_block) {
        EXPECT_EQ(driver().TransmitBlock(bytes, text.size()), text.size());
      } else {
        for (uint8_t b : text) driver().Transmit(b);
      }
      driver().Deinitialise();
      platform::ShutdownWrite(pair.a);
      peer.join();
      platform::CloseSocket(pair.a);
      platform::CloseSocket(pair.b);
      got[by_block] = received;
    }
    EXPECT_GE(got[0].size(), text.size());
    EXPECT_TRUE(got[1] == got[0]) << got[1].size() << " bytes by block, " << got[0].size() << " one by one";
  }
}

// Once the caller has gone, a block is given up at the first byte.
TEST_F(Endpoint, BlockAfterTheCallerLeftTakesOneByte) {
  Open(false);
  platform::CloseSocket(pair_.b);
  pair_.b = -1;
  ASSERT_TRUE(CarrierLost()) << "the caller's leaving was never seen";
  const uint8_t text[] = "never sent";
  EXPECT_EQ(driver().TransmitBlock(text, sizeof text), 1u);
}

TEST_F(Endpoint, TelnetInputLosesCommandsAndLineEndPairs) {
  struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"negotiation", std::string("a\xff\xfb\x01" "b"), "ab"},
      {"subnegotiation", std::string("a\xff\xfa\x18\x01\xff\xf0" "b"), "ab"},
      {"doubled IAC", std::string("a\xff\xff" "b"), "a\xff" "b"},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"LF alone", "a\nb", "a\nb"},
  };
  Open(true);
  for (auto& c : cases) EXPECT_EQ(Received(c.in, c.out.size()), c.out) << c.name;
}

TEST_F(Endpoint, PeerClosingIsALostCarrierAtOnce) {
  Open(false);
  platform::CloseSocket(pair_.b);
  pair_.b = -1;
  EXPECT_TRUE(CarrierLost()) << "the caller's leaving was never seen";
  EXPECT_EQ(driver().Receive(), 0);  // a wait for a character does not hang
}

TEST_F(Endpoint, DtrOffShutsTheConnectionDown) {
  Open(false);
  driver().SetDtr(false);
  EXPECT_FALSE(driver().Status() & fs::kCarrier);
  std::string got;
  EXPECT_EQ(platform::ReadWithin(pair_.b, got, 2000), platform::ReadOutcome::Closed);
}

// A door that ends through the exit hook releases the line with its last
// screen still queued; the caller must get all of it, not a second's wait
// and nothing.
TEST_F(Endpoint, ReleaseSendsWhatIsStillQueued) {
  for (bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "plain");
    Open(telnet);
    std::string text;  // no CR or IAC, which telnet would change
    for (int i = 0; i < 600; ++i) text += "line " + std::to_string(i) + ".\n";
    for (char c : text) driver().Transmit(static_cast<uint8_t>(c));
    EXPECT_FALSE(driver().Status() & fs::kOutputEmpty);
    driver().Deinitialise();  // what the exit hook runs
    EXPECT_EQ(Peer(text.size()), text);
  }
}

// A ",auto" line asks the caller's terminal at the opening. The answer
// here is in the socket before the opening; what the caller typed with it
// reaches the door in the charset the answer chose.
TEST_F(Endpoint, AutoSpeaksWhatTheTerminalAnswers) {
  using platform::LineCharset;
  const std::string probe = "\r\xC3\xA4\x1b[6n", wipe = "\r      \r";
  const struct {
    const char* name;
    const char* flags;
    std::string answer;  // with what the caller typed around it
    LineCharset charset;
    std::string keys;    // what the door reads of it
    std::string box;     // what the door's "┌" becomes
  } cases[] = {
      {"UTF-8 terminal", ",auto", "\xC3\xA9\x1b[3;2Rx", LineCharset::Utf8, "\x82x", "\xE2\x94\x8C"},
      {"CP437 terminal", ",auto", "\x82\x1b[3;3Rx", LineCharset::Cp437, "\x82x", "\xDA"},
      {"UTF-8 through telnet", ",telnet,auto", "\xff\xfd\x01\x1b[1;2R\xff\xfb\x03x", LineCharset::Utf8, "x",
       "\xE2\x94\x8C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::SendAll(pair_.b, c.answer));
    OpenWith(c.flags);
    const platform::CallerTerminal t = driver().Terminal();
    EXPECT_EQ(t.charset, c.charset);
    EXPECT_TRUE(t.asked);
    EXPECT_TRUE(t.answered);
    Flush();
    std::string got = Peer(probe.size() + wipe.size());
    const std::size_t asked = got.find(probe);
    ASSERT_NE(asked, std::string::npos) << "not asked";
    // Telnet's own answers may come between; the door's text does not.
    EXPECT_NE(got.find(wipe, asked + probe.size()), std::string::npos) << "the question is not wiped";
    EXPECT_TRUE(got.ends_with(wipe));
    EXPECT_EQ(Received("", c.keys.size()), c.keys);
    driver().Transmit(0xDA);
    Flush();
    EXPECT_EQ(Peer(c.box.size()), c.box);
    TearDown();
    SetUp();
  }
}

// A terminal that does not answer gets CP437 after the second the line
// waits; its answer, when it comes after all, is no key. Other keys typed
// before and after it are.
TEST_F(Endpoint, AutoWithoutAnAnswerIsCp437AfterASecond) {
  const auto started = std::chrono::steady_clock::now();
  OpenWith(",auto");
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(waited, 1000);
  EXPECT_LT(waited, 5000);  // a second and the machine's own slowness, never a wait on the caller
  const platform::CallerTerminal t = driver().Terminal();
  EXPECT_EQ(t.charset, platform::LineCharset::Cp437);
  EXPECT_TRUE(t.asked);
  EXPECT_FALSE(t.answered);
  EXPECT_EQ(Received("k\x1b[24;2Rm", 2), "km") << "the late answer is dropped";
  // A lone ESC typed later reaches the door once the catcher's hold is
  // over; after the one answer every byte is a key again.
  EXPECT_EQ(Received("\x1b", 1), "\x1b");
  EXPECT_EQ(Received("\x1b[1;2R", 6), "\x1b[1;2R");
  driver().Transmit(0xDA);
  Flush();
  std::string got = Peer(1);
  EXPECT_EQ(got.back(), '\xDA');
}

// The caller who hangs up while the line waits for the answer ends the wait.
TEST_F(Endpoint, AutoEndsTheWaitAtAHangUp) {
  platform::CloseSocket(pair_.b);
  pair_.b = -1;
  const auto started = std::chrono::steady_clock::now();
  OpenWith(",auto");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  EXPECT_FALSE(driver().Status() & fs::kCarrier);
  EXPECT_FALSE(driver().Terminal().answered);
}

// Lines that are told what to speak never ask.
TEST_F(Endpoint, ForcedCharsetsAskNothing) {
  const struct {
    const char* flags;
    platform::LineCharset charset;
    std::string box;
  } cases[] = {
      {"", platform::LineCharset::Cp437, "\xDA"},
      {",cp437", platform::LineCharset::Cp437, "\xDA"},
      {",telnet,utf8", platform::LineCharset::Utf8, "\xE2\x94\x8C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    OpenWith(c.flags);
    EXPECT_EQ(driver().Terminal().charset, c.charset);
    EXPECT_FALSE(driver().Terminal().asked);
    driver().Transmit(0xDA);
    Flush();
    EXPECT_EQ(Peer(c.box.size()), c.box) << "the box character is the first byte sent";
    TearDown();
    SetUp();
  }
}

TEST_F(Endpoint, PurgeThrowsQueuedOutputAway) {
  Open(false);
  driver().Transmit('z');
  driver().PurgeOutput();
  EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
}

// A clock that moves a step at every look, so that a write's patience with
// the line is counted in looks, not in how fast this machine is.
class SteppingClock final : public platform::Clock {
 public:
  explicit SteppingClock(uint64_t step_ms) : step_ms_(step_ms) {}
  platform::TimeOfDay Now() override { return {}; }
  platform::CalendarDate Today() override { return {}; }
  uint64_t MonotonicMs() override { return now_ms_ += step_ms_; }
  void WaitMs(uint32_t ms) override { now_ms_ += ms; }
  uint64_t Elapsed() const { return now_ms_; }

 private:
  uint64_t step_ms_, now_ms_ = 0;
};

// Output far beyond what the queue and the kernel's small buffers hold.
class FullLine : public Endpoint {
 protected:
  static constexpr uint64_t kLimitMs = 8000;
  static constexpr std::size_t kBytes = 512 * 1024;
  void SetUp() override {
    Endpoint::SetUp();
    ShrinkBuffers();
    platform::SetStalledLineLimitMs(kLimitMs);
  }
  // Small enough to fill at once, large enough for loopback TCP to move
  // without waiting on its own timers.
  void ShrinkBuffers() {
    platform::ShrinkSocketBuffers(pair_.a, 16384);
    platform::ShrinkSocketBuffers(pair_.b, 16384);
  }
  void TearDown() override {
    platform::SetStalledLineLimitMs(0);
    Endpoint::TearDown();
  }
  // Sends it all, as the door's writes do, byte by byte.
  void SendAllOfIt() {
    for (std::size_t i = 0; i < kBytes; ++i) driver().Transmit(static_cast<uint8_t>('a' + i % 26));
  }
  SteppingClock clock_{1000};
  platform::ScopedClock use_clock_{clock_};
};

// The peer keeps the connection but never reads: the door's write must not
// wait for ever. The caller counts as gone, as on a dropped carrier, and
// what was queued for him is thrown away.
TEST_F(FullLine, APeerThatNeverReadsIsALostCarrier) {
  Open(false);
  SendAllOfIt();
  EXPECT_FALSE(driver().Status() & fs::kCarrier);
  EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
  EXPECT_EQ(driver().Receive(), 0);
  // Gone means gone: a later write costs nothing and sends nothing.
  driver().Transmit('z');
  EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
}

// A peer that reads, however long the whole takes, is waited for: the time
// counts from the last byte the line took, not from the start of the write.
TEST_F(FullLine, ALineThatTakesBytesIsWaitedFor) {
  for (bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "plain");
    platform::Drain peer(pair_.b);
    Open(telnet);
    const uint64_t started = clock_.Elapsed();
    SendAllOfIt();
    EXPECT_TRUE(driver().Status() & fs::kCarrier);
    EXPECT_GT(clock_.Elapsed() - started, 2 * kLimitMs);  // far longer than the limit in all
    Flush();
    EXPECT_TRUE(driver().Status() & fs::kOutputEmpty);
    driver().Deinitialise();
    platform::ShutdownWrite(pair_.a);
    EXPECT_EQ(peer.Join(), kBytes);
    if (!telnet) {  // a fresh connection for the telnet round
      Endpoint::TearDown();
      Endpoint::SetUp();
      ShrinkBuffers();
    }
  }
}

// A serial port (a pty whose modem lines the test plays): bytes pass, and a
// carrier that drops while nothing moves on the line is seen at the next wait.
TEST(SerialEndpoint, CarrierDropIsSeenWithNothingOnTheLine) {
  static bool carrier = true;
  platform::SetCarrierReader([](int, bool& dcd) {
    dcd = carrier;
    return true;
  });
  platform::PtyPair pty = platform::OpenPty();
  ASSERT_GE(pty.master, 0);
  testing_support::ScopedEnv com4("VEK_COM4", pty.slave_path);
  FossilDriver& driver = platform::GetFossilDriver();
  ASSERT_EQ(driver.Initialise(3).ax, platform::kFossilSignature);
  EXPECT_TRUE(driver.Status() & fs::kCarrier);
  ASSERT_TRUE(platform::WriteAll(pty.master, "k"));
  EXPECT_TRUE(WaitUntil([&] { return (driver.Status() & fs::kInputReady) != 0; }, [&] { driver.Wait(-1, 100); }))
      << "the modem's character never arrived";
  EXPECT_EQ(driver.Receive(), 'k');

  carrier = false;
  driver.Wait(-1, 3000);  // nothing comes, nothing goes: only the modem lines changed
  EXPECT_FALSE(driver.Status() & fs::kCarrier);

  driver.Deinitialise();
  platform::SetCarrierReader(nullptr);
  carrier = true;
  platform::CloseSocket(pty.master);
}

TEST(EndpointNames, ThatDoNotOpenGiveNoSignature) {
  testing_support::ScopedEnv com2("VEK_COM2", nullptr);
  for (const char* endpoint : {"/nonexistent/tty", "fd:", "fd:abc", "fd:987654", "tcp-listen:nonsense"}) {
    com2.Set(endpoint);
    EXPECT_NE(platform::GetFossilDriver().Initialise(1).ax, platform::kFossilSignature) << endpoint;
  }
}

TEST(EndpointNames, ThatDoNotOpenSayWhichAndWhy) {
  const struct {
    const char* endpoint;
    const char* reason;
  } cases[] = {
      {"/nonexistent/tty", "no device /nonexistent/tty: No such file or directory"},
      {"fd:abc", "fd:abc names no descriptor (fd:N, N a number of 0 or more)"},
      {"fd:987654", "descriptor 987654 is not open: Bad file descriptor"},
      {"tcp-listen:nonsense", "tcp-listen:nonsense has no port: tcp-listen:ADDR:PORT, such as tcp-listen:0.0.0.0:2323"},
      // Refused before anything is opened: the port would wrap, the option
      // would be taken for part of a device's name.
      {"tcp-listen:127.0.0.1:99999", "port 99999 is above 65535, the highest there is"},
      {"stdio,utf-8", "unknown line option ,utf-8 (the line options are ,telnet ,utf8 ,cp437 ,auto)"},
  };
  testing_support::ScopedEnv com2("VEK_COM2", nullptr);
  for (const auto& c : cases) {
    com2.Set(c.endpoint);
    platform::GetFossilDriver().Initialise(1);
    EXPECT_EQ(platform::FossilOpenFailure(),
              std::string("COM2: cannot open ") + c.endpoint + " (the endpoint in VEK_COM2): " + c.reason);
  }
  // A line that opens leaves no reason behind.
  platform::SocketPair pair = platform::MakeTcpPair();
  com2.Set("fd:" + std::to_string(pair.a));
  ASSERT_EQ(platform::GetFossilDriver().Initialise(1).ax, platform::kFossilSignature);
  EXPECT_EQ(platform::FossilOpenFailure(), "");
  platform::GetFossilDriver().Deinitialise();
  platform::CloseSocket(pair.a);
  platform::CloseSocket(pair.b);
}

TEST(EndpointNames, DefaultsAndStdio) {
  testing_support::ScopedEnv com3("VEK_COM3", nullptr);
  EXPECT_EQ(platform::FossilEndpointName(2), "/dev/ttyS2");
  EXPECT_FALSE(platform::EndpointIsStdio(2));
  com3.Set("stdio");
  EXPECT_TRUE(platform::EndpointIsStdio(2));
  com3.Set("stdio,telnet");
  EXPECT_TRUE(platform::EndpointIsStdio(2));
}

// The endpoint set for a port is the one opened, VEK_COMn or not, and its
// words say where it was named; cleared, VEK_COMn and the serial port count
// again.
TEST(EndpointNames, TheEndpointSetForAPortIsTheOneOpened) {
  testing_support::ScopedEnv com2("VEK_COM2", "tcp-listen:127.0.0.1:99999");
  platform::SocketPair pair = platform::MakeTcpPair();
  ASSERT_GE(pair.a, 0);
  platform::SetPortEndpoint(1, "fd:" + std::to_string(pair.a), false);
  EXPECT_EQ(platform::FossilEndpointName(1), "fd:" + std::to_string(pair.a));
  ASSERT_EQ(platform::GetFossilDriver().Initialise(1).ax, platform::kFossilSignature) << platform::FossilOpenFailure();
  platform::GetFossilDriver().Deinitialise();
  platform::CloseSocket(pair.a);
  platform::CloseSocket(pair.b);

  struct Case {
    bool from_environment;
    const char* where;
  } cases[] = {
      {true, " (the endpoint in VEK_COM2)"},
      {false, " (the line the board named, VEK_COM2 not being set)"},
  };
  for (const Case& c : cases) {
    platform::SetPortEndpoint(1, "stdio,utf-8", c.from_environment);
    platform::GetFossilDriver().Initialise(1);
    EXPECT_EQ(platform::FossilOpenFailure(),
              std::string("COM2: cannot open stdio,utf-8") + c.where +
                  ": unknown line option ,utf-8 (the line options are ,telnet ,utf8 ,cp437 ,auto)");
  }

  platform::ClearPortEndpoint(1);
  EXPECT_EQ(platform::FossilEndpointName(1), "tcp-listen:127.0.0.1:99999");
  EXPECT_TRUE(platform::EndpointNamedInEnvironment(1));
  com2.Set(nullptr);
  EXPECT_EQ(platform::FossilEndpointName(1), "/dev/ttyS1");
  EXPECT_FALSE(platform::EndpointNamedInEnvironment(1));
}

}  // namespace
}  // namespace vek
