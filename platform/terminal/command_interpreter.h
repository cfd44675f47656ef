// The sysop's command interpreter: a child program run on the sysop's
// terminal, which the door hands over for the run and takes back after.
// Tests replace it with one that records the run.
#pragma once

#include <string>

namespace vek::platform {

// The program to run: COMSPEC, else SHELL, else /bin/sh (empty values count
// as unset).
std::string CommandInterpreterName();

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs `program` (no arguments) in the current directory with `banner`
  // shown first, and waits for it to end. False when it could not be
  // started; nothing is reported either way.
  virtual bool Run(const std::string& program, const std::string& banner) = 0;
};

// The real one: only on the sysop's own terminal. Headless (no terminal, or
// the caller owns standard input and output) nothing is started, so the
// caller can never be handed a shell.
CommandInterpreter& GetCommandInterpreter();
void SetCommandInterpreter(CommandInterpreter* interpreter);  // nullptr: the real one

class ScopedCommandInterpreter {
 public:
  explicit ScopedCommandInterpreter(CommandInterpreter* interpreter) { SetCommandInterpreter(interpreter); }
  ~ScopedCommandInterpreter() { SetCommandInterpreter(nullptr); }
  ScopedCommandInterpreter(const ScopedCommandInterpreter&) = delete;
  ScopedCommandInterpreter& operator=(const ScopedCommandInterpreter&) = delete;
};

}  // namespace vek::platform
