/*
 * Makes directories named from a prefix, the process number and a rising serial, and writes and
 * reads whole files in binary mode. TempDir keeps one such directory for the life of the process;
 * EmptyTempDir deletes its entries but not the directory itself, so the path stays valid from one
 * input to the next.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vek::testing_support {

std::filesystem::path MakeTempDir(std::string_view prefix) {
  static int serial = 0;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path();
  const std::string stem = std::string(prefix) + "-" + std::to_string(getpid()) + "-";
  // create_directory is false for a name already there: one left over by an
  // earlier process of the same number is passed by.
  for (int tries = 0; tries < 10000; ++tries) {
    // serial is static and goes on rising across calls and prefixes: if this process last tried 3,
    // the next name ends in 4.
    std::filesystem::path dir = tmp / (stem + std::to_string(++serial));
    if (std::filesystem::create_directory(dir)) return dir;
  }
  throw std::runtime_error("no temporary directory could be made for " + stem);
}

const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = MakeTempDir("vek-fuzz");
  return dir;
}

void EmptyTempDir() {
  for (const auto& e : std::filesystem::directory_iterator(TempDir())) std::filesystem::remove_all(e.path());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vek::testing_support
