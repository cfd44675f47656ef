// The FOSSIL driver on Linux: the caller's line behind an endpoint (serial
// device, fd:N, stdio, tcp-listen), with a transmit and a receive queue as a
// real FOSSIL has, so that sending a character costs no system call, and
// the telnet and UTF-8 layers between the queues and the door when asked.
// End of input, a hang-up signal or a failed write is a lost carrier at once.
// A ",auto" line asks the caller's terminal at the opening whether it takes
// UTF-8, and speaks what it answered.
//
// The door's bytes go: UTF-8 layer, telnet layer, transmit queue, endpoint.
// The caller's come back: endpoint, telnet layer, the catcher of the
// terminal's answer, UTF-8 layer, receive queue.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/line/byte_ring.h"
#include "platform/clock.h"
#include "platform/clock_wait_hook.h"
#include "platform/dos/dos_file.h"
#include "platform/environment.h"
#include "platform/line/fossil.h"
#include "platform/line/line_endpoint.h"
#include "platform/line/line_probe.h"
#include "platform/line/line_telnet.h"
#include "platform/program_exit.h"
#include "platform/signal_chain.h"
#include "platform/line/utf8_line.h"

namespace vek::platform {
namespace {

volatile std::sig_atomic_t g_hangup = 0;

// Dealt with: the caller has hung up, which the door sees at its next look
// at the carrier and ends the call for.
bool OnHangup(int) {
  g_hangup = 1;
  return true;
}

bool HungUp() { return g_hangup != 0; }

bool g_listen_notice = true;
bool g_caller_takes_ansi = true;
bool (*g_output_cut_off)() = nullptr;

// Why the last opening of an endpoint failed; the driver's answer has room
// only for "no driver", and a sysop needs the endpoint and the reason.
std::string g_open_failure;

// VEK_COMn of port 0..3 (COM1..COM4).
std::string VariableOf(uint8_t port) { return "VEK_COM" + std::to_string(port + 1); }

// "COM1: cannot open ENDPOINT (where it was named)", before the reason.
std::string OpenFailureHead(uint8_t port, const std::string& name) {
  return "COM" + std::to_string(port + 1) + ": cannot open " + name +
         (EndpointNamedInEnvironment(port) ? " (the endpoint in " + VariableOf(port) + ")"
                                           : " (the line the board named, " + VariableOf(port) + " not being set)");
}

// A line that has taken no byte for this long while output waits for room
// holds a caller who is gone: the same time the door waits on a silent
// caller when the board names none.
constexpr uint64_t kDefaultStalledLineMs = 300000;
uint64_t g_stalled_line_ms = kDefaultStalledLineMs;

class LineFossil final : public FossilDriver {
 public:
  ~LineFossil() override { Release(); }

