// The process environment, where the programs' settings live (RA, COMSPEC,
// VEK_*).
#pragma once

#include <cstdlib>
#include <string>

namespace vek::platform {

// The value of a variable, empty when it is not set.
inline std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace vek::platform
