// The FOSSIL driver on Linux: the caller's line behind an endpoint (serial
// device, fd:N, stdio, tcp-listen), with a transmit and a receive queue as a
// real FOSSIL has, so that sending a character costs no system call, and
// telnet spoken through libtelnet when asked. End of input, a hang-up signal
// or a failed write is a lost carrier at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/fossil.h"
#include "platform/program_exit.h"
#include "platform/sysop_terminal.h"
#include "platform/utf8_line.h"

namespace vek::platform {
namespace {

volatile std::sig_atomic_t g_hangup = 0;

void OnHangup(int) { g_hangup = 1; }

// Why the last opening of an endpoint failed; the driver's answer has room
// only for "no driver", and a sysop needs the endpoint and the reason.
std::string g_open_failure;

bool PortCarrier(int fd, bool& carrier) {
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
  carrier = (bits & TIOCM_CD) != 0;
  return true;
}

CarrierReader g_carrier_reader = PortCarrier;

// A line that has taken no byte for this long while output waits for room
// holds a caller who is gone: the same time the door waits on a silent
// caller when the board names none.
constexpr uint64_t kDefaultStalledLineMs = 300000;
uint64_t g_stalled_line_ms = kDefaultStalledLineMs;

// A fixed ring of bytes: constant time, no allocation after start.
template <std::size_t N>
class ByteQueue {
 public:
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  std::size_t Free() const { return N - count_; }
  bool Push(uint8_t b) {
    if (count_ == N) return false;
    data_[(head_ + count_) % N] = b;
    ++count_;
    return true;
  }
  uint8_t Pop() {
    uint8_t b = data_[head_];
    head_ = (head_ + 1) % N;
    --count_;
    return b;
  }
  void Clear() { head_ = count_ = 0; }
  // The longest run of queued bytes that lies in one piece of memory.
  const uint8_t* Front(std::size_t& n) const {
    n = std::min(count_, N - head_);
    return data_.data() + head_;
  }
  void Drop(std::size_t n) {
    head_ = (head_ + n) % N;
    count_ -= n;
  }

