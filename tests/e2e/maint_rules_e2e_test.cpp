// vek_prg's dry run and grace file as a program: a dry run over the sample
// board changes no byte of it and lists exactly the users the real run
// then changes; the grace file, cut off at each of its writes by a kill,
// is the old file or the new one, never a part.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/text_helpers.h"
#include "tests/maint/board_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"

namespace vek {
namespace {

using testing_support::Quote;

namespace fs = std::filesystem;
using testing_support::ReadFile;

std::string g_prg, g_mkboard, g_fault;

// The injector preloaded; a sanitized vek_prg lets it come before its runtime.
std::string Preloaded(const std::string& fault) {
  return testing_support::WithFaultInjector(g_fault, "VEK_PRG.GR*", fault);
}

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file of the board and its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadFile(e.path());
  return files;
}

class RulesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-rules-e2e");
    board_ = dir_ / "board";
    ASSERT_EQ(Shell(Quote(g_mkboard) + " --users 600 --seed 11 " + Quote(board_.string()) + " >/dev/null"), 0);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  int Prg(const std::string& params, const std::string& out, const std::string& env = "") {
    return Shell("cd " + Quote(board_.string()) + " && env -u VEK_SCREEN_DUMP LC_ALL=C " + env + " RA=" +
                 Quote(board_.string()) + " " + Quote(g_prg) + " " + params + " >" + Quote((dir_ / out).string()) +
                 " 2>&1 </dev/null");
  }
  fs::path dir_, board_;
};

TEST_F(RulesE2E, ADryRunChangesNoByteAndListsWhatTheRunThenChanges) {
  const auto before = Snapshot(board_);
  ASSERT_EQ(Prg("/S /L /M2 /N", "dry.out"), 0);
  auto after = Snapshot(board_);
  ASSERT_EQ(after.count("VEK_PRG.DRY"), 1u) << "the dry run's log";
  EXPECT_EQ(after["VEK_PRG.DRY"].substr(0, 29), "- THE VEKMARK SYSTEM  v2.51 -");
  after.erase("VEK_PRG.DRY");
  EXPECT_TRUE(after == before) << "the dry run wrote into the board";

  // The users the dry run names, with their levels now and after.
  std::set<std::string> listed;
  std::istringstream dry(ReadFile(dir_ / "dry.out"));
  std::string line;
  bool in_list = false;
  while (std::getline(dry, line)) {
    if (line.find("Dry run (/N): nothing of the board's was written.") != std::string::npos) in_list = true;
    else if (in_list && line.rfind("  ", 0) == 0) listed.insert(line.substr(2, line.find(" K to upload") - 2));
  }
  ASSERT_FALSE(listed.empty());

  const auto users_before = testing_support::ReadUsers(board_ / "MSGBASE" / "USERS.BBS");
  ASSERT_EQ(Prg("/S /L /M2", "real.out"), 0);
  const auto users_after = testing_support::ReadUsers(board_ / "MSGBASE" / "USERS.BBS");
  std::set<std::string> changed;
  for (std::size_t i = 0; i < users_after.size(); ++i) {
    if (users_after[i].Security() == users_before[i].Security()) continue;
    std::string entry = PadRight(users_after[i].Name(), 35).str() + " " + std::to_string(users_before[i].Security()) +
                        " -> " + std::to_string(users_after[i].Security());
    changed.insert(entry);
  }
  std::set<std::string> listed_levels;
  for (const std::string& l : listed) listed_levels.insert(l.substr(0, l.rfind("   ")));
  EXPECT_EQ(listed_levels, changed);
  EXPECT_NE(ReadFile(board_ / "VEK_PRG.LOG").find(" Total users     : 600"), std::string::npos);
}

TEST_F(RulesE2E, TheGraceFileIsWholeOrNotThereAfterAKillAtAnyOfItsWrites) {
  // A smaller board, every rule with grace: its slipped users are warned,
  // one write of the grace file each.
  fs::remove_all(board_);
  ASSERT_EQ(Shell(Quote(g_mkboard) + " --users 60 --seed 3 " + Quote(board_.string()) + " >/dev/null"), 0);
  testing_support::WriteFile(board_ / "VEK.CTL", "100\r\n3\r\n10 20 3 grace=5\r\n30 40 2 grace=5\r\n");
  fs::remove(board_ / "USERON.BBS");
  const std::string count = (dir_ / "count").string();
  ASSERT_EQ(Prg("/S", "count.out", Preloaded("VEK_FAULT_COUNT=" + Quote(count))), 0);
  const int writes = std::stoi(ReadFile(count));
  ASSERT_GE(writes, 2) << "more than one warning";
  const std::string whole = ReadFile(board_ / "MSGBASE" / "VEK_PRG.GRC");
  for (int at = 1; at <= writes; ++at) {
    fs::remove(board_ / "MSGBASE" / "VEK_PRG.GRC");
    const int code = Prg("/S", "kill.out", Preloaded("VEK_FAULT_AT=" + std::to_string(at)));
    EXPECT_NE(code, 0) << at;
    const fs::path grc = board_ / "MSGBASE" / "VEK_PRG.GRC";
    if (!fs::exists(grc)) {
      EXPECT_EQ(at, 1) << "only a kill at the first write leaves no grace file";
      continue;
    }
    // A file some earlier write made whole: its lines are a beginning of
    // the complete file's, and it ends with a whole line.
    const std::string got = ReadFile(grc);
    ASSERT_FALSE(got.empty()) << at;
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n") << at;
    EXPECT_EQ(whole.substr(0, got.size()), got) << at;
  }
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: maint_rules_e2e_tests VEK_PRG VEK_MKBOARD WRITE_FAULT\n");
    return 2;
  }
  vek::g_prg = argv[1];
  vek::g_mkboard = argv[2];
  vek::g_fault = argv[3];
  return RUN_ALL_TESTS();
}
