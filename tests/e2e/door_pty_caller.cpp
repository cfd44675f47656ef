// A caller on a pseudo-terminal that is the door's standard input, output
// and error and its controlling terminal, as a board on Linux runs a door
// under its telnet daemon (EleBBS under socat, a getty). The caller reads
// what the door sends until a text shows, then presses Enter or hangs up
// (closes its side, which the door's terminal gets as SIGHUP and the end of
// input), reads to the end and saves every byte it got. Ends with the
// door's exit code (128 + the signal when it was killed).
//
//   door_pty_caller DOOR NODE_DIR BYTES_FILE enter|hangup [TEXT]
//     TEXT: what to wait for (default "Press [Enter] to continue:")
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/line_loopback.h"
#include "tests/support/wait_until.h"

namespace p = vek::platform;
using vek::testing_support::WaitUntil;

namespace {

// What the door sends within timeout_ms; false once the terminal is closed
// on the door's side (the master then reads EIO).
bool ReadFromDoor(int master, std::string& got, int timeout_ms) {
  pollfd fd{master, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(master, buf, sizeof buf);
  if (n <= 0) return false;
  got.append(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (std::string(argv[4]) != "enter" && std::string(argv[4]) != "hangup")) {
    std::fprintf(stderr, "usage: door_pty_caller DOOR NODE_DIR BYTES_FILE enter|hangup [TEXT]\n");
    return 2;
  }
  const std::string door = argv[1], node = argv[2], bytes_file = argv[3], action = argv[4];
  const std::string wait_for = argc > 5 ? argv[5] : "Press [Enter] to continue:";
  p::PtyPair pty = p::OpenPty();
  if (pty.master < 0) {
    std::perror("no pseudo-terminal");
    return 77;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    close(pty.master);
    setsid();
    const int slave = open(pty.slave_path.c_str(), O_RDWR);  // the session's controlling terminal
    if (slave < 0 || chdir(node.c_str()) != 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string got;
  bool open = true;  // the door's side of the terminal
  auto read_more = [&] { open = ReadFromDoor(pty.master, got, 100); };
  // Generous: the machine may be loaded; the door answers within a second.
  const bool seen =
      WaitUntil([&] { return !open || got.find(wait_for) != std::string::npos; }, read_more) &&
      got.find(wait_for) != std::string::npos;
  if (!seen) std::fprintf(stderr, "door_pty_caller: never saw \"%s\"\n", wait_for.c_str());
  if (seen && action == "enter") {
    p::WriteAll(pty.master, "\r");
    if (!WaitUntil([&] { return !open; }, read_more))
      std::fprintf(stderr, "door_pty_caller: the door did not end the call\n");
    close(pty.master);
  } else {
    close(pty.master);  // the caller hangs up
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ofstream(bytes_file, std::ios::binary) << got;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