  FossilInitResult Initialise(uint8_t port) override {
    if (endpoint_) return {kFossilSignature, kRevision};
    // A fresh line: nothing of an earlier session survives.
    lost_ = false;
    dcd_ = true;
    tx_.Clear();
    rx_.Clear();
    terminal_ = {};
    const std::string name = FossilEndpointName(port);
    const EndpointSetting setting = ParseEndpoint(name);
    g_open_failure.clear();
    if (std::optional<std::string> failure = EndpointFailure(port, /*in_call=*/true)) {
      g_open_failure = std::move(*failure);
      return {0, 0};
    }
    errno = 0;
    endpoint_ = OpenLineEndpoint(setting, {.announce = g_listen_notice, .hung_up = HungUp});
    if (!endpoint_) {
      const int reason = errno;
      g_open_failure = OpenFailureHead(port, name);
      if (reason != 0) g_open_failure += std::string(": ") + std::strerror(reason);
      return {0, 0};
    }
    if (endpoint_->WatchesCarrier()) dcd_ = endpoint_->CarrierNow();
    tx_capacity_ = endpoint_->OnSocket() ? kSocketTxQueue : kTxQueue;
    // Not restarted: a wait for the caller ends at the hang-up.
    AddSignalPart(OnHangup, {SIGHUP}, false);
    IgnoreSignal(SIGPIPE);
    if (setting.telnet) telnet_.emplace(&LineFossil::ToLine, &LineFossil::ToDoor, this, setting.negotiate);
    if (!exit_hook_added_) AddExitHook([this] { Release(); });
    exit_hook_added_ = true;
    if (setting.charset == CharsetChoice::Auto && g_caller_takes_ansi) AskTerminal();
    else if (setting.charset == CharsetChoice::Utf8) terminal_.charset = LineCharset::Utf8;
    if (terminal_.charset == LineCharset::Utf8) utf8_.emplace(g_caller_takes_ansi);
    // What the caller typed while the terminal was asked, read as what it speaks.
    const std::string typed = std::exchange(typed_while_asked_, {});
    PastReports(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
    return {kFossilSignature, kRevision};
  }

  void SetParameters(uint8_t parameter_byte) override {
    if (endpoint_) endpoint_->SetSpeed(parameter_byte);
  }

  void SetFlowControl(uint8_t mask) override {
    if (endpoint_) endpoint_->SetFlowControl(mask);
  }

  void Transmit(uint8_t ch) override {
    if (!Carrier()) return;
    if (TxFree() < kTxHeadroom) FlushForRoom();
    if (!Carrier()) return;  // gone while we waited: nothing more is queued for him
    Send(&ch, 1);
  }

  // The block in runs that are sure to fit the queue however the layers
  // grow them; a full queue is waited for as Transmit waits.
  std::size_t TransmitBlock(const uint8_t* bytes, std::size_t n) override {
    const std::size_t growth = Growth();
    std::size_t done = 0;
    while (done < n) {
      if (!Carrier()) return done + 1;  // as Transmit, the byte is dropped
      const std::size_t room = TxFree() > kTxHeadroom ? (TxFree() - kTxHeadroom) / growth : 0;
      if (room == 0) {
        FlushForRoom();
        continue;
      }
      const std::size_t run = std::min(n - done, room);
      Send(bytes + done, run);
      done += run;
    }
    return n;
  }

  uint8_t Receive() override {
    while (rx_.Empty() && Carrier()) Wait(-1, 1000);
    return rx_.Empty() ? 0 : rx_.Pop();
  }

  uint16_t Status() override {
    uint16_t status = 0;
    if (Carrier()) status |= fossil_status::kCarrier;
    if (!rx_.Empty()) status |= fossil_status::kInputReady;
    if (tx_.Empty()) status |= fossil_status::kOutputEmpty;
    if (TxFree() >= kTxHeadroom + Growth() * fossil_status::kOutputRoomBytes) status |= fossil_status::kOutputRoom;
    return status;
  }

  void Deinitialise() override { Release(); }

  void SetDtr(bool on) override {
    if (endpoint_ && endpoint_->SetDtr(on)) lost_ = true;
  }

  void PurgeOutput() override {
    tx_.Clear();
    if (endpoint_) endpoint_->PurgeOutput();
  }

  void Wait(int keyboard_fd, uint32_t timeout_ms) override {
    // Bytes held as the start of the terminal's answer are keys after all
    // when it goes no further: the wait ends in time to let them through.
    if (reports_ && reports_->Holding()) {
      const uint64_t now = GetClock().MonotonicMs(), until = reports_->HoldUntil();
      timeout_ms = static_cast<uint32_t>(std::min<uint64_t>(timeout_ms, until > now ? until - now : 0));
    }
    WaitForLine(keyboard_fd, timeout_ms);
    if (!reports_) return;
    reports_->Release(GetClock().MonotonicMs(), [this](const uint8_t* b, std::size_t n) { PastReports(b, n); });
    if (!asking_ && reports_->Report()) reports_.reset();  // the late answer came and was dropped
  }

  CallerTerminal Terminal() const override { return terminal_; }

  bool HasDtrWire() const override { return endpoint_ && endpoint_->HasDtrWire(); }

  void WaitSent(uint32_t at_most_ms) override {
    Clock& clock = GetClock();
    const uint64_t give_up = clock.MonotonicMs() + at_most_ms;
    // The kernel says nothing when its send queue empties: short looks,
    // each a wait in the kernel that the caller's going also ends.
    while (Carrier() && (!tx_.Empty() || endpoint_->UnsentInKernel() > 0) && clock.MonotonicMs() < give_up)
      Wait(-1, tx_.Empty() ? kSentLookMs : kRoomSliceMs);
  }

 private:
  static constexpr uint32_t kSentLookMs = 1;
  static constexpr uint8_t kRevision = 5;
  static constexpr std::size_t kReadChunk = 512;
  static constexpr std::size_t kTxHeadroom = 64;  // telnet may double a byte, and answers
  static constexpr uint32_t kCarrierPollMs = 250;
  static constexpr uint32_t kRoomSliceMs = 250;  // between looks at a line that takes nothing
  static constexpr uint32_t kFrameSliceMs = 40;  // no more often, for the sysop's screen
  static constexpr uint64_t kAnswerWaitMs = 1000;  // for the caller's terminal to say what it speaks

  // One wait in the kernel for the line, and the moves it allows.
  void WaitForLine(int keyboard_fd, uint32_t timeout_ms) {
    if (g_hangup) lost_ = true;
    pollfd fds[3];
    int n = 0, line_in = -1, line_out = -1;
    if (endpoint_ && !lost_) {
      if (rx_.Free() >= kReadChunk) {
        fds[n] = {endpoint_->InputFd(), POLLIN, 0};
        line_in = n++;
      }
      if (!tx_.Empty()) {
        if (line_in >= 0 && endpoint_->OutputFd() == endpoint_->InputFd()) {
          fds[line_in].events |= POLLOUT;
          line_out = line_in;
        } else {
          fds[n] = {endpoint_->OutputFd(), POLLOUT, 0};
          line_out = n++;
        }
      }
    }
    if (keyboard_fd >= 0) fds[n++] = {keyboard_fd, POLLIN, 0};
    // A modem's carrier drop wakes no poll (the port is opened CLOCAL), so a
    // serial line looks at DCD at least every few hundred milliseconds.
    const bool watch_dcd = endpoint_ && !lost_ && endpoint_->WatchesCarrier();
    if (watch_dcd) timeout_ms = std::min(timeout_ms, kCarrierPollMs);
    if (n == 0) {
      // No line to watch (closed, gone, or its input queue full): only time passes.
      WaitForKeyboard(-1, timeout_ms);
      if (watch_dcd) dcd_ = endpoint_->CarrierNow();
      return;
    }
    int timeout = timeout_ms > 0x7fffffffu ? -1 : static_cast<int>(timeout_ms);
    int ready = poll(fds, static_cast<nfds_t>(n), timeout);
    if (g_hangup) lost_ = true;
    if (watch_dcd) dcd_ = endpoint_->CarrierNow();
    if (ready <= 0) {
      GiveUpOnAStuckLine();
      return;
    }
    // A descriptor that is no longer open cannot bring the caller back.
    if ((line_in >= 0 && (fds[line_in].revents & POLLNVAL)) || (line_out >= 0 && (fds[line_out].revents & POLLNVAL))) {
      lost_ = true;
      return;
    }
    if (line_in >= 0 && (fds[line_in].revents & (POLLIN | POLLHUP | POLLERR))) ReadSome();
    if (line_out >= 0 && (fds[line_out].revents & (POLLOUT | POLLERR))) WriteSome();
    GiveUpOnAStuckLine();
  }

  bool Carrier() const { return endpoint_ && !lost_ && !g_hangup && dcd_; }

  // Room under the line's capacity. Bytes a layer queued past it (telnet's
  // answers) are held all the same and leave no room.
  std::size_t TxFree() const { return tx_.Size() >= tx_capacity_ ? 0 : tx_capacity_ - tx_.Size(); }

  // The most bytes one byte of the door's becomes on the line.
  std::size_t Growth() const { return utf8_ ? Utf8LineFilter::kMostBytesPerByte : telnet_ ? 2 : 1; }

  // Into the transmit queue. Output that starts to wait counts as taken
  // now, for the patience with a line that takes nothing.
  void Queue(const uint8_t* bytes, std::size_t n) {
    if (tx_.Empty() && n > 0) taken_at_ms_ = GetClock().MonotonicMs();
    tx_.Push(bytes, n);
  }

  // The door's bytes, through the layers, into the transmit queue.
  void Send(const uint8_t* bytes, std::size_t n) {
    if (utf8_) utf8_->Send(bytes, n, [this](const uint8_t* out, std::size_t m) { SendPastUtf8(out, m); });
    else SendPastUtf8(bytes, n);
  }
  void SendPastUtf8(const uint8_t* bytes, std::size_t n) {
    if (!telnet_) {
      Queue(bytes, n);
      return;
    }
    telnet_->Send(bytes, n);
    if (telnet_->Broken()) lost_ = true;
  }

  // The caller's bytes as the line delivered them, through the layers,
  // into the receive queue.
  void Arrived(const uint8_t* bytes, std::size_t n) {
    if (!telnet_) {
      ArrivedPastTelnet(bytes, n);
      return;
    }
    telnet_->Receive(bytes, n);
    if (telnet_->Broken()) lost_ = true;
  }
  void ArrivedPastTelnet(const uint8_t* bytes, std::size_t n) {
    if (!reports_) {
      PastReports(bytes, n);
      return;
    }
    reports_->Receive(bytes, n, GetClock().MonotonicMs(),
                      [this](const uint8_t* in, std::size_t m) { PastReports(in, m); });
  }
  void PastReports(const uint8_t* bytes, std::size_t n) {
    if (asking_) {
      // Kept for the charset the answer will choose; no more than the
      // receive queue could have held.
      const std::size_t kept = typed_while_asked_.size(), room = rx_.Free() > kept ? rx_.Free() - kept : 0;
      typed_while_asked_.append(reinterpret_cast<const char*>(bytes), std::min(n, room));
      return;
    }
    if (utf8_) utf8_->Receive(bytes, n, [this](const uint8_t* in, std::size_t m) { rx_.Push(in, m); });
    else rx_.Push(bytes, n);
  }

  // The caller's terminal, asked after the connection: it answers the
  // cursor position request in time or speaks CP437 as before. An answer
  // that comes later is still taken out of the input when it comes.
  void AskTerminal() {
    terminal_.asked = true;
    reports_.emplace();
    asking_ = true;
    const std::string_view probe = TerminalProbe();
    SendPastUtf8(reinterpret_cast<const uint8_t*>(probe.data()), probe.size());
    Clock& clock = GetClock();
    const uint64_t give_up = clock.MonotonicMs() + kAnswerWaitMs;
    for (uint64_t now = clock.MonotonicMs(); Carrier() && !reports_->Report() && now < give_up;
         now = clock.MonotonicMs())
      Wait(-1, static_cast<uint32_t>(give_up - now));
    asking_ = false;
    if (const std::optional<CursorReport> report = reports_->Report()) {
      terminal_.answered = true;
      if (ReportMeansUtf8(*report)) terminal_.charset = LineCharset::Utf8;
      reports_.reset();
    }
    const std::string_view wipe = TerminalProbeWipe();
    SendPastUtf8(reinterpret_cast<const uint8_t*>(wipe.data()), wipe.size());
  }

  // The telnet layer's two sides.
  static void ToLine(void* self, const uint8_t* bytes, std::size_t n) {
    static_cast<LineFossil*>(self)->Queue(bytes, n);
  }
  static void ToDoor(void* self, const uint8_t* bytes, std::size_t n) {
    static_cast<LineFossil*>(self)->ArrivedPastTelnet(bytes, n);
  }

  void ReadSome() {
    uint8_t buf[kReadChunk];
    std::size_t want = std::min(rx_.Free(), sizeof buf);
    ssize_t got = endpoint_->Read(buf, want);
    if (got == 0) {
      lost_ = true;  // the caller has gone
      return;
    }
    if (got < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lost_ = true;
      return;
    }
    Arrived(buf, static_cast<std::size_t>(got));
  }

  // As much as the line takes: the queue's second run (past the ring's
  // end) follows the first at once, so that a fast line gets the whole
  // queue per wake-up rather than half of it on average.
  void WriteSome() {
    for (int part = 0; part < 2; ++part) {
      std::size_t n = 0;
      const uint8_t* p = tx_.FrontRun(n);
      if (n == 0) return;
      ssize_t put = endpoint_->Write(p, n);
      if (put > 0) {
        tx_.Drop(static_cast<std::size_t>(put));
        taken_at_ms_ = GetClock().MonotonicMs();
        if (static_cast<std::size_t>(put) < n) return;
      } else {
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          lost_ = true;
          tx_.Clear();
        }
        return;
      }
    }
  }

