// The floor check on small trees made for it: a tree that keeps its floors
// passes, and each way of breaking them is named by file, line and floors;
// and HACKING.md's one line per file held to a tree's files.
#include "tests/floors/floor_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace vek::floors {
namespace {

namespace fs = std::filesystem;

// A file of the tree, with the folders it needs.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  testing_support::WriteFile(path, text);
}

// mid and side share a floor so that an include beside one's own folder can be tried, and low/wing
// has a floor apart from low. tests and bench are left out, as they are not product folders. Tests
// that need more append a second floors block.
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

// SetUp lays out a tree that keeps kTable's floors. A test then adds its own files and compares
// the full list Check returns, so a problem too many fails it as surely as a missing one.
class FloorCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::MakeTempDir("vek-floors");
    WriteFile(root_ / "low/low.h", "// low\n#pragma once\n#include <vector>\n");
    WriteFile(root_ / "low/wing/wing.h", "// a wing\n#pragma once\n");
    WriteFile(root_ / "mid/mid.h", "// mid\n#include \"low/low.h\"\n#include \"low/wing/wing.h\"\n");
    // The second include names its neighbour without a folder, which has to count as mid/mid.h.
    WriteFile(root_ / "mid/mid.cpp", "#include \"mid/mid.h\"\n#include \"mid.h\"\n");
    // The spaces around the '#' are there for the include pattern, which must accept them.
    WriteFile(root_ / "side/side.h", "// side\n  #  include \"low/low.h\"\n");
    WriteFile(root_ / "top/top.cpp", "#include \"mid/mid.h\"\n#include \"side/side.h\"\n");
    // top/top.h does not exist at this point, which does no harm: tests is not in the table, so
    // this file is never read.
    WriteFile(root_ / "tests/t.cpp", "#include \"top/top.h\"\n");
  }
  void TearDown() override {
    // A failed test leaves its tree on disk, where it can be looked at.
    if (!HasFailure()) fs::remove_all(root_);
  }
  std::vector<std::string> Check(const std::string& table = kTable) {
    // Errors in the table are expected to be none, so a slip in a test's own table shows up as
    // such and not as a puzzling floor problem.
    std::vector<std::string> errors;
    const FloorTable t = ParseFloorTable(table, &errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    return CheckFloors(root_, t);
  }
  fs::path root_;
};

TEST_F(FloorCheck, ATreeThatKeepsItsFloorsPasses) { EXPECT_EQ(Check(), std::vector<std::string>{}); }

// Each case puts one file into the sound tree and takes it out again, so its problem has to be the
// only one.
TEST_F(FloorCheck, EachBreakIsNamedByFileLineAndFloors) {
  struct Case {
    const char* name;
    fs::path file;
    std::string text;
    // The whole text of the problem, line number included: it has to change along with the wording
    // in CheckFloors.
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
      {"a POSIX header outside platform/", "mid/sys.cpp", "#include <cstdio>\n#include <sys/stat.h>\n",
       "mid/sys.cpp:2: includes <sys/stat.h>: not of the C++ standard library, and only platform/ includes "
       "system headers"},
      {"a C header by its C name", "low/wing/io.h", "#pragma once\n  # include <unistd.h>\n",
       "low/wing/io.h:2: includes <unistd.h>: not of the C++ standard library, and only platform/ includes "
       "system headers"},
  };
  for (const Case& c : cases) {
    WriteFile(root_ / c.file, c.text);
    EXPECT_EQ(Check(), std::vector<std::string>{c.problem}) << c.name;
    // Left in place, the file would add its problem to the next case's list.
    fs::remove(root_ / c.file);
  }
}

TEST_F(FloorCheck, ABuildFolderWithoutAFloorIsNamed) {
  WriteFile(root_ / "extra/CMakeLists.txt", "");
  // bench has a CMakeLists.txt and no floor as well, but is not product code, so just extra is
  // named.
  WriteFile(root_ / "bench/CMakeLists.txt", "");
  EXPECT_EQ(Check(), std::vector<std::string>{"extra/: a folder of the build with no floor in HACKING.md"});
}

TEST_F(FloorCheck, OnlyTheListedExceptionsPass) {
  WriteFile(root_ / "mid/up.cpp", "#include \"top/top.h\"\n");
  // mid is on floor 1 and top on floor 2, so the include passes through the exception alone.
  const std::string listed = std::string(kTable) + "```floors\nexcept mid/up.cpp -> top/top.h\n```\n";
  EXPECT_EQ(Check(listed), std::vector<std::string>{});
  // A second arrow up from the same file is not covered by the first.
  WriteFile(root_ / "mid/up.cpp", "#include \"top/top.h\"\n#include \"top/other.h\"\n");
  EXPECT_EQ(Check(listed),
            std::vector<std::string>{"mid/up.cpp:2: includes \"top/other.h\": top is on floor 2, above mid on floor 1"});
  // An exception that has gone must leave the table too.
  fs::remove(root_ / "mid/up.cpp");
  // With the file gone nothing uses the exception any more, and the tree is otherwise sound.
  EXPECT_EQ(Check(listed), std::vector<std::string>{"HACKING.md: the exception mid/up.cpp -> top/top.h no longer "
                                                    "occurs: take it out of the table"});
}