 private:
  std::array<uint8_t, N> data_{};
  std::size_t head_ = 0, count_ = 0;
};

enum class EndpointKind { Device, Fd, Stdio, TcpListen };

struct Endpoint {
  EndpointKind kind = EndpointKind::Device;
  std::string target;  // device path, descriptor number, or ADDR:PORT
  bool telnet = false;
  bool utf8 = false;  // the caller's terminal speaks UTF-8, not CP437
};

// Takes a trailing ",flag" off the text when it is there.
bool TakeFlag(std::string& rest, const std::string& flag) {
  const std::string suffix = "," + flag;
  if (rest.size() <= suffix.size() || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  rest.resize(rest.size() - suffix.size());
  return true;
}

Endpoint ParseEndpoint(const std::string& text) {
  Endpoint e;
  std::string rest = text;
  // The flags may come in either order.
  for (bool more = true; more;) {
    more = false;
    if (TakeFlag(rest, "telnet")) more = e.telnet = true;
    if (TakeFlag(rest, "utf8")) more = e.utf8 = true;
  }
  if (rest == "stdio") {
    e.kind = EndpointKind::Stdio;
  } else if (rest.rfind("fd:", 0) == 0) {
    e.kind = EndpointKind::Fd;
    e.target = rest.substr(3);
  } else if (rest.rfind("tcp-listen:", 0) == 0) {
    e.kind = EndpointKind::TcpListen;
    e.target = rest.substr(11);
    e.telnet = true;  // a caller who comes in by itself speaks telnet
  } else {
    e.kind = EndpointKind::Device;
    e.target = rest;
  }
  return e;
}

speed_t SpeedFromParameter(uint8_t parameter_byte) {
  switch (parameter_byte >> 5) {
    case 2: return B300;
    case 3: return B600;
    case 4: return B1200;
    case 5: return B2400;
    case 6: return B4800;
    case 7: return B9600;
    case 0: return B19200;
    default: return B38400;
  }
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void Note(const std::string& line) { WriteStderr("vek_door: " + line + "\n"); }

class LineFossil final : public FossilDriver {
 public:
  ~LineFossil() override { Release(); }

  FossilInitResult Initialise(uint8_t port) override {
    if (open_) return {kFossilSignature, kRevision};
    // A fresh line: nothing of an earlier session survives.
    lost_ = false;
    dcd_ = true;
    socket_ = false;
    after_cr_ = false;
    encoder_ = Utf8LineEncoder();
    decoder_ = Utf8LineDecoder();
    tx_.Clear();
    rx_.Clear();
    in_fd_ = out_fd_ = -1;
    const std::string name = FossilEndpointName(port);
    endpoint_ = ParseEndpoint(name);
    g_open_failure.clear();
    errno = 0;
    if (!OpenEndpoint()) {
      const int reason = errno;
      g_open_failure = "COM" + std::to_string(port + 1) + ": cannot open " + name +
                       (EndpointNamedInEnvironment(port)
                            ? " (the endpoint in VEK_COM" + std::to_string(port + 1) + ")"
                            : std::string(" (the line the board named, VEK_COM") + std::to_string(port + 1) +
                                  " not being set)");
      if (reason != 0) g_open_failure += std::string(": ") + std::strerror(reason);
      return {0, 0};
    }
    open_ = true;
    struct sigaction sa {};
    sa.sa_handler = OnHangup;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    if (endpoint_.telnet) {
      static const telnet_telopt_t kOptions[] = {
          {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
          {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
          {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
          {-1, 0, 0}};
      telnet_ = telnet_init(kOptions, &LineFossil::TelnetEvent, 0, this);
      if (endpoint_.kind == EndpointKind::TcpListen) {
        // Binary both ways, character at a time, and the door echoes.
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
      }
    }
    if (!exit_hook_added_) AddExitHook([this] { Release(); });
    exit_hook_added_ = true;
    return {kFossilSignature, kRevision};
  }

  void SetParameters(uint8_t parameter_byte) override {
    if (endpoint_.kind != EndpointKind::Device || in_fd_ < 0) return;
    termios tio{};
    if (tcgetattr(in_fd_, &tio) != 0) return;
    cfsetispeed(&tio, SpeedFromParameter(parameter_byte));
    cfsetospeed(&tio, SpeedFromParameter(parameter_byte));
    tcsetattr(in_fd_, TCSANOW, &tio);
  }

  void SetFlowControl(uint8_t mask) override {
    if (endpoint_.kind != EndpointKind::Device || in_fd_ < 0) return;
    termios tio{};
    if (tcgetattr(in_fd_, &tio) != 0) return;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (mask & 0x01) tio.c_iflag |= IXON;     // XON/XOFF on transmit
    if (mask & 0x08) tio.c_iflag |= IXOFF;    // XON/XOFF on receive
    if (mask & 0x02) tio.c_cflag |= CRTSCTS;  // CTS/RTS
    tcsetattr(in_fd_, TCSANOW, &tio);
  }

  void Transmit(uint8_t ch) override {
    if (!Carrier()) return;
    if (tx_.Free() < kTxHeadroom) FlushForRoom();
    if (!Carrier()) return;  // gone while we waited: nothing more is queued for him
    if (endpoint_.utf8) {
      const Utf8Out out = encoder_.Encode(ch);
      SendBytes(out.bytes, out.count);
    } else {
      SendBytes(&ch, 1);
    }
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
    return status;
  }

  void Deinitialise() override { Release(); }

  void SetDtr(bool on) override {
    if (!open_) return;
    switch (endpoint_.kind) {
      case EndpointKind::Device: {
        int bits = TIOCM_DTR;
        ioctl(in_fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
        break;
      }
      case EndpointKind::Fd:
      case EndpointKind::TcpListen:
        if (!on) {
          shutdown(in_fd_, SHUT_RDWR);
          lost_ = true;
        }
        break;
      case EndpointKind::Stdio:
        if (!on) {
          RestoreTty();
          if (in_fd_ >= 0) close(in_fd_);
          if (out_fd_ >= 0) close(out_fd_);
          in_fd_ = out_fd_ = -1;
          lost_ = true;
        }
        break;
    }
  }

  void PurgeOutput() override {
    tx_.Clear();
    if (endpoint_.kind == EndpointKind::Device && in_fd_ >= 0) tcflush(in_fd_, TCOFLUSH);
  }

  void Wait(int keyboard_fd, uint32_t timeout_ms) override {
    if (g_hangup) lost_ = true;
    pollfd fds[3];
    int n = 0, line_in = -1, line_out = -1;
    if (open_ && !lost_) {
      if (rx_.Free() >= kReadChunk) {
        fds[n] = {in_fd_, POLLIN, 0};
        line_in = n++;
      }
      if (!tx_.Empty()) {
        if (line_in >= 0 && out_fd_ == in_fd_) {
          fds[line_in].events |= POLLOUT;
          line_out = line_in;
        } else {
          fds[n] = {out_fd_, POLLOUT, 0};
          line_out = n++;
        }
      }
    }
    if (keyboard_fd >= 0) fds[n++] = {keyboard_fd, POLLIN, 0};
    // A modem's carrier drop wakes no poll (the port is opened CLOCAL), so a
    // serial line looks at DCD at least every few hundred milliseconds.
    const bool watch_dcd = endpoint_.kind == EndpointKind::Device && open_ && !lost_;
    if (watch_dcd) timeout_ms = std::min(timeout_ms, kCarrierPollMs);
    if (n == 0) {
      // No line to watch (closed, gone, or its input queue full): only time passes.
      WaitForKeyboard(-1, timeout_ms);
      if (watch_dcd) ReadCarrier();
      return;
    }
    int timeout = timeout_ms > 0x7fffffffu ? -1 : static_cast<int>(timeout_ms);
    int ready = poll(fds, static_cast<nfds_t>(n), timeout);
    if (g_hangup) lost_ = true;
    if (watch_dcd) ReadCarrier();
    if (ready <= 0) return;
    // A descriptor that is no longer open cannot bring the caller back.
    if ((line_in >= 0 && (fds[line_in].revents & POLLNVAL)) || (line_out >= 0 && (fds[line_out].revents & POLLNVAL))) {
      lost_ = true;
      return;
    }
    if (line_in >= 0 && (fds[line_in].revents & (POLLIN | POLLHUP | POLLERR))) ReadSome();
    if (line_out >= 0 && (fds[line_out].revents & (POLLOUT | POLLERR))) WriteSome();
  }

 private:
  static constexpr uint8_t kRevision = 5;
  static constexpr std::size_t kReadChunk = 512;
  static constexpr std::size_t kTxHeadroom = 64;  // telnet may double a byte, and answers
  static constexpr uint32_t kCarrierPollMs = 250;
  static constexpr uint32_t kRoomSliceMs = 250;  // between looks at a line that takes nothing
  static constexpr uint32_t kFrameSliceMs = 40;  // no more often, for the sysop's screen

  bool Carrier() const { return open_ && !lost_ && !g_hangup && dcd_; }

  void SendBytes(const uint8_t* bytes, std::size_t n) {
    if (telnet_) {
      telnet_send(telnet_, reinterpret_cast<const char*>(bytes), n);
    } else {
      for (std::size_t i = 0; i < n; ++i) tx_.Push(bytes[i]);
    }
  }

  // A byte of the caller's text after telnet: UTF-8 back to CP437 on a
  // ",utf8" line.
  void Arrived(uint8_t b) {
    if (!endpoint_.utf8) {
      rx_.Push(b);
      return;
    }
    uint8_t out[2];
    const int n = decoder_.Decode(b, out);
    for (int i = 0; i < n; ++i) rx_.Push(out[i]);
  }

  bool OpenEndpoint() {
    switch (endpoint_.kind) {
      case EndpointKind::Stdio:
        in_fd_ = 0;
        out_fd_ = 1;
        MakeTtyRaw(in_fd_);
        return true;
      case EndpointKind::Fd: {
        char* end = nullptr;
        long fd = std::strtol(endpoint_.target.c_str(), &end, 10);
        if (endpoint_.target.empty() || *end != '\0' || fd < 0) {
          errno = EINVAL;
          return false;
        }
        if (fcntl(static_cast<int>(fd), F_GETFD) < 0) return false;
        in_fd_ = out_fd_ = static_cast<int>(fd);
        socket_ = IsSocket(in_fd_);
        return true;
      }
      case EndpointKind::TcpListen:
        return Listen();
      case EndpointKind::Device:
        return OpenDevice();
    }
    return false;
  }

  bool OpenDevice() {
    int fd = open(endpoint_.target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
      cfmakeraw(&tio);
      tio.c_cflag |= CLOCAL | CREAD;  // the carrier is read from the modem lines
      tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // returning to the board keeps the line up
      tio.c_cc[VMIN] = 1;
      tio.c_cc[VTIME] = 0;
      tcsetattr(fd, TCSANOW, &tio);
    }
    in_fd_ = out_fd_ = fd;
    ReadCarrier();
    return true;
  }

  bool Listen() {
    const std::string& t = endpoint_.target;
    std::size_t colon = t.rfind(':');
    if (colon == std::string::npos) {
      errno = EINVAL;
      return false;
    }
    std::string host = t.substr(0, colon), service = t.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) {
      errno = EADDRNOTAVAIL;
      return false;
    }
    int listener = -1;
    for (addrinfo* a = found; a && listener < 0; a = a->ai_next) {
      int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) continue;
      int one = 1;
      setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      if (bind(s, a->ai_addr, a->ai_addrlen) == 0 && listen(s, 1) == 0) listener = s;
      else close(s);
    }
    freeaddrinfo(found);
    if (listener < 0) return false;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &len);
    char name[INET6_ADDRSTRLEN] = "?";
    int bound_port = 0;
    if (bound.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&bound);
      inet_ntop(AF_INET, &in->sin_addr, name, sizeof name);
      bound_port = ntohs(in->sin_port);
    } else if (bound.ss_family == AF_INET6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&bound);
      inet_ntop(AF_INET6, &in6->sin6_addr, name, sizeof name);
      bound_port = ntohs(in6->sin6_port);
    }
    // Said on standard error, so that whoever started the door can call it
    // (port 0 picks a free port); a sysop's screen is not scribbled on
    // without need.
    if (!SysopTerminalActive() || service == "0")
      Note("waiting for a caller on " + std::string(name) + ":" + std::to_string(bound_port));
    int fd = -1;
    do {
      fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !g_hangup);
    close(listener);
    if (fd < 0) return false;
    in_fd_ = out_fd_ = fd;
    socket_ = true;
    return true;
  }

  void MakeTtyRaw(int fd) {
    if (!isatty(fd) || tcgetattr(fd, &saved_tio_) != 0) return;
    termios raw = saved_tio_;
    cfmakeraw(&raw);
    if (tcsetattr(fd, TCSANOW, &raw) == 0) tty_changed_ = true;
  }

  void RestoreTty() {
    if (tty_changed_ && in_fd_ >= 0) tcsetattr(in_fd_, TCSANOW, &saved_tio_);
    tty_changed_ = false;
  }

  void ReadCarrier() {
    // A port without modem lines (a pty, a plain adapter) counts as carrier present.
    bool carrier = true;
    if (g_carrier_reader(in_fd_, carrier)) dcd_ = carrier;
  }

  void ReadSome() {
    uint8_t buf[kReadChunk];
    std::size_t want = std::min(rx_.Free(), sizeof buf);
    ssize_t got = socket_ ? recv(in_fd_, buf, want, MSG_DONTWAIT) : read(in_fd_, buf, want);
    if (got == 0) {
      lost_ = true;  // the caller has gone
      return;
    }
    if (got < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lost_ = true;
      return;
    }
    if (telnet_) {
      telnet_recv(telnet_, reinterpret_cast<const char*>(buf), static_cast<std::size_t>(got));
    } else {
      for (ssize_t i = 0; i < got; ++i) Arrived(buf[i]);
    }
  }

  void WriteSome() {
    std::size_t n = 0;
    const uint8_t* p = tx_.Front(n);
    if (n == 0) return;
    ssize_t put = socket_ ? send(out_fd_, p, n, MSG_DONTWAIT | MSG_NOSIGNAL) : write(out_fd_, p, n);
    if (put > 0) {
      tx_.Drop(static_cast<std::size_t>(put));
      taken_ += static_cast<uint64_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      lost_ = true;
      tx_.Clear();
    }
  }

  // The transmit queue is full: wait in the kernel until the line takes some.
  // A slow line is waited for as long as it takes bytes; a peer that keeps
  // the connection but reads nothing (a stuck client, a window that stays
  // shut, flow control held for ever) would otherwise hold every write of
  // the door, and with it the door's own time-outs, for good. The sysop's
  // screen is kept drawn meanwhile.
  void FlushForRoom() {
    Clock& clock = GetClock();
    uint64_t last_taken = clock.MonotonicMs();
    while (Carrier() && tx_.Free() < kTxQueue / 2) {
      const uint64_t taken = taken_;
      RefreshSysopTerminal();
      // Woken for the screen's next frame, not for its keys: nothing here
      // reads them, so a pending lone ESC must not make this spin.
      const int attention = SysopTerminalAttentionMs();
      Wait(-1, attention >= 0 ? std::clamp<uint32_t>(static_cast<uint32_t>(attention), kFrameSliceMs, kRoomSliceMs)
                              : kRoomSliceMs);
      const uint64_t now = clock.MonotonicMs();
      if (taken_ != taken) last_taken = now;
      else if (now - last_taken >= g_stalled_line_ms) lost_ = true;
    }
    if (!Carrier()) tx_.Clear();
  }

  void Release() {
    if (!open_) return;
    // What is still queued goes out first, while the line is still ours to
    // wait on. A slow line may take its time as long as it takes bytes; a
    // second without progress, or a gone caller, does not hold us.
    for (int idle = 0; idle < 20 && !tx_.Empty() && Carrier(); ++idle) {
      const std::size_t queued = tx_.Size();
      Wait(-1, 50);
      if (tx_.Size() < queued) idle = -1;
    }
    open_ = false;
    if (telnet_) telnet_free(telnet_);
    telnet_ = nullptr;
    RestoreTty();
    if (endpoint_.kind == EndpointKind::Device || endpoint_.kind == EndpointKind::TcpListen) {
      if (in_fd_ >= 0) close(in_fd_);
      in_fd_ = out_fd_ = -1;
    }
  }

  static void TelnetEvent(telnet_t*, telnet_event_t* ev, void* user) {
    auto* self = static_cast<LineFossil*>(user);
    switch (ev->type) {
      case TELNET_EV_DATA:
        for (std::size_t i = 0; i < ev->data.size; ++i) self->TelnetByteIn(static_cast<uint8_t>(ev->data.buffer[i]));
        break;
      case TELNET_EV_SEND:
        for (std::size_t i = 0; i < ev->data.size; ++i) self->tx_.Push(static_cast<uint8_t>(ev->data.buffer[i]));
        break;
      case TELNET_EV_ERROR:
        self->lost_ = true;
        break;
      default:
        break;  // commands and subnegotiations are not the caller's text
    }
  }

  // CR NUL and CR LF arrive as CR.
  void TelnetByteIn(uint8_t b) {
    bool after_cr = after_cr_;
    after_cr_ = b == 13;
    if (after_cr && (b == 0 || b == 10)) return;
    Arrived(b);
  }

  static constexpr std::size_t kTxQueue = 16384;
  Endpoint endpoint_;
  bool open_ = false;
  bool lost_ = false;
  bool dcd_ = true;
  bool socket_ = false;
  bool after_cr_ = false;
  bool tty_changed_ = false;
  bool exit_hook_added_ = false;
  termios saved_tio_{};
  int in_fd_ = -1, out_fd_ = -1;
  uint64_t taken_ = 0;  // bytes the line has taken, to tell a slow line from a stuck one
  telnet_t* telnet_ = nullptr;
  Utf8LineEncoder encoder_;
  Utf8LineDecoder decoder_;
  ByteQueue<kTxQueue> tx_;
  ByteQueue<4096> rx_;
};

FossilDriver* g_driver = nullptr;

}  // namespace

FossilDriver& GetFossilDriver() {
  static LineFossil real;
  return g_driver ? *g_driver : real;
}

void SetFossilDriver(FossilDriver* driver) { g_driver = driver; }

void SetCarrierReader(CarrierReader reader) { g_carrier_reader = reader ? reader : PortCarrier; }

void SetStalledLineLimitMs(uint64_t ms) { g_stalled_line_ms = ms != 0 ? ms : kDefaultStalledLineMs; }

std::string FossilOpenFailure() { return g_open_failure; }

namespace {
// The endpoints the door took from the board, for ports without VEK_COMn.
std::string g_fallback_endpoint[4];
}  // namespace

bool EndpointNamedInEnvironment(uint8_t port) {
  return !GetEnv(("VEK_COM" + std::to_string(port + 1)).c_str()).empty();
}

void SetFallbackEndpoint(uint8_t port, std::string endpoint) {
  if (port < 4) g_fallback_endpoint[port] = std::move(endpoint);
}

std::string FossilEndpointName(uint8_t port) {
  std::string name = "VEK_COM" + std::to_string(port + 1);
  std::string value = GetEnv(name.c_str());
  if (!value.empty()) return value;
  if (port < 4 && !g_fallback_endpoint[port].empty()) return g_fallback_endpoint[port];
  return "/dev/ttyS" + std::to_string(port);
}

bool DescriptorIsSocket(int fd) { return IsSocket(fd); }

bool EndpointIsStdio(uint8_t port) { return ParseEndpoint(FossilEndpointName(port)).kind == EndpointKind::Stdio; }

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
