// The console socket of a running door: one listening UNIX-domain socket,
// at most one attached console, frames sent without ever blocking and keys
// merged into the door's keyboard. Everything is non-blocking; the only
// place the door sleeps is its own wait, on an epoll descriptor that holds
// the terminal, the listening socket and the attached console.
#include "platform/remote/console_socket.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/line/byte_ring.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/signal_chain.h"
#include "platform/pc/text_screen.h"
#include "platform/wait_watchers.h"

namespace vek::platform {
namespace {

constexpr uint64_t kFrameMs = 33;   // about 30 frames a second, as the terminal
constexpr uint64_t kLookMs = 5;     // how often an unforced look at the socket is made
constexpr int kSendBuffer = 16384;  // a few frames: a stuck console holds little

struct Console {
  bool started = false;
  bool hook_added = false;
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  int listener = -1, client = -1, epoll = -1;
  // Readable while console keys wait in the ring: they were taken from the
  // socket, so without it the door's wait would not see them.
  int keys_waiting = -1;
  bool keys_signalled = false;
  int terminal_fd = -1;  // the terminal descriptor in the epoll set
  bool watching_out = false;

  // The message being sent: one frame (or a short notice) at a time.
  std::array<uint8_t, kMessageHead.Size + kScreenFrame.Size> out{};
  std::size_t out_length = 0, out_sent = 0;

  // What the console was last sent, to send only when something changed.
  ShownScreen sent;
  uint64_t last_frame_ms = 0, last_look_ms = 0;

