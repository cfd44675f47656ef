// The sysop's command interpreter as a child process on the controlling
// terminal, run as a job-control shell runs a job: in a process group of
// its own that is the terminal's foreground group while it runs, so that
// the terminal's Ctrl-C, Ctrl-\ and Ctrl-Z reach the shell and never the
// door, nor the board's script or wrapper shell that started it (they are
// in the door's group, which a Ctrl-C would otherwise reach as a whole).
// The door takes the terminal's foreground back afterwards. A shell that
// is stopped (Ctrl-Z in a shell without job control) is given the terminal
// and continued, as DOS had no stopped programs; the door would otherwise
// wait for it for ever. Where the door does not hold the terminal's
// foreground itself (there is none to give), the shell runs in the door's
// group as system() runs a program, the door ignoring the interrupt and
// quit keys meanwhile.
#include "platform/terminal/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/environment.h"
#include "platform/terminal/sysop_terminal.h"

namespace vek::platform {
namespace {

constexpr int kParentIgnores[] = {SIGINT, SIGQUIT};
// Signals the child gets back in their default form (an exec keeps a
// signal that is ignored ignored).
constexpr int kChildDefaults[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTTIN, SIGTTOU, SIGCHLD};

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

// Makes `group` the terminal's foreground group; a call from what may be a
// background group must not stop the caller (SIGTTOU is ignored around it).
bool GiveForeground(int tty, pid_t group) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  const bool given = tcsetpgrp(tty, group) == 0;
  sigaction(SIGTTOU, &old, nullptr);
  return given;
}

// In the child, between fork and exec: only calls that are safe there. The
// child takes its group and the terminal itself too, as the parent does,
// whichever of them comes first.
[[noreturn]] void StartChild(int tty, const char* program, const std::string& banner, bool own_group) {
  if (own_group) {
    setpgid(0, 0);
    GiveForeground(tty, getpid());
  }
  for (int sig : kChildDefaults) signal(sig, SIG_DFL);
  // Ctrl-Z cannot stop a shell without job control, nor what it runs (an
  // ignored signal stays ignored through exec): one that met the shell
  // starting a program (vfork) stopped the new program before its exec,
  // the shell waiting on it unseen by the door, for ever. A shell with job
  // control gives its own jobs the key back.
  signal(SIGTSTP, SIG_IGN);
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

    const bool own_group = tcgetpgrp(tty) == getpgrp();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old[std::size(kParentIgnores)];
    if (!own_group)
      for (size_t i = 0; i < std::size(kParentIgnores); ++i) sigaction(kParentIgnores[i], &ignore, &old[i]);

    bool started = false;
    const pid_t child = fork();
    if (child == 0) StartChild(tty, program.c_str(), banner, own_group);
    if (child > 0) {
      if (own_group) {
        setpgid(child, child);  // refused once the child has run exec: it did it itself
        GiveForeground(tty, child);
      }
      int status = 0;
      for (;;) {
        if (waitpid(child, &status, own_group ? WUNTRACED : 0) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        if (!WIFSTOPPED(status)) break;
        // A stopped shell cannot be brought back by the sysop from here:
        // it gets the terminal again and goes on. One that cannot have it
        // would stop again at once, for ever: it is ended instead.
        kill(-child, GiveForeground(tty, child) ? SIGCONT : SIGKILL);
      }
      started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
      if (tcgetpgrp(tty) != getpgrp()) GiveForeground(tty, getpgrp());
    }

    if (!own_group)
      for (size_t i = 0; i < std::size(kParentIgnores); ++i) sigaction(kParentIgnores[i], &old[i], nullptr);
    close(tty);
    ResumeSysopTerminal();
    return started;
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
