// Temporary directories for tests: each a fresh, empty one of its own,
// short enough for the 60 characters CONFIG.RA keeps of a directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vek::testing_support {

// A new empty directory under the system's temporary directory, named
// <prefix>-<process>-<serial>. The caller removes it (a failed test may
// leave it for a look).
std::filesystem::path MakeTempDir(std::string_view prefix = "vek");

// One directory for the whole process, made on first use: a fuzz
// target's, emptied for each input by EmptyTempDir.
const std::filesystem::path& TempDir();
void EmptyTempDir();

// A file's whole bytes, written afresh or read back ("" when unreadable).
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace vek::testing_support
