// Attaching to a door's console: connect, take the first answer (a frame or
// a refusal), then copy frames into this process's video memory for the
// terminal renderer and the keyboard's bytes into the socket, until the
// sysop detaches or the door ends.
#include "platform/remote/console_attach.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/remote/console_socket.h"
#include "platform/remote/console_stream.h"
#include "platform/pc/keyboard.h"
#include "platform/terminal/sysop_terminal.h"
#include "platform/pc/text_screen.h"

namespace vek::platform {
namespace {

constexpr int kFirstAnswerMs = 5000;

void Say(const std::string& line) { WriteStderr("vek_console: " + line + "\n"); }

int Connect(const std::string& node_dir, const std::string& path) {
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    Say("the console socket path " + path + " is too long");
    return -1;
  }
  const int fd = DialConsoleSocket(path);
  if (fd >= 0) return fd;
  const int why = errno;
  // A connect to a file that is no socket is refused just as one to a
  // socket nobody listens on: only the file's kind tells them apart.
  struct stat st {};
  if (why == ECONNREFUSED && lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
    Say("cannot reach a door on node " + node_dir + ": " + path + " is not a console socket but " +
        (S_ISDIR(st.st_mode) ? "a directory" : "a file of another kind"));
  } else if (why == ENOENT) {
    Say("no door is running on node " + node_dir + " (there is no console socket " + path + ")");
  } else if (why == ECONNREFUSED) {
    Say("no door is running on node " + node_dir + " (the console socket " + path +
        " is left over from a door that has ended)");
  } else if (why == EACCES || why == EPERM) {
    Say("the console of the door on node " + node_dir + " belongs to another user (" + path + ": " +
        std::strerror(why) + ")");
  } else {
    Say("cannot reach the door's console " + path + ": " + std::strerror(why));
  }
  return -1;
}

// The messages of the door as they come in pieces.
class MessageReader {
 public:
  enum class Got { Nothing, Frame, Refused, Ended, Closed };

  // Reads what the socket has now (waiting up to `wait_ms` for the first
  // byte) and returns the first whole message, if any.
  Got Read(int fd, int wait_ms) {
    Got got = Next();
    if (got != Got::Nothing) return got;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return Got::Nothing;
    uint8_t buf[8192];
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return Got::Closed;
    if (n < 0) return errno == EAGAIN || errno == EINTR ? Got::Nothing : Got::Closed;
    pending_.insert(pending_.end(), buf, buf + n);
    return Next();
  }

  // The text of the last refusal.
  const std::string& Text() const { return text_; }

 private:
  Got Next() {
    if (pending_.size() < kMessageHead.Size) return Got::Nothing;
    const uint8_t type = MessageType(pending_.data());
    const std::size_t length = MessageLength(pending_.data());
    if (pending_.size() < kMessageHead.Size + length) return Got::Nothing;
    const uint8_t* body = pending_.data() + kMessageHead.Size;
    Got got = Got::Nothing;
    if (type == console_message::kFrame && length == console_message::kFrameLength) {
      LoadFrame(body, VideoMemory());
      got = Got::Frame;
    } else if (type == console_message::kRefused) {
      text_.assign(reinterpret_cast<const char*>(body), length);
      got = Got::Refused;
    } else if (type == console_message::kDoorEnded) {
      got = Got::Ended;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(kMessageHead.Size + length));
    // A message of a kind this console does not know is passed over.
    return got == Got::Nothing ? Next() : got;
  }

  std::vector<uint8_t> pending_;
  std::string text_;
};

bool SendKeys(int fd, const uint8_t* keys, std::size_t n) {
  while (n > 0) {
    ssize_t put = send(fd, keys, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    keys += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

enum class End { Detached, DoorEnded, DoorGone, TerminalGone };

End Run(int fd, MessageReader& reader) {
  Keyboard& keyboard = SysopKeyboard();
  bool extended = false;  // the 0 of an extended key has been sent
  for (;;) {
    // Keys first: the sysop's detach must not wait behind frames.
    while (keyboard.KeyWaiting()) {
      const uint8_t key = keyboard.ReadKey();
      if (extended) {
        extended = false;
      } else if (key == kDetachKey) {
        return End::Detached;
      } else if (key == 0) {
        extended = true;
      }
      if (!SendKeys(fd, &key, 1)) return End::DoorGone;
    }
    for (;;) {
      MessageReader::Got got = reader.Read(fd, 0);
      if (got == MessageReader::Got::Nothing) break;
      if (got == MessageReader::Got::Ended) return End::DoorEnded;
      if (got == MessageReader::Got::Closed) return End::DoorGone;
    }
    RefreshSysopTerminal();
    pollfd fds[2] = {{fd, POLLIN, 0}, {keyboard.WaitDescriptor(), POLLIN, 0}};
    const int attention = SysopTerminalAttentionMs();
    poll(fds, fds[1].fd >= 0 ? 2 : 1, attention);
    if (fds[1].fd >= 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN))
      return End::TerminalGone;
  }
}

}  // namespace

int DialConsoleSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  const int why = errno;
  close(fd);
  errno = why;
  return -1;
}

int AttachConsole(const std::string& given_dir, const std::string& path) {
  // The node named as the sysop knows it: its full path, "." included.
  std::string node_dir = given_dir;
  if (char* full = realpath(given_dir.c_str(), nullptr)) {
    node_dir = full;
    std::free(full);
  }
  const int fd = Connect(node_dir, path);
  if (fd < 0) return 1;
  MessageReader reader;
  MessageReader::Got first = MessageReader::Got::Nothing;
  for (const uint64_t until = MachineMonotonicMs() + kFirstAnswerMs; first == MessageReader::Got::Nothing && MachineMonotonicMs() < until;)
    first = reader.Read(fd, static_cast<int>(until - MachineMonotonicMs()));
  if (first != MessageReader::Got::Frame) {
    close(fd);
    if (first == MessageReader::Got::Refused) Say("the door on node " + node_dir + " refused the console: " + reader.Text());
    else if (first == MessageReader::Got::Nothing)
      Say("the door on node " + node_dir + " does not answer on " + path +
          " (a door still waiting for its tcp-listen caller answers once the caller is on)");
    else Say("the door on node " + node_dir + " has ended");
    return first == MessageReader::Got::Ended || first == MessageReader::Got::Closed ? 0 : 1;
  }
  if (!StartSysopTerminal({.allowed = true, .leave_final_screen = true})) {
    close(fd);
    Say("needs a terminal to show the door's screen on (standard input and output, or /dev/tty)");
    return 1;
  }
  const End end = Run(fd, reader);
  RefreshSysopTerminal(true);
  StopSysopTerminal();
  close(fd);
  switch (end) {
    case End::Detached:
      Say("detached; the door on node " + node_dir + " runs on");
      break;
    case End::DoorEnded:
      Say("the door on node " + node_dir + " has ended");
      break;
    case End::DoorGone:
      Say("the door on node " + node_dir + " has gone (its console closed)");
      break;
    case End::TerminalGone:
      break;
  }
  return 0;
}

}  // namespace vek::platform
