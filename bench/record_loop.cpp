// The floor for vek_prg's pass: read every 158-byte record of USERS.BBS and
// write it back positioned, nothing else. Prints records per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/board_records.h"
#include "platform/dos_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek_bench_record_loop USERS.BBS\n");
    return 2;
  }
  namespace om = vek::platform::open_mode;
  auto file = vek::platform::DosFile::Open(argv[1], om::kReadWrite | om::kDenyNone);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // A fresh record is in the 1.x layout, so size() is 158 although the array has room for 1016.
  vek::UserRecord record;
  // A size that cannot be read counts as 0: no passes, and a result of 0 records.
  uint64_t size = file->Size().value_or(0);
  uint64_t n = 0;
  // Whole records only: 400 bytes give passes at 0 and 158, and the last 84 bytes stay untouched.
  for (uint64_t at = 0; at + vek::UserRecord::kSize <= size; at += vek::UserRecord::kSize, ++n) {
    if (!file->ReadExact(record.bytes.data(), record.bytes.size())) return 1;
    // The read moved the position past the record, so go back to `at`; the write then ends where
    // the next read starts.
    if (!file->Seek(at) || !file->Write(record.bytes.data(), record.bytes.size())) return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The rate is 0 when the clock shows no time passed, which avoids dividing by zero.
  std::printf("minimal read/write loop: %llu records in %.3f s, %.0f records/s\n",
              static_cast<unsigned long long>(n), s, s > 0 ? static_cast<double>(n) / s : 0.0);
  return 0;
}
