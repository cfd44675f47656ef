// An environment variable set for a test, and put back as it was however
// the test ends: a failed assertion returns early, and what it left set
// would reach every later test of the process.
#pragma once

#include <optional>
#include <string>

namespace vek::testing_support {

class ScopedEnv {
 public:
  // nullptr unsets the variable.
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Another value while the guard holds; what was there before still
  // comes back at the end.
  void Set(const char* value);
  void Set(const std::string& value) { Set(value.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace vek::testing_support