  ByteRing<256> keys;  // whole keys only
  bool half_key = false;  // a 0 has come, its scan code not yet

};

Console& Con() {
  static Console console;
  return console;
}

// The path a signal handler may remove: no allocation there.
char g_signal_path[sizeof(sockaddr_un{}.sun_path)] = {};

void Note(const std::string& line) { WriteStderr("vek_door: " + line + "\n"); }

// The console socket's part in SIGTERM, SIGINT and SIGHUP: the socket file
// goes, then the signal goes on to the parts before (the terminal's, the
// line's) and to what the program had before.
bool OnStopSignal(int) {
  if (g_signal_path[0] != '\0') unlink(g_signal_path);
  g_signal_path[0] = '\0';
  return false;
}

void Watch(Console& c, int fd, uint32_t events, int op) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  epoll_ctl(c.epoll, op, fd, &ev);
}

void WatchOutput(Console& c, bool on) {
  if (c.client < 0 || c.watching_out == on) return;
  Watch(c, c.client, EPOLLIN | (on ? EPOLLOUT : 0u), EPOLL_CTL_MOD);
  c.watching_out = on;
}

// Keeps the keys-waiting descriptor readable exactly while keys wait.
void SignalKeys(Console& c) {
  const bool want = !c.keys.Empty();  // half a key waits on the socket itself
  if (c.keys_waiting < 0 || want == c.keys_signalled) return;
  uint64_t value = 1;
  if (want) (void)!write(c.keys_waiting, &value, sizeof value);
  else (void)!read(c.keys_waiting, &value, sizeof value);
  c.keys_signalled = want;
}

void Detach(Console& c) {
  if (c.client < 0) return;
  epoll_ctl(c.epoll, EPOLL_CTL_DEL, c.client, nullptr);
  close(c.client);
  c.client = -1;
  c.watching_out = false;
  c.out_length = c.out_sent = 0;
  c.keys.Clear();
  c.half_key = false;
  SignalKeys(c);
}

// The body, when there is one, is already in place after the head.
void PutMessage(Console& c, uint8_t type, uint16_t length) {
  StoreMessageHead(c.out.data(), type, length);
  c.out_length = kMessageHead.Size + length;
  c.out_sent = 0;
}

// Sends what the socket takes now; the rest waits for the next look.
void Flush(Console& c) {
  while (c.client >= 0 && c.out_sent < c.out_length) {
    ssize_t put = send(c.client, c.out.data() + c.out_sent, c.out_length - c.out_sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      c.out_sent += static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      Detach(c);
      return;
    }
  }
  if (c.client < 0) return;
  if (c.out_sent == c.out_length) c.out_length = c.out_sent = 0;
  WatchOutput(c, c.out_length != 0);
}

void SendFrame(Console& c, uint64_t now) {
  const TextScreen& s = VideoMemory();
  StoreFrame(s, c.out.data() + kMessageHead.Size);
  PutMessage(c, console_message::kFrame, console_message::kFrameLength);
  c.sent.Take(s);
  c.last_frame_ms = now;
  Flush(c);
}

// A refused peer is told why in one message and let go; a short message
// always fits an empty socket, and nothing waits if it does not.
void Refuse(int fd, const std::string& why) {
  std::string message(kMessageHead.Size, '\0');
  StoreMessageHead(reinterpret_cast<uint8_t*>(message.data()), console_message::kRefused,
                   static_cast<uint16_t>(why.size()));
  message += why;
  (void)!send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  close(fd);
}

void AcceptWaiting(Console& c) {
  for (;;) {
    int fd = accept4(c.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    const uid_t own = geteuid();
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
      Refuse(fd, "the door cannot tell which user you are");
    } else if (peer.uid != own && peer.uid != 0) {
      Refuse(fd, "this door runs as user id " + std::to_string(own) + " and takes a console only from that user or root; you are user id " +
                     std::to_string(peer.uid));
    } else if (c.client >= 0) {
      Refuse(fd, "another console is already attached to this door; detach it first");
    } else {
      c.client = fd;
      int size = kSendBuffer;
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
      Watch(c, fd, EPOLLIN, EPOLL_CTL_ADD);
      c.watching_out = false;
      c.sent.Forget();  // the whole screen, at once
      c.out_length = c.out_sent = 0;
      c.keys.Clear();
      c.half_key = false;
    }
  }
}

// Takes the console's keys while there is room for whole keys; the rest
// stays in the socket until the door reads more.
void ReadKeys(Console& c) {
  while (c.client >= 0 && c.keys.Free() >= 3) {
    uint8_t buf[128];
    const std::size_t want = std::min(sizeof buf, c.keys.Free() - 2);
    ssize_t got = recv(c.client, buf, want, MSG_DONTWAIT);
    if (got == 0) {
      Detach(c);  // the sysop detached
      return;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        Detach(c);
        return;
      }
      break;  // all taken
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (c.half_key) {
        c.keys.Push(0);
        c.keys.Push(buf[i]);
        c.half_key = false;
      } else if (buf[i] == 0) {
        c.half_key = true;
      } else {
        c.keys.Push(buf[i]);
      }
    }
  }
  SignalKeys(c);
}

// A frame waits only for the one before it: the first change after a quiet
// spell goes at once, the ones that follow about 30 a second.
bool FrameDue(const Console& c, uint64_t now, bool force) {
  return c.client >= 0 && c.out_length == 0 && !c.sent.Matches(VideoMemory()) &&
         (force || now >= c.last_frame_ms + kFrameMs);
}

// Everything the socket needs: new peers, keys, the rest of a message, a
// new frame. The socket itself is looked at, unforced, at most every few
// milliseconds, so the door's hot paths pay a clock read, not a system
// call; a frame that is due goes at any look.
void Look(Console& c, bool force) {
  if (!c.started) return;
  const uint64_t now = MachineMonotonicMs();
  if (force || now >= c.last_look_ms + kLookMs) {
    c.last_look_ms = now;
    // Keys first: a console that has just detached is seen gone before a
    // new one (the same sysop, again) is taken or refused.
    ReadKeys(c);
    AcceptWaiting(c);
    if (c.client < 0) return;
    ReadKeys(c);
    Flush(c);
  }
  if (FrameDue(c, now, force)) SendFrame(c, now);
}

