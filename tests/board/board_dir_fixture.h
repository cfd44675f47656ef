// A board in a temporary directory for the board's tests: the test run from
// its node directory with RA naming its system directory, the door's state
// started afresh, and the board errors the door says heard from the start.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestrom/door_state.h"
#include "localterm/terminal_flags.h"
#include "tests/support/board_error_end.h"
#include "tests/support/temp_dir.h"

namespace vek {

class BoardDirTest : public ::testing::Test {
 protected:
  explicit BoardDirTest(const char* prefix = "vek_board") : prefix_(prefix) {}

  void SetUp() override {
    root_ = testing_support::MakeTempDir(prefix_);
    std::filesystem::create_directories(root_ / "sys");
    std::filesystem::create_directories(root_ / "node");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "node");
    setenv("RA", (root_ / "sys").c_str(), 1);
    Door() = DoorState{};
    SharedTerminalFlags() = TerminalFlags{};
    lines().clear();
    // The door says its board errors where the sysop's lines go: standard
    // error, as a headless door does.
    testing_support::HearStderr(true);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(root_);
    testing_support::HearStderr(false);
    unsetenv("RA");
  }
  static std::vector<std::string>& lines() { return testing_support::BoardErrorLinesHeard(); }

  std::filesystem::path root_, old_cwd_;

 private:
  const char* prefix_;
};

}  // namespace vek
