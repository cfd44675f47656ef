// What the FOSSIL driver's line is on the Linux side: one small class per
// kind of endpoint (a serial device, fd:N, stdio, tcp-listen) behind one
// interface. An endpoint moves blocks of bytes and knows its own modem
// controls; the queues, telnet and the UTF-8 translation sit above it in the
// driver and work over any kind alike.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct addrinfo;

namespace vek::platform {

enum class EndpointKind { Device, Fd, Stdio, TcpListen };

// What the line speaks to the caller's terminal: CP437 as the door writes
// it, UTF-8, or whichever the terminal answers to when asked.
enum class CharsetChoice : uint8_t { Cp437, Utf8, Auto };

// An endpoint text of VEK_COMn taken apart: the kind, its target, and the
// layers asked for after it.
struct EndpointSetting {
  EndpointKind kind = EndpointKind::Device;
  std::string target;  // device path, descriptor number, or ADDR:PORT
  bool telnet = false;
  // The door itself asks for binary mode, character mode and its own echo:
  // a caller who comes in by itself (tcp-listen) has nobody else to.
  bool negotiate = false;
  CharsetChoice charset = CharsetChoice::Cp437;
};

// ",telnet" and one of ",utf8", ",cp437", ",auto" may come in either order
// (of two charsets named, the last counts); tcp-listen implies telnet, and
// ",auto" unless a charset is named.
EndpointSetting ParseEndpoint(const std::string& text);

// Why the endpoint text cannot be the caller's line, judged without taking
// a caller (a tcp-listen port is bound and let go); nullopt when it can.
// Every part of the text counts: an option ParseEndpoint would pass over is
// named here. A descriptor of fd:N is looked up only when
// `descriptors_here` (the call, which holds what the board handed over).
std::optional<std::string> EndpointProblem(const std::string& text, bool descriptors_here);

bool IsSocket(int fd);

class LineEndpoint {
 public:
  virtual ~LineEndpoint() = default;  // gives back what it changed, closes what it opened
  LineEndpoint(const LineEndpoint&) = delete;
  LineEndpoint& operator=(const LineEndpoint&) = delete;

  // The descriptors the driver polls (one for both ways on most lines); -1
  // once the endpoint has closed them.
  int InputFd() const { return in_fd_; }
  int OutputFd() const { return out_fd_; }

  // As read(2) and write(2): the bytes moved, 0 at the end of input, -1
  // with errno. Never blocks on a socket.
  ssize_t Read(uint8_t* into, std::size_t n);
  ssize_t Write(const uint8_t* from, std::size_t n);

  // Functions 00h, 0Fh and 09h: only a serial port has a speed, flow
  // control and a UART's own output queue.
  virtual void SetSpeed(uint8_t /*parameter_byte*/) {}
  virtual void SetFlowControl(uint8_t /*mask*/) {}
  virtual void PurgeOutput() {}
  // Function 06h. True when dropping DTR has ended the call (the connection
  // shut, the descriptors closed); a modem's own drop is seen on its carrier.
  virtual bool SetDtr(bool on) = 0;
  // A modem hangs up on a DTR pulse; a line without a DTR wire (a socket,
  // telnet, stdio, a pipe) has no modem to pulse and is dropped at once.
  virtual bool HasDtrWire() const { return false; }
  // What the kernel still holds of what was sent on a socket (not yet taken
  // by the other side); 0 on any other line.
  std::size_t UnsentInKernel() const;

  // A modem's carrier drop wakes no poll: an endpoint with modem lines is
  // looked at between waits, and says here what the carrier is.
  bool WatchesCarrier() const { return watches_carrier_; }
  bool OnSocket() const { return socket_; }
  virtual bool CarrierNow() { return true; }

 protected:
  LineEndpoint() = default;
  int in_fd_ = -1, out_fd_ = -1;
  bool socket_ = false;  // recv/send, which never raise SIGPIPE and never block
  bool watches_carrier_ = false;
};

// What opening may need from the driver that owns the line.
struct EndpointOpening {
  // Say on standard error where a tcp-listen endpoint waits for its caller.
  bool announce = true;
  // A wait for the caller that a hang-up interrupts ends there.
  bool (*hung_up)() = nullptr;
};

// Opens the endpoint; nullptr with errno set when it cannot be opened.
std::unique_ptr<LineEndpoint> OpenLineEndpoint(const EndpointSetting& setting, const EndpointOpening& opening);

// One per kind, for OpenLineEndpoint.
std::unique_ptr<LineEndpoint> OpenSerialEndpoint(const std::string& device_path);
std::unique_ptr<LineEndpoint> OpenDescriptorEndpoint(const std::string& number);
std::unique_ptr<LineEndpoint> OpenStdioEndpoint();
std::unique_ptr<LineEndpoint> OpenListeningEndpoint(const std::string& address, const EndpointOpening& opening);
// The ADDR:PORT of tcp-listen taken apart (an IPv6 address may stand in
// brackets); false when it has no port.
bool SplitListenAddress(const std::string& address, std::string& host, std::string& port);
// The addresses to listen on, as getaddrinfo(3) returns them (0 or an
// EAI_ code); the caller frees what `found` holds.
int ResolveListenAddress(const std::string& host, const std::string& port, addrinfo** found);
// A socket bound to one of those as the line binds it (a port whose last
// caller left it in TIME_WAIT is free); -1 with errno when it cannot be.
int BindListenSocket(const addrinfo& a);
// A connected descriptor as a line (fd:N, or the caller a listener took);
// `owned` closes it with the endpoint.
std::unique_ptr<LineEndpoint> ConnectionEndpoint(int fd, bool owned);

}  // namespace vek::platform
