// The single early-exit path and the end-of-program hooks.
#include "platform/program_exit.h"

#include <vector>

namespace vek::platform {
namespace {
// Turns a thrown exit code into a return value at RunProgram, then runs the registered hooks, once
// the body's stack has unwound.
std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

void ExitProgram(int code) { throw ProgramExit{code}; }

void AddExitHook(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void RunExitHooks() {
  auto& hooks = Hooks();
  while (!hooks.empty()) {
    // Taken off the list before it runs, so a hook may add another, which then runs next.
    auto hook = std::move(hooks.back());
    hooks.pop_back();
    hook();
  }
}

int RunProgram(const std::function<int()>& body) {
  int code = 0;
  try {
    code = body();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  RunExitHooks();
  return code;
}

}  // namespace vek::platform