  // A slow line is waited for as long as it takes bytes; a peer that keeps
  // the connection but reads nothing (a stuck client, a window that stays
  // shut, flow control held for ever) would otherwise hold every write of
  // the door, and with it the door's own time-outs, for good. Whoever waits
  // on the line (a write for room, the door for room or for its output to
  // drain while it watches the keys), output that has waited so long
  // without the line taking a byte is a caller gone, and is dropped.
  void GiveUpOnAStuckLine() {
    if (tx_.Empty() || !Carrier()) return;
    if (GetClock().MonotonicMs() - taken_at_ms_ < g_stalled_line_ms) return;
    lost_ = true;
    tx_.Clear();
  }

  // The transmit queue is full: wait in the kernel until the line takes
  // some, the sysop's screen kept drawn meanwhile.
  void FlushForRoom() {
    while (Carrier() && TxFree() < tx_capacity_ / 2) {
      // A caller who reads nothing must not keep a stop or a lost terminal
      // waiting until the line counts as stuck: the call ends now.
      if (g_output_cut_off && g_output_cut_off()) {
        lost_ = true;
        break;
      }
      // Woken for the screen's next frame, not for its keys: nothing here
      // reads them, so a pending lone ESC must not make this spin.
      Wait(-1, std::clamp(RunClockWaitHook(kRoomSliceMs), kFrameSliceMs, kRoomSliceMs));
    }
    if (!Carrier()) tx_.Clear();
  }

