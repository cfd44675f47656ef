// Whether an endpoint text of VEK_COMn can be the caller's line, judged
// without taking a caller: every part of the text, the port and address of
// tcp-listen (the port bound and let go again), the serial device. The call
// asks before it opens and the check asks instead of opening, so that the
// two never disagree about a line.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/line/line_endpoint.h"

namespace vek::platform {
namespace {

constexpr const char* kLineOptions[] = {"telnet", "utf8", "cp437", "auto"};
constexpr char kLineOptionList[] = ",telnet ,utf8 ,cp437 ,auto";
constexpr char kEndpointKinds[] = "a serial device such as /dev/ttyS0, fd:N, stdio or tcp-listen:ADDR:PORT";

std::string SystemWords(int error) { return std::strerror(error); }

// "tcp:" or "telnet:" before anything else: a kind of endpoint we do not
// have, rather than a device path (which a scheme-like word never starts).
bool LooksLikeAKind(const std::string& base) {
  const std::size_t colon = base.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(base[i]);
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::string> DescriptorProblem(const std::string& number, bool descriptors_here) {
  if (!AllDigits(number)) return "fd:" + number + " names no descriptor (fd:N, N a number of 0 or more)";
  if (number.size() > 9) return "descriptor " + number + " is beyond any a process holds";
  if (descriptors_here && fcntl(std::stoi(number), F_GETFD) < 0)
    return "descriptor " + number + " is not open: " + SystemWords(errno);
  return std::nullopt;
}

// Binds the port as the call would and lets it go at once.
std::optional<std::string> ListenProblem(const std::string& address) {
  std::string host, port;
  if (!SplitListenAddress(address, host, port))
    return "tcp-listen:" + address + " has no port: tcp-listen:ADDR:PORT, such as tcp-listen:0.0.0.0:2323";
  if (!AllDigits(port)) return "port " + port + " is not a number of 1 to 65535 (0 for any free port)";
  if (port.size() > 5 || std::stol(port) > 65535) return "port " + port + " is above 65535, the highest there is";
  addrinfo* found = nullptr;
  if (const int failed = ResolveListenAddress(host, port, &found); failed != 0)
    return "the address " + host + " does not resolve: " + gai_strerror(failed);
  if (port == "0") {
    freeaddrinfo(found);
    return std::nullopt;
  }
  int why = 0;
  bool bound = false;
  for (addrinfo* a = found; a && !bound; a = a->ai_next) {
    const int s = BindListenSocket(*a);
    bound = s >= 0;
    if (bound) close(s);
    else why = errno;
  }
  freeaddrinfo(found);
  if (bound) return std::nullopt;
  const std::string where = (host.empty() ? std::string("any address") : host) + ", port " + port;
  if (why == EADDRINUSE) return "port " + port + " is in use: another program listens on " + where;
  if (why == EADDRNOTAVAIL) return "the address " + host + " is none of this machine's: " + SystemWords(why);
  return where + " cannot be bound: " + SystemWords(why);
}

std::optional<std::string> DeviceProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "no device " + path + ": " + SystemWords(errno);
  if (!S_ISCHR(st.st_mode)) return path + " is not a terminal (a serial device is)";
  // As the call opens it: no wait for a carrier, no controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path + " cannot be opened: " + SystemWords(errno);
  const bool terminal = isatty(fd) != 0;
  close(fd);
  if (!terminal) return path + " is not a terminal (a serial device is)";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> EndpointProblem(const std::string& text, bool descriptors_here) {
  if (text.empty()) return std::string("the endpoint is empty: ") + kEndpointKinds;
  const std::size_t comma = text.find(',');
  const std::string base = text.substr(0, comma);
  for (std::size_t at = comma; at != std::string::npos;) {
    const std::size_t next = text.find(',', at + 1);
    const std::string option = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    bool known = false;
    for (const char* o : kLineOptions) known = known || option == o;
    if (!known) return "unknown line option ," + option + " (the line options are " + kLineOptionList + ")";
    at = next;
  }
  if (base == "stdio") return std::nullopt;
  if (base == "fd" || base == "tcp-listen")
    return base + " needs " + (base == "fd" ? "a descriptor: fd:N" : "an address and a port: tcp-listen:ADDR:PORT");
  if (base.rfind("fd:", 0) == 0) return DescriptorProblem(base.substr(3), descriptors_here);
  if (base.rfind("tcp-listen:", 0) == 0) return ListenProblem(base.substr(11));
  if (LooksLikeAKind(base))
    return base.substr(0, base.find(':') + 1) + " is no kind of endpoint: " + kEndpointKinds;
  return DeviceProblem(base);
}

}  // namespace vek::platform
