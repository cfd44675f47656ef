// The one way a program ends early: a ProgramExit carrying the exit code,
// caught only in main, so that destructors close files and restore the
// terminal on every path.
#pragma once

#include <functional>

namespace vek::platform {

struct ProgramExit {
  int code;
};

// Ends the program with the code; never returns.
[[noreturn]] void ExitProgram(int code);

// Registers work that must happen at every end of the program, normal or
// early (the message base closes itself this way). Hooks run newest first.
void AddExitHook(std::function<void()> hook);

// Runs the hooks now (main does this; tests that catch ProgramExit may too).
void RunExitHooks();

// Runs the program body, turning a ProgramExit into its code and running the
// exit hooks; the body's own return value is the code of a normal end.
int RunProgram(const std::function<int()>& body);

}  // namespace vek::platform