  void Release() {
    if (!endpoint_) return;
    // What is still queued goes out first, while the line is still ours to
    // wait on. A slow line may take its time as long as it takes bytes; a
    // second without progress, or a gone caller, does not hold us.
    for (int idle = 0; idle < 20 && !tx_.Empty() && Carrier(); ++idle) {
      const std::size_t queued = tx_.Size();
      Wait(-1, 50);
      if (tx_.Size() < queued) idle = -1;
    }
    telnet_.reset();
    utf8_.reset();
    reports_.reset();
    typed_while_asked_.clear();
    endpoint_.reset();
  }

  // A serial line or a pipe holds no more than a FOSSIL's queue would, so
  // that the door does not run far ahead of what the caller has seen. A
  // socket has its own large buffer in the kernel anyway; there the queue
  // is larger so that a long display costs the line one write, and one
  // wake-up of the other side, per 64 KB rather than per 16 KB.
  static constexpr std::size_t kTxQueue = 16384;
  static constexpr std::size_t kSocketTxQueue = 65536;
  std::size_t tx_capacity_ = kTxQueue;
  std::unique_ptr<LineEndpoint> endpoint_;  // null while the line is not open
  std::optional<Utf8LineFilter> utf8_;
  std::optional<TelnetFilter> telnet_;
  // While the terminal's answer to the probe may still come.
  std::optional<CursorReportCatcher> reports_;
  bool asking_ = false;            // the opening waits for the answer
  std::string typed_while_asked_;  // what the caller typed meanwhile
  CallerTerminal terminal_;
  bool lost_ = false;
  bool dcd_ = true;
  bool exit_hook_added_ = false;
  uint64_t taken_at_ms_ = 0;  // when the line last took bytes, to tell a slow line from a stuck one
  ByteRing<kSocketTxQueue> tx_;
  ByteRing<4096> rx_;
};

FossilDriver* g_driver = nullptr;

}  // namespace

// A driver without queues of its own (the fakes) takes the bytes one by one.
std::size_t FossilDriver::TransmitBlock(const uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    Transmit(bytes[i]);
    if ((Status() & fossil_status::kCarrier) == 0) return i + 1;
  }
  return n;
}