// Milliseconds until a frame held back by the pace is due; -1 for none.
int FrameAttentionMs(const Console& c) {
  if (!c.started || c.client < 0 || c.out_length != 0 || c.sent.Matches(VideoMemory())) return -1;
  const uint64_t now = MachineMonotonicMs(), due = c.last_frame_ms + kFrameMs;
  return due > now ? static_cast<int>(due - now) : 0;
}

// Whether a door listens on the socket. Never waits: a listener whose
// queue is full (a door that is stuck) answers EAGAIN, and counts as live.
bool PeerAnswers(const std::string& path) {
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const bool answers = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                       errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return answers;
}

uint8_t TakeKey(Console& c) {
  const uint8_t key = c.keys.Pop();
  SignalKeys(c);
  return key;
}

// An attached console is fed in every wait, and a wait wakes for a frame
// the pace held back.
const WaitWatcher kWatcher{[](bool force) { Look(Con(), force); }, [] { return FrameAttentionMs(Con()); }};

class MergedKeyboard final : public Keyboard {
 public:
  explicit MergedKeyboard(Keyboard& terminal) : terminal_(&terminal) {}
  void SetTerminal(Keyboard& terminal) { terminal_ = &terminal; }

  bool KeyWaiting() override {
    Console& c = Con();
    Look(c, false);
    if (middle_ == Source::Console) return true;
    if (middle_ == Source::Terminal) return terminal_->KeyWaiting();
    return !c.keys.Empty() || terminal_->KeyWaiting();
  }

  uint8_t ReadKey() override {
    Console& c = Con();
    for (;;) {
      Look(c, false);
      // The second byte of an extended key comes from where the first did.
      if (middle_ == Source::Console) {
        middle_ = Source::None;
        return TakeKey(c);
      }
      if (middle_ == Source::Terminal) {
        middle_ = Source::None;
        return terminal_->ReadKey();
      }
      if (!c.keys.Empty()) {
        const uint8_t key = TakeKey(c);
        if (key == 0) middle_ = Source::Console;
        return key;
      }
      if (terminal_->KeyWaiting()) {
        const uint8_t key = terminal_->ReadKey();
        if (key == 0) middle_ = Source::Terminal;
        return key;
      }
      // Nobody attached: the terminal's own wait (or no key, headless).
      if (c.client < 0) return terminal_->ReadKey();
      pollfd p{WaitDescriptor(), POLLIN, 0};
      const int attention = WaitAttentionMs();
      poll(&p, 1, attention >= 0 && attention < 1000 ? attention : 1000);
    }
  }

  bool ExtendedKeyWaiting() override {
    Console& c = Con();
    Look(c, false);
    if (middle_ != Source::None) return false;  // a scan code comes next, not a 0
    if (!c.keys.Empty()) return c.keys.Peek() == 0;
    return terminal_->ExtendedKeyWaiting();
  }

  // The door's own terminal gone is the sysop gone; a console that detaches
  // is not.
  bool Lost() override { return terminal_->Lost(); }

  int WaitDescriptor() override {
    Console& c = Con();
    Look(c, true);  // the frame the wait would hold back goes now
    const int fd = terminal_->WaitDescriptor();
    if (!c.started) return fd;
    if (fd != c.terminal_fd) {
      if (c.terminal_fd >= 0) epoll_ctl(c.epoll, EPOLL_CTL_DEL, c.terminal_fd, nullptr);
      if (fd >= 0) Watch(c, fd, EPOLLIN, EPOLL_CTL_ADD);
      c.terminal_fd = fd;
    }
    return c.epoll;
  }

 private:
  enum class Source { None, Terminal, Console };
  Keyboard* terminal_;
  Source middle_ = Source::None;
};

}  // namespace

