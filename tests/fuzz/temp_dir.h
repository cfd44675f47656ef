// One temporary directory per fuzzing process, emptied for each input.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vek::fuzz {

inline const std::filesystem::path& TempDir() {
  // The lambda runs once, on the first call, so the directory is created once per process; the
  // process id in its name keeps parallel processes apart.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vek-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Removes the entries but leaves the directory, which TempDir does not create a second time.
inline void EmptyTempDir() {
  for (const auto& e : std::filesystem::directory_iterator(TempDir())) std::filesystem::remove_all(e.path());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vek::fuzz
