// tcp-listen:ADDR:PORT: waits for one caller, to run the door without a
// board. The caller taken is then a connection like fd:N, owned by the line.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/charset.h"
#include "platform/line/line_endpoint.h"

namespace vek::platform {

bool SplitListenAddress(const std::string& address, std::string& host, std::string& port) {
  // The last colon splits the text, so the colons inside an IPv6 address stay with the host:
  // "[::1]:2323" gives "[::1]" and "2323", and ":2323" gives an empty host.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  host = address.substr(0, colon);
  port = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return true;
}

int ResolveListenAddress(const std::string& host, const std::string& port, addrinfo** found) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With AI_PASSIVE, the null host passed for an empty one resolves to the wildcard address;
  // AI_NUMERICSERV refuses a service name in place of a port number.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  *found = nullptr;
  return getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, found);
}

int BindListenSocket(const addrinfo& a) {
  const int s = socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
  if (s < 0) return -1;
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(s, a.ai_addr, a.ai_addrlen) != 0) {
    // close() may overwrite errno, and callers read the reason for the failed bind from it.
    const int why = errno;
    close(s);
    errno = why;
    return -1;
  }
  return s;
}

std::unique_ptr<LineEndpoint> OpenListeningEndpoint(const std::string& address, const EndpointOpening& opening) {
  std::string host, service;
  if (!SplitListenAddress(address, host, service)) {
    errno = EINVAL;
    return nullptr;
  }
  addrinfo* found = nullptr;
  if (ResolveListenAddress(host, service, &found) != 0) {
    // getaddrinfo reports failure by its return value, so errno is set here for the caller, who
    // gets only nullptr.
    errno = EADDRNOTAVAIL;
    return nullptr;
  }
  int listener = -1;
  // The first address that both binds and listens wins; the rest of the list is not tried.
  for (addrinfo* a = found; a && listener < 0; a = a->ai_next) {
    const int s = BindListenSocket(*a);
    if (s < 0) continue;
    if (listen(s, 1) == 0) listener = s;
    else close(s);
  }
  freeaddrinfo(found);
  if (listener < 0) return nullptr;
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // With port 0 the kernel picks the port at bind, so the number to announce has to be read back
  // from the socket.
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
  if (opening.announce || service == "0")
    WriteStderr("vek_door: waiting for a caller on " + std::string(name) + ":" + std::to_string(bound_port) + "\n");
  int fd = -1;
  // A signal that interrupts the wait restarts it unless hung_up is set and returns true; any
  // other error ends it.
  do {
    fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR && !(opening.hung_up && opening.hung_up()));
  const int why = errno;
  // One caller is all the line takes, so the listening socket goes whether accept4 succeeded or
  // not.
  close(listener);
  if (fd < 0) {
    errno = why;
    return nullptr;
  }
  return ConnectionEndpoint(fd, true);
}

}  // namespace vek::platform
