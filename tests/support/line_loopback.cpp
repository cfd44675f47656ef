// Loopback sockets and CPU time, for the line's tests and benchmarks.
#include "tests/support/line_loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>

#include "platform/clock.h"

namespace vek::platform {

// The deadline is checked only after a failed attempt, so a timeout_ms of 0 still dials once. host
// must be a dotted IPv4 address: a name such as localhost fails inet_pton and gives -1 at once.
int DialTcp(const std::string& host, int port, int timeout_ms) {
  const uint64_t until = MachineMonotonicMs() + static_cast<uint64_t>(timeout_ms);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return -1;
  for (;;) {
    // A fresh socket for each attempt, since POSIX leaves the state of a socket unspecified once
    // its connect has failed.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    close(fd);
    if (MachineMonotonicMs() >= until) return -1;
    // poll with no descriptors is just a 50 ms sleep between attempts.
    poll(nullptr, 0, 50);
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error return; the SIGPIPE it would raise otherwise ends the process by default.
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

ReadOutcome ReadWithin(int fd, std::string& out, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up also wakes poll, so the end of the stream comes back as Closed from the recv below
  // and not as Timeout.
  if (poll(&p, 1, timeout_ms) <= 0) return ReadOutcome::Timeout;
  char buf[65536];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n <= 0) return ReadOutcome::Closed;
  out.append(buf, static_cast<std::size_t>(n));
  return ReadOutcome::Data;
}

void CloseSocket(int fd) {
  if (fd >= 0) close(fd);
}

SocketPair MakeTcpPair() {
  SocketPair pair;
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0 here, so the kernel picks a free one; getsockname writes it back
  // into addr for the connect below.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listener >= 0) close(listener);
    return pair;
  }
  pair.a = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // One thread can do both ends: the kernel finishes the handshake into the listener's backlog, so
  // connect returns before accept4 is called.
  if (connect(pair.a, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
    pair.b = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  return pair;
}

SocketPair MakeUnixPair() {
  SocketPair pair;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return pair;
  // Only b closes on exec. A child that inherited b as well would hold its own line's far end open
  // and not see the end when the test closes b.
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  pair.a = fds[0];
  pair.b = fds[1];
  return pair;
}

Drain::Drain(int fd) : fd_(fd) {
  // bytes_ is a plain integer that the thread alone changes while it runs; Join reads it only
  // after the thread has ended.
  thread_ = std::thread([this] {
    char buf[65536];
    for (;;) {
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes_ += static_cast<uint64_t>(n);
    }
  });
}

// Blocks until the stream ends, so the peer must be closed or shut down first. The descriptor
// stays open for the caller to close.
Drain::~Drain() {
  if (thread_.joinable()) thread_.join();
}

uint64_t Drain::Join() {
  if (thread_.joinable()) thread_.join();
  return bytes_;
}

PtyPair OpenPty() {
  PtyPair pty;
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return pty;
  // The slave can be opened only after grantpt and unlockpt, so the name is asked for last.
  // ptsname may return a static buffer, which the std::string assignment below copies.
  const char* name = (grantpt(fd) == 0 && unlockpt(fd) == 0) ? ptsname(fd) : nullptr;
  if (!name) {
    close(fd);
    return pty;
  }
  pty.master = fd;
  pty.slave_path = name;
  return pty;
}

void ShutdownWrite(int fd) { shutdown(fd, SHUT_WR); }

void ShrinkSocketBuffers(int fd, int bytes) {
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Seconds and microseconds to milliseconds: 1 s and 250000 us give 1250.0.
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace vek::platform