TEST_F(FloorCheck, PlatformAndItsWingsAloneIncludeSystemHeaders) {
  // The wing stands a floor above platform, so serial.cpp may include platform/clock.h; that the
  // header does not exist plays no part, as includes are judged by their text.
  const std::string table = std::string(kTable) + "```floors\nplatform: 0\nplatform/line: 1\n```\n";
  WriteFile(root_ / "platform/clock.cpp", "#include <time.h>\n#include <ctime>\n");
  WriteFile(root_ / "platform/line/serial.cpp",
            "#include <termios.h>\n#include <sys/ioctl.h>\n#include \"platform/clock.h\"\n");
  // A system header in tests/ goes unreported because the table has no such folder and its files
  // are not read.
  WriteFile(root_ / "tests/t_sys.cpp", "#include <unistd.h>\n");
  EXPECT_EQ(Check(table), std::vector<std::string>{});
}

TEST(SystemHeaders, OnlyTheStandardLibrarysAreStandard) {
  for (const char* h : {"vector", "string_view", "cstdio", "cstdint", "filesystem", "charconv", "bit", "span"})
    EXPECT_TRUE(IsStandardHeader(h)) << h;
  // stdio.h belongs here although cstdio is standard: the C names count as system headers.
  for (const char* h : {"unistd.h", "sys/socket.h", "fcntl.h", "termios.h", "poll.h", "stdio.h", "curses.h",
                        "linux/kd.h", "gtest/gtest.h"})
    EXPECT_FALSE(IsStandardHeader(h)) << h;
}

// A map as HACKING.md keeps it: lines before the section are not file
// lines, the root has its heading, a folder's heading may name its floor.
constexpr char kMap[] =
    "# a tree\n"
    "\n"
    "```floors\n"
    "low: 0\n"
    "mid: 1\n"
    "```\n"
    "\n"
    "## To add a ...\n"
    "\n"
    "- `elsewhere.h`: not a file line\n"
    "\n"
    "## Every file\n"
    "\n"
    "### the root\n"
    "\n"
    "the top.\n"
    "\n"
    "- `.gitignore`: what git leaves out\n"
    "- `CMakeLists.txt`: the build\n"
    "\n"
    "### `low/`\n"
    "\n"
    "the bottom (floor 0).\n"
    "\n"
    "- `low.h`: low\n"
    "\n"
    "### `mid/sub/`\n"
    "\n"
    "a folder of a folder.\n"
    "\n"
    "- `sub.cpp`: sub\n"
    "\n"
    "## After\n"
    "\n"
    "- `after.h`: not a file line either\n";

// Exactly the files kMap has lines for within its section. elsewhere.h and after.h are missing on
// purpose: if a line outside the section were read, it would be reported as naming no file.
const std::vector<std::string> kMapFiles{".gitignore", "CMakeLists.txt", "low/low.h", "mid/sub/sub.cpp"};

