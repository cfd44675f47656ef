// Command lines that tests hand to the shell.
#pragma once

#include <string>

namespace vek::testing_support {

// `s` as one word for /bin/sh, whatever it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vek::testing_support
