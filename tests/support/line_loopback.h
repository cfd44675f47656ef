// Loopback sockets for the line's tests and benchmarks: a caller that dials
// the door's tcp-listen endpoint, a connected pair of TCP sockets, a reader
// that drains a socket in the background, and the process's CPU time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace vek::platform {

// A TCP connection to host:port, retried until timeout_ms; -1 on failure.
int DialTcp(const std::string& host, int port, int timeout_ms);
// Writes all bytes (blocking); false when the peer is gone.
bool SendAll(int fd, std::string_view bytes);
// The same for a descriptor that is not a socket (a pty).
bool WriteAll(int fd, std::string_view bytes);
enum class ReadOutcome { Data, Timeout, Closed };
// Appends what arrives within timeout_ms.
ReadOutcome ReadWithin(int fd, std::string& out, int timeout_ms);
void CloseSocket(int fd);

// Two connected TCP sockets on 127.0.0.1.
struct SocketPair {
  int a = -1, b = -1;
};
SocketPair MakeTcpPair();
// Two connected UNIX-domain stream sockets; `a` stays open across exec, to
// be handed to a child program as its line.
SocketPair MakeUnixPair();

// Reads a socket to its end on a thread of its own, counting the bytes.
class Drain {
 public:
  explicit Drain(int fd);
  ~Drain();
  // Waits for the end of the stream; the number of bytes read.
  uint64_t Join();

 private:
  int fd_;
  uint64_t bytes_ = 0;
  std::thread thread_;
};

// A pseudo-terminal standing in for a serial port: the door opens the
// slave by its path as a device endpoint, the test plays the modem on the
// master. master is -1 when none could be had.
struct PtyPair {
  int master = -1;
  std::string slave_path;
};
PtyPair OpenPty();

// Shuts the sending side of a socket down (the reader then sees its end).
void ShutdownWrite(int fd);

// Asks for kernel send and receive buffers of about `bytes` on a socket, so
// that a peer that stops reading is felt after little output.
void ShrinkSocketBuffers(int fd, int bytes);

// CPU time (user + system) of this process so far, in milliseconds.
double ProcessCpuMs();

}  // namespace vek::platform