FossilDriver& GetFossilDriver() {
  static LineFossil real;
  return g_driver ? *g_driver : real;
}

void SetFossilDriver(FossilDriver* driver) { g_driver = driver; }

void SetListenNotice(bool on) { g_listen_notice = on; }

void SetCallerTakesAnsi(bool ansi) { g_caller_takes_ansi = ansi; }

void SetOutputCutOff(bool (*cut_off)()) { g_output_cut_off = cut_off; }

void SetStalledLineLimitMs(uint64_t ms) { g_stalled_line_ms = ms != 0 ? ms : kDefaultStalledLineMs; }

std::string FossilOpenFailure() { return g_open_failure; }

std::optional<std::string> EndpointFailure(uint8_t port, bool in_call) {
  const std::string name = FossilEndpointName(port);
  std::optional<std::string> problem = EndpointProblem(name, in_call);
  if (!problem) return std::nullopt;
  return OpenFailureHead(port, name) + ": " + *problem;
}

namespace {
// The endpoints the door decided for the ports; empty where nobody set one.
struct PortEndpoint {
  std::string name;
  bool from_environment = false;
};
PortEndpoint g_port_endpoint[4];

const PortEndpoint* SetEndpointOf(uint8_t port) {
  return port < 4 && !g_port_endpoint[port].name.empty() ? &g_port_endpoint[port] : nullptr;
}

std::string EnvironmentEndpoint(uint8_t port) { return GetEnv(VariableOf(port).c_str()); }
}  // namespace

