// The floor for vek_prg's pass: read every 158-byte record of USERS.BBS and
// write it back positioned, nothing else. Prints records per second.
// With --cpu it instead runs a command (its output thrown away) and prints
// the CPU time it took, user and system, in microseconds: finer than the
// shell's clock ticks, for runs of a few tens of milliseconds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board_records.h"
#include "platform/dos/dos_file.h"

namespace {

int CpuOf(char** command) {
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 1;
  const long long us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
                       usage.ru_stime.tv_usec;
  std::printf("%lld\n", us);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--cpu") == 0) return CpuOf(argv + 2);
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek_bench_record_loop USERS.BBS | --cpu COMMAND...\n");
    return 2;
  }
  namespace om = vek::platform::open_mode;
  auto file = vek::platform::DosFile::Open(argv[1], om::kReadWrite | om::kDenyNone);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  vek::UserRecord record;
  uint64_t size = file->Size().value_or(0);
  uint64_t n = 0;
  for (uint64_t at = 0; at + vek::UserRecord::kSize <= size; at += vek::UserRecord::kSize, ++n) {
    if (!file->ReadExact(record.bytes.data(), record.bytes.size())) return 1;
    if (!file->Seek(at) || !file->Write(record.bytes.data(), record.bytes.size())) return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("minimal read/write loop: %llu records in %.3f s, %.0f records/s\n",
              static_cast<unsigned long long>(n), s, s > 0 ? static_cast<double>(n) / s : 0.0);
  return 0;
}
