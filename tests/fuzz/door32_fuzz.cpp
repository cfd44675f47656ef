// DOOR32.SYS from any bytes: the drop file either names a line (a type of
// 0, 1 or 2 and a handle of 0 or more, or -1 for the caller on standard
// input and output) or is an error that names the file; never both, never
// neither. The endpoint a line stands for is a local call, stdio or fd:N.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/door32_file.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::testing_support::EmptyTempDir();
  static const bool in_dir = [] {
    std::filesystem::current_path(vek::testing_support::TempDir());
    return true;
  }();
  (void)in_dir;
  vek::testing_support::WriteFile(vek::testing_support::TempDir() / "door32.sys",
                             std::string(reinterpret_cast<const char*>(data), size));
  const vek::Door32Reading reading = vek::ReadDoor32Line();
  if (reading.line.has_value() == !reading.error.empty()) std::abort();
  if (!reading.line) {
    if (reading.error.find("door32.sys") == std::string::npos) std::abort();
    return 0;
  }
  const vek::Door32Line& line = *reading.line;
  if (line.CommType < 0 || line.CommType > 2 || line.Handle < vek::kHandleStdio) std::abort();
  for (bool socket : {false, true}) {
    const std::string endpoint = vek::Door32Endpoint(line, socket);
    if (line.CommType == 0 ? !endpoint.empty()
                           : endpoint != "stdio" && endpoint.rfind("fd:" + std::to_string(line.Handle), 0) != 0)
      std::abort();
  }
  return 0;
}