bool EndpointNamedInEnvironment(uint8_t port) {
  if (const PortEndpoint* set = SetEndpointOf(port)) return set->from_environment;
  return !EnvironmentEndpoint(port).empty();
}

void SetPortEndpoint(uint8_t port, std::string endpoint, bool from_environment) {
  if (port < 4) g_port_endpoint[port] = {std::move(endpoint), from_environment};
}

void ClearPortEndpoint(uint8_t port) {
  if (port < 4) g_port_endpoint[port] = {};
}

std::string SerialPortDevice(uint8_t port) { return "/dev/ttyS" + std::to_string(port); }

std::string FossilEndpointName(uint8_t port) {
  if (const PortEndpoint* set = SetEndpointOf(port)) return set->name;
  std::string value = EnvironmentEndpoint(port);
  if (!value.empty()) return value;
  return SerialPortDevice(port);
}

bool DescriptorIsSocket(int fd) { return IsSocket(fd); }

bool EndpointIsStdio(uint8_t port) { return ParseEndpoint(FossilEndpointName(port)).kind == EndpointKind::Stdio; }

namespace {
std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}
}  // namespace

bool StandardErrorIsLine(uint8_t port) {
  const std::optional<FileIdentity> err = IdentityOf(STDERR_FILENO);
  if (!err) return false;
  const EndpointSetting setting = ParseEndpoint(FossilEndpointName(port));
  switch (setting.kind) {
    case EndpointKind::Stdio:
      return IdentityOf(STDIN_FILENO) == err || IdentityOf(STDOUT_FILENO) == err;
    case EndpointKind::Fd: {
      char* end = nullptr;
      const long fd = std::strtol(setting.target.c_str(), &end, 10);
      return end != setting.target.c_str() && *end == '\0' && fd >= 0 && fd <= 0x7fffffff &&
             IdentityOf(static_cast<int>(fd)) == err;
    }
    case EndpointKind::Device:
      return HostPathIdentity(setting.target) == err;
    case EndpointKind::TcpListen:
      return false;  // a caller who comes in later is never our standard error
  }
  return false;
}

void WaitForKeyboard(int keyboard_fd, uint32_t timeout_ms) {
  if (keyboard_fd >= 0) {
    pollfd fd{keyboard_fd, POLLIN, 0};
    poll(&fd, 1, timeout_ms > 0x7fffffffu ? -1 : static_cast<int>(timeout_ms));
    return;
  }
  // Nothing to wait on but time: slices, so that a scripted keyboard or a
  // flag set by a signal is seen in good time.
  GetClock().WaitMs(std::min<uint32_t>(timeout_ms, 250));
}

}  // namespace vek::platform
