// The end of a call on a socket, vek_door beside a minimal door that does
// the same (door_end_minimal: read to the end, write EXITINFO.BBS, exit),
// the two measured in the same run, round for round:
//   hang-up:  the caller closes the line at the Enter prompt -> EXITINFO.BBS
//             written (closed after writing, seen by inotify in the node);
//   enter:    the caller's Enter at the prompt -> the caller sees the end of
//             the line (its read gives 0).
// Medians and the slowest of N rounds, in milliseconds.
//
//   door_end_bench VEK_DOOR VEK_MKBOARD DOOR_END_MINIMAL [--rounds N]
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/line_loopback.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
namespace p = vek::platform;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Program {
  const char* name;
  std::string path;
};

// Starts the program in the node with the line on descriptor `fd`.
pid_t Start(const Program& program, const fs::path& board, int fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir((board / "NODE1").c_str()) != 0) _exit(126);
  setenv("RA", board.c_str(), 1);
  setenv("VEK_COM1", ("fd:" + std::to_string(fd)).c_str(), 1);
  unsetenv("VEK_CONSOLE_SOCKET");
  const int null = open("/dev/null", O_RDWR);
  for (int i = 0; i <= 2; ++i) dup2(null, i);
  execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Reads until the prompt shows; false when the line ended first.
bool ReadToPrompt(int fd) {
  std::string got;
  bool ended = false;
  vek::testing_support::WaitUntil(
      [&] { return ended || got.find("Press [Enter] to continue:") != std::string::npos; },
      [&] {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) return;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) ended = true;
        else got.append(buf, static_cast<std::size_t>(n));
      });
  return !ended && got.find("Press [Enter] to continue:") != std::string::npos;
}

bool IsExitInfo(const char* name) { return strcasecmp(name, "EXITINFO.BBS") == 0; }

// One round of one case; the milliseconds measured, or -1.
double Round(const Program& program, const fs::path& board, const std::string& exit_info, bool hang_up) {
  std::ofstream(board / "NODE1" / "EXITINFO.BBS", std::ios::binary) << exit_info;
  p::SocketPair pair = p::MakeUnixPair();
  const int watch = inotify_init1(IN_CLOEXEC);
  const pid_t pid = Start(program, board, pair.a);
  close(pair.a);
  double ms = -1;
  if (ReadToPrompt(pair.b)) {
    // Watched from the prompt on: the start's own opening of EXITINFO.BBS
    // (read and write, for the board's sharing modes) is no write-back.
    inotify_add_watch(watch, (board / "NODE1").c_str(), IN_CLOSE_WRITE);
    const Clock::time_point t0 = Clock::now();
    if (hang_up) {
      close(pair.b);
      pair.b = -1;
      // Until EXITINFO.BBS is closed after a write (the log's own writes pass by).
      alignas(inotify_event) char buf[4096];
      for (bool seen = false; !seen;) {
        pollfd pfd{watch, POLLIN, 0};
        if (poll(&pfd, 1, 5000) <= 0) break;
        const ssize_t n = read(watch, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
          if (e->len > 0 && IsExitInfo(e->name)) seen = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (seen) ms = MsSince(t0);
      }
    } else {
      p::SendAll(pair.b, "\r");
      char buf[4096];
      for (;;) {
        const ssize_t n = recv(pair.b, buf, sizeof buf, 0);
        if (n <= 0) break;
      }
      ms = MsSince(t0);
    }
  }
  if (pair.b >= 0) close(pair.b);
  int status = 0;
  waitpid(pid, &status, 0);
  close(watch);
  return ms;
}

struct Figures {
  double median = 0, slowest = 0;
  int failed = 0;
};

Figures Of(std::vector<double> v, int failed) {
  Figures f;
  f.failed = failed;
  if (v.empty()) return f;
  std::sort(v.begin(), v.end());
  f.median = v[v.size() / 2];
  f.slowest = v.back();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: door_end_bench VEK_DOOR VEK_MKBOARD DOOR_END_MINIMAL [--rounds N]\n");
    return 2;
  }
  int rounds = 20;
  for (int i = 4; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  const fs::path board = fs::temp_directory_path() / ("vek-door-end-" + std::to_string(getpid()));
  fs::remove_all(board);
  if (std::system(("'" + std::string(argv[2]) + "' --port COM1 '" + board.string() + "' >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "vek_mkboard failed\n");
    return 1;
  }
  // The default ratio for every caller: no raise, so no five dots before the prompt.
  std::ofstream(board / "NODE1" / "VEK.CTL") << "100\r\n3\r\n";
  std::string exit_info;
  {
    std::ifstream in(board / "NODE1" / "EXITINFO.BBS", std::ios::binary);
    exit_info.assign(std::istreambuf_iterator<char>(in), {});
  }
  const Program programs[] = {{"vek_door", fs::absolute(argv[1]).string()}, {"minimal", fs::absolute(argv[3]).string()}};
  std::vector<double> got[2][2];
  int failed[2][2] = {};
  for (int r = 0; r < rounds; ++r)
    for (int kind = 0; kind < 2; ++kind)
      for (int which = 0; which < 2; ++which) {
        const double ms = Round(programs[which], board, exit_info, kind == 0);
        if (ms < 0) ++failed[kind][which];
        else got[kind][which].push_back(ms);
      }
  std::printf("door_end_bench: %d rounds on a UNIX-domain socket (fd:N), ms, median (slowest)\n", rounds);
  std::printf("%-34s %22s %22s %8s\n", "", "vek_door", "minimal door", "ratio");
  const char* names[2] = {"hang-up -> EXITINFO.BBS written", "Enter -> the caller sees the end"};
  for (int kind = 0; kind < 2; ++kind) {
    const Figures d = Of(got[kind][0], failed[kind][0]), m = Of(got[kind][1], failed[kind][1]);
    std::printf("%-34s %12.2f (%7.2f) %12.2f (%7.2f) %8.1f", names[kind], d.median, d.slowest, m.median, m.slowest,
                m.median > 0 ? d.median / m.median : 0.0);
    if (d.failed + m.failed > 0) std::printf("  [%d/%d rounds failed]", d.failed, m.failed);
    std::printf("\n");
  }
  fs::remove_all(board);
  return 0;
}
