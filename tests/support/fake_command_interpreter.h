// A command interpreter that records, for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/command_interpreter.h"

namespace vek::platform {

// Records each run; `during` runs in place of the child (a test moves the
// clock there or looks at the door's state), and `starts` says whether the
// program could be started.
class FakeCommandInterpreter final : public CommandInterpreter {
 public:
  bool Run(const std::string& program, const std::string& banner) override {
    programs.push_back(program);
    banners.push_back(banner);
    if (starts && during) during();
    return starts;
  }
  bool starts = true;
  std::function<void()> during;
  std::vector<std::string> programs;
  std::vector<std::string> banners;
};

}  // namespace vek::platform