// Takes the table and the file lines from the same text, as the program does with HACKING.md.
std::vector<std::string> CheckMap(const std::string& map, const std::vector<std::string>& files) {
  std::vector<std::string> errors;
  const FloorTable t = ParseFloorTable(map, &errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  return CheckFileLines(map, t, files);
}

TEST(FileLines, AMapWithALineForEveryFilePasses) { EXPECT_EQ(CheckMap(kMap, kMapFiles), std::vector<std::string>{}); }

TEST(FileLines, EachBreakIsNamed) {
  struct Case {
    const char* name;
    // An empty `from` leaves the map as it is, and the case then differs in its files alone.
    std::string from, to;  // a change to the map
    std::vector<std::string> files;
    std::vector<std::string> problems;
  };
  // The new file has no line in the map, while the list without low.h leaves a line with no file.
  std::vector<std::string> with_new = kMapFiles;
  with_new.push_back("mid/sub/new.h");
  const std::vector<std::string> without_low{".gitignore", "CMakeLists.txt", "mid/sub/sub.cpp"};
  // Line numbers count from the top of kMap, so adding a line there shifts them. Renaming
  // sub.cpp's line to low.cpp gives two problems, files without a line first, then lines without a
  // file. The repeated low.h line lands on 26, right after the first on 25.
  const std::vector<Case> cases{
      {"a file without its line", "", "", with_new,
       {"mid/sub/new.h: a file of the tree with no line in HACKING.md"}},
      {"a line under another folder's heading", "- `sub.cpp`: sub\n", "- `low.cpp`: sub\n", kMapFiles,
       {"mid/sub/sub.cpp: a file of the tree with no line in HACKING.md",
        "HACKING.md:31: mid/sub/low.cpp has a line, and the tree has no such file"}},
      {"a line of a file that is gone", "", "", without_low,
       {"HACKING.md:25: low/low.h has a line, and the tree has no such file"}},
      {"a second line of one file", "- `low.h`: low\n", "- `low.h`: low\n- `low.h`: again\n", kMapFiles,
       {"HACKING.md:26: low/low.h has a second line"}},
      {"a heading's floor that is not the table's", "the bottom (floor 0).", "the bottom (floor 2).", kMapFiles,
       {"HACKING.md:23: low/ says floor 2, the table 0"}},
  };
  for (const Case& c : cases) {
    std::string map = kMap;
    // `from` has to occur in kMap word for word; otherwise find returns npos and replace throws.
    if (!c.from.empty()) map.replace(map.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(CheckMap(map, c.files), c.problems) << c.name;
  }
}

TEST(TreeFiles, WithoutGitTheTreeIsWalkedButItsBuildsAndHiddenFolders) {
  const fs::path root = testing_support::MakeTempDir("vek-tree");
  // No git repository is set up here, and the .git/HEAD written is no real one, so git ls-files
  // fails and the walk takes over. low/build is kept because a build folder is skipped at the root
  // alone, and .ci is the one hidden folder let through.
  for (const char* f : {".gitignore", ".ci/run", "CMakeLists.txt", "low/low.h", "low/build/kept.h", "build/x.o",
                        "build-rel/y.o", ".git/HEAD", ".cache/z", "low/.hidden/w.h"})
    WriteFile(root / f, "x\n");
  // The order is by character code: '.' before capitals, capitals before small letters.
  EXPECT_EQ(TreeFiles(root),
            (std::vector<std::string>{".ci/run", ".gitignore", "CMakeLists.txt", "low/build/kept.h", "low/low.h"}));
  fs::remove_all(root);
}

TEST(TreeFiles, WithoutGitTheWalkLeavesOutWhatTheGitignoreNames) {
  const fs::path root = testing_support::MakeTempDir("vek-tree");
  // "/out/" and "/top.log" hold at the root alone, so low/out/kept.h and low/top.log stay.
  // "only_folders/" takes the folder at the root with all it holds, but not the plain file
  // low/only_folders. "*.swp" applies at any depth.
  WriteFile(root / ".gitignore", "# made here\n/out/\n*.swp\n/top.log\nonly_folders/\n");
  for (const char* f : {"out/board/USERS.BBS", "low/out/kept.h", "low/low.h.swp", "top.log", "low/top.log",
                        "only_folders/x.h", "low/only_folders", "low/low.h"})
    WriteFile(root / f, "x\n");
  EXPECT_EQ(TreeFiles(root), (std::vector<std::string>{".gitignore", "low/low.h", "low/only_folders", "low/out/kept.h",
                                                       "low/top.log"}));
  fs::remove_all(root);
}

TEST(TreeFiles, InACheckoutWhatGitTracksAndIsStillThere) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no git on this machine";
  const fs::path root = testing_support::MakeTempDir("vek-tree");
  for (const char* f : {"kept.h", "sub/kept.cpp", "gone.h", "untracked.h"}) WriteFile(root / f, "x\n");
  const std::string git = "git -C " + testing_support::Quote(root.string());
  // Adding is enough, with no commit: ls-files reads the index.
  ASSERT_EQ(std::system((git + " init -q && " + git + " add kept.h sub/kept.cpp gone.h").c_str()), 0);
  // gone.h stays in the index after this, so the test shows that a tracked file must also be on
  // disk.
  fs::remove(root / "gone.h");
  EXPECT_EQ(TreeFiles(root), (std::vector<std::string>{"kept.h", "sub/kept.cpp"}));
  fs::remove_all(root);
}

TEST(FloorTableText, ABadLineIsNamed) {
  std::vector<std::string> errors;
  // All three errors come from one pass, so a bad line does not stop the ones after it from being
  // read.
  ParseFloorTable("```floors\nlow: 0\nlow: 1\nmid one\nexcept a.cpp b.h\n```\n", &errors);
  EXPECT_EQ(errors, (std::vector<std::string>{"HACKING.md:3: low has two floors",
                                              "HACKING.md:4: a floor line is \"folder: number\"",
                                              "HACKING.md:5: an exception is \"except file -> header\""}));
  errors.clear();
  ParseFloorTable("no table\n", &errors);
  // A text without a block gives this one error, not the one for a block that does not end.
  EXPECT_EQ(errors, std::vector<std::string>{"HACKING.md: no ```floors block"});
}

TEST(FloorTableText, TheLongestFolderHoldsAPath) {
  std::vector<std::string> errors;
  const FloorTable t = ParseFloorTable(kTable, &errors);
  EXPECT_EQ(FolderOf(t, "low/wing/x.h"), "low/wing");
  EXPECT_EQ(FolderOf(t, "low/x.h"), "low");
  // "lower" begins with "low" but has no '/' after it, so it belongs to no folder.
  EXPECT_EQ(FolderOf(t, "lower/x.h"), std::nullopt);
}

}  // namespace
}  // namespace vek::floors
