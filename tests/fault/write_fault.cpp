// A fault injector preloaded into a program under test (LD_PRELOAD): it
// counts the program's write() and pwrite() calls to the files it is told
// about and, at the chosen one, either ends the process on the spot, as a
// kill -9 would, or plays a full disk: part of the bytes go out, then every
// write to those files fails with ENOSPC.
//
//   VEK_FAULT_FILES  file names to count, a shell pattern matched without
//                    case against the name's last part ("msg*.bbs"); unset:
//                    every regular file
//   VEK_FAULT_AT     the number (from 1) of the write that fails; unset or 0:
//                    only count
//   VEK_FAULT_MODE   "kill" (the default) or "full"
//   VEK_FAULT_COUNT  a file that receives the number of counted writes when
//                    the program ends normally
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

WriteFn real_write = nullptr;
PwriteFn real_pwrite = nullptr;
long counted = 0;
long fault_at = 0;
bool full_mode = false;
bool disk_full = false;
const char* pattern = nullptr;
const char* count_file = nullptr;

void Resolve() {
  if (real_write) return;
  real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  real_pwrite = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
}

__attribute__((constructor)) void Setup() {
  Resolve();
  pattern = getenv("VEK_FAULT_FILES");
  if (pattern && !*pattern) pattern = nullptr;
  if (const char* at = getenv("VEK_FAULT_AT")) fault_at = atol(at);
  if (const char* mode = getenv("VEK_FAULT_MODE")) full_mode = strcmp(mode, "full") == 0;
  count_file = getenv("VEK_FAULT_COUNT");
}

__attribute__((destructor)) void Report() {
  if (!count_file || !*count_file) return;
  int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[32];
  int n = snprintf(line, sizeof line, "%ld\n", counted);
  if (n > 0) real_write(fd, line, static_cast<size_t>(n));
  close(fd);
}

bool Watched(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!pattern) return true;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t len = readlink(link, path, sizeof path - 1);
  if (len <= 0) return false;
  path[len] = '\0';
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  return fnmatch(pattern, base, FNM_CASEFOLD) == 0;
}

// What the counted write may put out: all of it (-1), or this many bytes
// before the disk is full.
long Allowance(int fd, size_t n) {
  if (!Watched(fd)) return -1;
  if (disk_full) return 0;
  ++counted;
  if (fault_at <= 0 || counted != fault_at) return -1;
  if (!full_mode) _exit(137);
  disk_full = true;
  return static_cast<long>(n / 2);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t n) {
  Resolve();
  long allowed = Allowance(fd, n);
  if (allowed < 0) return real_write(fd, buffer, n);
  if (allowed > 0) {
    ssize_t put = real_write(fd, buffer, static_cast<size_t>(allowed));
    if (put > 0) return put;  // a short write; the next one finds the disk full
  }
  errno = ENOSPC;
  return -1;
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
  Resolve();
  long allowed = Allowance(fd, n);
  if (allowed < 0) return real_pwrite(fd, buffer, n, offset);
  if (allowed > 0) {
    ssize_t put = real_pwrite(fd, buffer, static_cast<size_t>(allowed), offset);
    if (put > 0) return put;
  }
  errno = ENOSPC;
  return -1;
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t n, off_t offset) {
  return pwrite(fd, buffer, n, offset);
}
