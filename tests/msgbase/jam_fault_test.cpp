// A JAM post stopped at every one of its writes, by a kill and by a full
// disk (the write fault injector preloaded into a small poster): readers see
// the letter whole or not at all, the next post puts right what was left and
// goes in after the others, and the files end with no stray tail. And the
// lock held by another process: the post waits its bounded time and refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "msgbase/jam_base.h"
#include "tests/msgbase/jam_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"
#include "tests/support/wait_until.h"

namespace vek {
namespace {

using testing_support::Quote;

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* kExts[] = {".jhr", ".jdt", ".jdx", ".jlr"};

class JamFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-jamfault");
    base_ = dir_ / "ratio";
    testing_support::CreateBase(base_, 1, 0, 1600000000);
    testing_support::AppendMessage(base_, {"Sysop", "Ann", "Hello", "one\r", testing_support::kLocal, 1600000100, false});
    testing_support::AppendMessage(base_, {"Bob", "Ann", "Re: Hello", "two\r", testing_support::kLocal, 1600000200, false});
  }
  void TearDown() override {
    CloseJamBase();
    JamBase().LockWaitMs = 10000;
    if (!HasFailure()) fs::remove_all(dir_);
  }

  Files Read() const {
    Files f;
    for (const char* ext : kExts) f[ext] = testing_support::FileBytes(testing_support::WithExtension(base_, ext));
    return f;
  }
  void Write(const Files& files) const {
    for (const auto& [ext, bytes] : files) testing_support::WriteFileBytes(testing_support::WithExtension(base_, ext.c_str()), bytes);
  }

  struct Result {
    int code = -1;
    std::string out;
  };
  // The poster as its own process, with the injector when `fault` is set.
  Result Post(const std::string& fault, const std::string& to, const std::string& text) const {
    const std::string out = (dir_ / "post.out").string();
    const std::string env =
        fault.empty() ? "" : testing_support::WithFaultInjector(VEK_WRITE_FAULT, "*.j[hd][rtx]", fault);
    const std::string cmd = "env " + env + Quote(VEK_JAM_POST) + " " + Quote(base_.string()) + " " + Quote(to) +
                            " " + Quote(text) + " >" + Quote(out) + " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testing_support::FileBytes(out);
    return r;
  }

  fs::path dir_, base_;
};

// Every header and every text is reached from the index, and the files end
// where the last of them ends.
void ExpectTidy(const testing_support::Base& b, const fs::path& base) {
  ASSERT_TRUE(b.ok) << b.problem;
  uint64_t headers = 1024, texts = 0;
  uint32_t live = 0;
  for (const testing_support::Message& m : b.messages) {
    headers += 76 + m.subfield_len;
    texts += m.txt_len;
    if (!m.removed && !(m.attribute & testing_support::kDeleted)) ++live;
  }
  EXPECT_EQ(fs::file_size(testing_support::WithExtension(base, ".jhr")), headers);
  EXPECT_EQ(fs::file_size(testing_support::WithExtension(base, ".jdt")), texts);
  EXPECT_EQ(b.active_msgs, live);
}

TEST_F(JamFaultTest, APostStoppedAtAnyWriteByAKillOrAFullDisk) {
  const Files before = Read();
  const std::string cut_text = std::string(300, 'c') + "\r";
  const std::string next_text = "the next run's letter\r";

  // A consistent base is not written on open, so the writes counted are
  // the post's own.
  const std::string count_file = (dir_ / "count").string();
  ASSERT_EQ(Post("VEK_FAULT_COUNT=" + Quote(count_file), "DORA", cut_text).code, 0);
  const int writes = std::atoi(testing_support::FileBytes(count_file).c_str());
  ASSERT_EQ(writes, 4) << "text, header with subfields, index record, base header";

  for (const char* mode : {"kill", "full"}) {
    const bool kill = std::string(mode) == "kill";
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(mode) + " at write " + std::to_string(n));
      Write(before);
      const Result cut = Post("VEK_FAULT_MODE=" + std::string(mode) + " VEK_FAULT_AT=" + std::to_string(n), "DORA",
                              cut_text);
      if (kill)
        EXPECT_EQ(cut.code, 137) << cut.out;
      else
        EXPECT_EQ(cut.out, "post 101\n") << "the full disk is reported as a write error";

      // Killed after its index record, the letter is whole and in; a post
      // that reported its failure took the letter back.
      const bool in = kill && n == writes;
      testing_support::Base b = testing_support::ReadBase(base_);
      ASSERT_TRUE(b.ok) << b.problem;
      ASSERT_EQ(b.messages.size(), in ? 3u : 2u);
      if (in) {
        EXPECT_EQ(b.messages[2].text, cut_text);
      }

      const Result next = Post("", "EVA", next_text);
      ASSERT_EQ(next.code, 0) << next.out;
      b = testing_support::ReadBase(base_);
      ExpectTidy(b, base_);
      ASSERT_EQ(b.messages.size(), in ? 4u : 3u);
      EXPECT_EQ(b.messages[1].text, "two\r");
      EXPECT_EQ(b.messages.back().number, b.messages.size());
      EXPECT_EQ(b.messages.back().Field(testing_support::kReceiverName), "EVA");
      EXPECT_EQ(b.messages.back().text, next_text);
    }
  }
}

TEST_F(JamFaultTest, AnotherProcessHoldingTheLockIsWaitedForThenRefused) {
  const Files before = Read();
  const fs::path ready = dir_ / "ready";
  const std::string hold =
      Quote(VEK_JAM_POST) + " --hold " + Quote(base_.string()) + " " + Quote(ready.string());
  auto start_holder = [&] {
    fs::remove(ready);
    FILE* holder = popen(hold.c_str(), "w");
    if (holder) testing_support::WaitUntil([&] { return fs::exists(ready); }, testing_support::Rest);
    return holder;
  };
  JamBase().LockWaitMs = 100;

  FILE* holder = start_holder();
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(fs::exists(ready)) << "the other program holds the lock";
  EXPECT_EQ(OpenJamBase(base_.string()).code, msg_error::kLocked);
  pclose(holder);

  ASSERT_EQ(OpenJamBase(base_.string()).code, msg_error::kNone);
  holder = start_holder();
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(fs::exists(ready));
  JamLetter letter;
  letter.To = "DORA";
  MsgText text;
  MsgTextAppend(text, "waited\r\n");
  EXPECT_EQ(PostJamMessage(letter, text).code, msg_error::kLocked);
  EXPECT_EQ(Read(), before) << "nothing written without the lock";
  pclose(holder);

  EXPECT_EQ(PostJamMessage(letter, text).code, msg_error::kNone) << "the lock is free again";
  ASSERT_EQ(CloseJamBase().code, msg_error::kNone);
  testing_support::Base b = testing_support::ReadBase(base_);
  ExpectTidy(b, base_);
  ASSERT_EQ(b.messages.size(), 3u);
  EXPECT_EQ(b.messages[2].text, "waited\r");
}

}  // namespace
}  // namespace vek
