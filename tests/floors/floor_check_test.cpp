// The floor check on small trees made for it: a tree that keeps its floors
// passes, and each way of breaking them is named by file, line and floors.
#include "tests/floors/floor_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vek::floors {
namespace {

namespace fs = std::filesystem;

// A file of the tree, with the folders it needs.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  testing_support::WriteFile(path, text);
}

constexpr char kTable[] =
    "# a tree\n"
    "\n"
    "```floors\n"
    "low: 0\n"
    "low/wing: 0\n"
    "mid: 1\n"
    "side: 1\n"
    "top: 2\n"
    "```\n";

class FloorCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::MakeTempDir("vek-floors");
    WriteFile(root_ / "low/low.h", "// low\n#pragma once\n#include <vector>\n");
    WriteFile(root_ / "low/wing/wing.h", "// a wing\n#pragma once\n");
    WriteFile(root_ / "mid/mid.h", "// mid\n#include \"low/low.h\"\n#include \"low/wing/wing.h\"\n");
    WriteFile(root_ / "mid/mid.cpp", "#include \"mid/mid.h\"\n#include \"mid.h\"\n");
    WriteFile(root_ / "side/side.h", "// side\n  #  include \"low/low.h\"\n");
    WriteFile(root_ / "top/top.cpp", "#include \"mid/mid.h\"\n#include \"side/side.h\"\n");
    WriteFile(root_ / "tests/t.cpp", "#include \"top/top.h\"\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }
  std::vector<std::string> Check(const std::string& table = kTable) {
    std::vector<std::string> errors;
    const FloorTable t = ParseFloorTable(table, &errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    return CheckFloors(root_, t);
  }
  fs::path root_;
};

TEST_F(FloorCheck, ATreeThatKeepsItsFloorsPasses) { EXPECT_EQ(Check(), std::vector<std::string>{}); }

TEST_F(FloorCheck, EachBreakIsNamedByFileLineAndFloors) {
  struct Case {
    const char* name;
    fs::path file;
    std::string text;
    std::string problem;
  };
  const std::vector<Case> cases{
      {"up a floor", "low/low.cpp", "// low\n#include \"low/low.h\"\n#include \"mid/mid.h\"\n",
       "low/low.cpp:3: includes \"mid/mid.h\": mid is on floor 1, above low on floor 0"},
      {"from a wing to its house", "low/wing/wing.cpp", "#include \"low/low.h\"\n",
       "low/wing/wing.cpp:1: includes \"low/low.h\": low is on floor 0, beside low/wing on floor 0"},
      {"beside, on one floor", "side/side.cpp", "#include \"mid/mid.h\"\n",
       "side/side.cpp:1: includes \"mid/mid.h\": mid is on floor 1, beside side on floor 1"},
      {"tests from product code", "top/top.h", "#pragma once\n#include \"tests/support/temp_dir.h\"\n",
       "top/top.h:2: includes \"tests/support/temp_dir.h\": product code (top, floor 2) never includes tests/"},
      {"a folder with no floor", "mid/odd.cpp", "#include \"nowhere/x.h\"\n",
       "mid/odd.cpp:1: includes \"nowhere/x.h\": a folder with no floor in HACKING.md"},
  };
  for (const Case& c : cases) {
    WriteFile(root_ / c.file, c.text);
    EXPECT_EQ(Check(), std::vector<std::string>{c.problem}) << c.name;
    fs::remove(root_ / c.file);
  }
}

TEST_F(FloorCheck, ABuildFolderWithoutAFloorIsNamed) {
  WriteFile(root_ / "extra/CMakeLists.txt", "");
  WriteFile(root_ / "bench/CMakeLists.txt", "");
  EXPECT_EQ(Check(), std::vector<std::string>{"extra/: a folder of the build with no floor in HACKING.md"});
}

TEST_F(FloorCheck, OnlyTheListedExceptionsPass) {
  WriteFile(root_ / "mid/up.cpp", "#include \"top/top.h\"\n");
  const std::string listed = std::string(kTable) + "```floors\nexcept mid/up.cpp -> top/top.h\n```\n";
  EXPECT_EQ(Check(listed), std::vector<std::string>{});
  // A second arrow up from the same file is not covered by the first.
  WriteFile(root_ / "mid/up.cpp", "#include \"top/top.h\"\n#include \"top/other.h\"\n");
  EXPECT_EQ(Check(listed),
            std::vector<std::string>{"mid/up.cpp:2: includes \"top/other.h\": top is on floor 2, above mid on floor 1"});
  // An exception that has gone must leave the table too.
  fs::remove(root_ / "mid/up.cpp");
  EXPECT_EQ(Check(listed), std::vector<std::string>{"HACKING.md: the exception mid/up.cpp -> top/top.h no longer "
                                                    "occurs: take it out of the table"});
}

TEST(FloorTableText, ABadLineIsNamed) {
  std::vector<std::string> errors;
  ParseFloorTable("```floors\nlow: 0\nlow: 1\nmid one\nexcept a.cpp b.h\n```\n", &errors);
  EXPECT_EQ(errors, (std::vector<std::string>{"HACKING.md:3: low has two floors",
                                              "HACKING.md:4: a floor line is \"folder: number\"",
                                              "HACKING.md:5: an exception is \"except file -> header\""}));
  errors.clear();
  ParseFloorTable("no table\n", &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"HACKING.md: no ```floors block"});
}

TEST(FloorTableText, TheLongestFolderHoldsAPath) {
  std::vector<std::string> errors;
  const FloorTable t = ParseFloorTable(kTable, &errors);
  EXPECT_EQ(FolderOf(t, "low/wing/x.h"), "low/wing");
  EXPECT_EQ(FolderOf(t, "low/x.h"), "low");
  EXPECT_EQ(FolderOf(t, "lower/x.h"), std::nullopt);
}

}  // namespace
}  // namespace vek::floors
