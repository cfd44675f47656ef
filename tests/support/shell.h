// Command lines that tests hand to the shell.
#pragma once

#include <cstdlib>
#include <string>

namespace vek::testing_support {

// `s` as one word for /bin/sh, whatever it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The environment words that preload the write fault injector `injector`
// into the next program, counting writes to `files` (a shell pattern; empty:
// every regular file), with the injector's own settings `fault` after them.
// A sanitized program lets the library come before its runtime.
inline std::string WithFaultInjector(const std::string& injector, const std::string& files, const std::string& fault) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string env = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                            "verify_asan_link_order=0") +
                    " LD_PRELOAD=" + Quote(injector);
  if (!files.empty()) env += " VEK_FAULT_FILES=" + Quote(files);
  return env + " " + fault + " ";
}

}  // namespace vek::testing_support
