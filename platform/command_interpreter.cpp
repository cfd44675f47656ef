// The sysop's command interpreter as a child process on the controlling
// terminal. The door ignores the terminal's interrupt and quit keys while
// the child runs, as system() does, so a Ctrl-C in the shell never ends the
// call; and it takes the terminal's foreground back afterwards, in case a
// job-control shell left its own process group there.
#include "platform/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/environment.h"
#include "platform/sysop_terminal.h"

namespace vek::platform {
namespace {

constexpr int kParentIgnores[] = {SIGINT, SIGQUIT};
// Signals the child gets back in their default form (an exec keeps a
// signal that is ignored ignored).
constexpr int kChildDefaults[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(int tty, const char* program, const std::string& banner) {
  for (int sig : kChildDefaults) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  WriteAll(tty, banner);
  for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
  // Nothing of the door's (the caller's socket, the board's files) goes to
  // the shell.
  if (close_range(3, ~0U, 0) != 0) {
    const long most = sysconf(_SC_OPEN_MAX);
    const int last = most > 0 && most < 65536 ? static_cast<int>(most) : 65536;
    for (int fd = 3; fd < last; ++fd) close(fd);
  }
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execvp(program, argv);
  _exit(127);
}

class RealCommandInterpreter final : public CommandInterpreter {
 public:
  bool Run(const std::string& program, const std::string& banner) override {
    if (!SysopTerminalActive() || program.empty()) return false;
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    SuspendSysopTerminal();
    std::fflush(nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old[std::size(kParentIgnores)];
    for (size_t i = 0; i < std::size(kParentIgnores); ++i) sigaction(kParentIgnores[i], &ignore, &old[i]);

    bool started = false;
    const pid_t child = fork();
    if (child == 0) StartChild(tty, program.c_str(), banner);
    if (child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
      TakeForeground(tty);
    }

    for (size_t i = 0; i < std::size(kParentIgnores); ++i) sigaction(kParentIgnores[i], &old[i], nullptr);
    close(tty);
    ResumeSysopTerminal();
    return started;
  }

 private:
  // Puts the door's process group back in the terminal's foreground; the
  // call from what may now be a background group must not stop the door.
  static void TakeForeground(int tty) {
    if (tcgetpgrp(tty) == getpgrp()) return;
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(tty, getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
  }
};

CommandInterpreter* g_interpreter = nullptr;

}  // namespace

std::string CommandInterpreterName() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value = GetEnv(name);
    if (!value.empty()) return value;
  }
  return "/bin/sh";
}

CommandInterpreter& GetCommandInterpreter() {
  static RealCommandInterpreter real;
  return g_interpreter ? *g_interpreter : real;
}

void SetCommandInterpreter(CommandInterpreter* interpreter) { g_interpreter = interpreter; }

}  // namespace vek::platform
