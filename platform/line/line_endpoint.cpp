// The endpoint texts of VEK_COMn, the block moves every endpoint shares, and
// the connected descriptor: fd:N as the board hands it over, and the caller
// a tcp-listen endpoint took.
#include "platform/line/line_endpoint.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace vek::platform {
namespace {

// Takes a trailing ",flag" off the text when it is there.
bool TakeFlag(std::string& rest, const std::string& flag) {
  const std::string suffix = "," + flag;
  if (rest.size() <= suffix.size() || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  rest.resize(rest.size() - suffix.size());
  return true;
}

// A socket or a tty the line runs over as it is: hanging up shuts the
// connection down, and the descriptor is closed only when it is ours.
class Connection final : public LineEndpoint {
 public:
  Connection(int fd, bool owned) : owned_(owned) {
    in_fd_ = out_fd_ = fd;
    socket_ = IsSocket(fd);
  }
  ~Connection() override {
    if (owned_ && in_fd_ >= 0) close(in_fd_);
  }
  bool SetDtr(bool on) override {
    if (on) return false;
    shutdown(in_fd_, SHUT_RDWR);
    return true;
  }

 private:
  bool owned_;
};

}  // namespace

EndpointSetting ParseEndpoint(const std::string& text) {
  EndpointSetting e;
  std::string rest = text;
  std::optional<CharsetChoice> charset;  // the flags are taken from the end: the first found is the last named
  auto take_charset = [&](const char* flag, CharsetChoice choice) {
    if (!TakeFlag(rest, flag)) return false;
    if (!charset) charset = choice;
    return true;
  };
  for (bool more = true; more;) {
    more = false;
    if (TakeFlag(rest, "telnet")) more = e.telnet = true;
    if (take_charset("utf8", CharsetChoice::Utf8)) more = true;
    if (take_charset("cp437", CharsetChoice::Cp437)) more = true;
    if (take_charset("auto", CharsetChoice::Auto)) more = true;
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
    e.negotiate = true;
    // ... from a terminal nobody knows in advance.
    if (!charset) charset = CharsetChoice::Auto;
  } else {
    e.kind = EndpointKind::Device;
    e.target = rest;
  }
  e.charset = charset.value_or(CharsetChoice::Cp437);
  return e;
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

ssize_t LineEndpoint::Read(uint8_t* into, std::size_t n) {
  return socket_ ? recv(in_fd_, into, n, MSG_DONTWAIT) : read(in_fd_, into, n);
}

std::size_t LineEndpoint::UnsentInKernel() const {
  int queued = 0;
  if (!socket_ || out_fd_ < 0 || ioctl(out_fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

ssize_t LineEndpoint::Write(const uint8_t* from, std::size_t n) {
  return socket_ ? send(out_fd_, from, n, MSG_DONTWAIT | MSG_NOSIGNAL) : write(out_fd_, from, n);
}

std::unique_ptr<LineEndpoint> ConnectionEndpoint(int fd, bool owned) {
  return std::make_unique<Connection>(fd, owned);
}

std::unique_ptr<LineEndpoint> OpenDescriptorEndpoint(const std::string& number) {
  char* end = nullptr;
  const long fd = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0' || fd < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (fcntl(static_cast<int>(fd), F_GETFD) < 0) return nullptr;
  return ConnectionEndpoint(static_cast<int>(fd), false);
}

std::unique_ptr<LineEndpoint> OpenLineEndpoint(const EndpointSetting& setting, const EndpointOpening& opening) {
  switch (setting.kind) {
    case EndpointKind::Stdio: return OpenStdioEndpoint();
    case EndpointKind::Fd: return OpenDescriptorEndpoint(setting.target);
    case EndpointKind::TcpListen: return OpenListeningEndpoint(setting.target, opening);
    case EndpointKind::Device: return OpenSerialEndpoint(setting.target);
  }
  return nullptr;
}

}  // namespace vek::platform