std::string ConsoleSocketPath(const std::string& node_dir) {
  std::string path = GetEnv("VEK_CONSOLE_SOCKET");
  if (path.empty()) {
    path = node_dir.empty() ? std::string(".") : node_dir;
    if (path.back() != '/') path += '/';
    path += kConsoleSocketName;
  }
  if (path.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
      std::string base = cwd;
      if (base.back() != '/') base += '/';
      while (path.rfind("./", 0) == 0) path.erase(0, 2);
      path = base + path;
    }
  }
  return path;
}

bool StartConsoleSocket(const std::string& node_dir) {
  Console& c = Con();
  if (c.started) return true;
  const std::string path = ConsoleSocketPath(node_dir);
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    Note("the console socket path " + path + " is too long for a socket; no console is offered");
    return false;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      Note(path + " is there and is not a socket; no console is offered");
      return false;
    }
    if (PeerAnswers(path)) {
      Note("another door is running on this node (its console answers on " + path + "); no console is offered");
      return false;
    }
    // Left by a door that was killed: nobody listens on it any more.
    if (unlink(path.c_str()) != 0) {
      Note("cannot replace the stale console socket " + path + ": " + std::strerror(errno));
      return false;
    }
  }
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) {
    Note(std::string("cannot make the console socket: ") + std::strerror(errno));
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  // Created 0600 from the start: no moment in which another user may connect.
  const mode_t old_mask = umask(0177);
  const int bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int bind_error = errno;
  umask(old_mask);
  if (bound != 0 || listen(listener, 4) != 0) {
    Note("cannot offer the console on " + path + ": " + std::strerror(bound != 0 ? bind_error : errno));
    close(listener);
    return false;
  }
  chmod(path.c_str(), 0600);
  if (stat(path.c_str(), &st) != 0) st = {};
  c.epoll = epoll_create1(EPOLL_CLOEXEC);
  if (c.epoll < 0) {
    Note(std::string("cannot watch the console socket: ") + std::strerror(errno));
    close(listener);
    unlink(path.c_str());
    return false;
  }
  c.keys_waiting = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  c.keys_signalled = false;
  c.listener = listener;
  c.path = path;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.terminal_fd = -1;
  Watch(c, listener, EPOLLIN, EPOLL_CTL_ADD);
  if (c.keys_waiting >= 0) Watch(c, c.keys_waiting, EPOLLIN, EPOLL_CTL_ADD);
  std::memcpy(g_signal_path, path.c_str(), path.size() + 1);
  AddSignalPart(OnStopSignal, {SIGTERM, SIGINT, SIGHUP}, false);
  c.started = true;
  AddWaitWatcher(&kWatcher);
  if (!c.hook_added) {
    c.hook_added = true;
    AddExitHook([] {
      Con().hook_added = false;
      StopConsoleSocket();
    });
  }
  return true;
}

bool ConsoleAttached() { return Con().client >= 0; }

void StopConsoleSocket() {
  Console& c = Con();
  if (!c.started) return;
  Look(c, true);
  if (c.client >= 0) {
    Flush(c);
    if (c.out_length == 0) {
      PutMessage(c, console_message::kDoorEnded, 0);
      Flush(c);
    }
    Detach(c);
  }
  RemoveWaitWatcher(&kWatcher);
  RemoveSignalPart(OnStopSignal);
  g_signal_path[0] = '\0';
  close(c.listener);
  c.listener = -1;
  // Only our own socket: a door started after us on the node keeps its own.
  struct stat st {};
  if (stat(c.path.c_str(), &st) == 0 && st.st_dev == c.dev && st.st_ino == c.ino) unlink(c.path.c_str());
  close(c.epoll);
  c.epoll = -1;
  if (c.keys_waiting >= 0) close(c.keys_waiting);
  c.keys_waiting = -1;
  c.keys_signalled = false;
  c.terminal_fd = -1;
  c.started = false;
}

Keyboard& ConsoleKeyboard(Keyboard& terminal) {
  static MergedKeyboard keyboard(terminal);
  keyboard.SetTerminal(terminal);
  return keyboard;
}

}  // namespace vek::platform
