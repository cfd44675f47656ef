// A post stopped at every one of its writes, by a kill and by a full disk
// (the write fault injector preloaded into a small poster, and into
// vek_prg): readers never see half a letter, the next run puts right what
// was left and posts its own letter after the others. The base's lock: a
// post waits for another program that holds it, then says so instead of
// writing; two posters at once lose nothing. A base no interrupted post
// explains is refused untouched, and vek_msgdump --check tells them apart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board_records.h"
#include "msgbase/hudson_check.h"
#include "msgbase/hudson_base.h"
#include "tests/maint/board_fixture.h"
#include "tests/msgbase/jam_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shell.h"
#include "tests/support/wait_until.h"

namespace vek {
namespace {

using testing_support::Quote;
using testing_support::Rest;
using testing_support::WaitUntil;

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const char* const kNames[] = {"msgidx.bbs", "msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"};

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-fault");
    fs::create_directories(dir_ / "base");
    base_ = (dir_ / "base").string();
    SetHudsonBasePath(base_);
  }
  void TearDown() override {
    CloseHudsonBase();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  Files Read() const {
    Files f;
    for (const char* name : kNames) f[name] = testing_support::ReadFile(fs::path(base_) / name);
    return f;
  }
  void Write(const Files& files) const {
    for (const auto& [name, bytes] : files) std::ofstream(fs::path(base_) / name, std::ios::binary) << bytes;
  }

  struct Result {
    int code = -1;
    std::string out;
  };
  // The poster as its own process, with the injector when `fault` is set.
  Result Post(const std::string& fault, int board, const std::string& to, const std::string& text) const {
    const std::string out = (dir_ / "post.out").string();
    const std::string env =
        fault.empty() ? "" : testing_support::WithFaultInjector(VEK_WRITE_FAULT, "msg*.bbs", fault);
    const std::string cmd = "env " + env + Quote(VEK_HUDSON_POST) + " " + Quote(base_) + " " +
                            std::to_string(board) + " " + Quote(to) + " " + Quote(text) + " >" + Quote(out) +
                            " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testing_support::ReadFile(out);
    return r;
  }

  // Three letters, the last on a board whose counter lies in the second
  // half of MSGINFO.BBS, so a record cut in the middle tears the counters.
  Files ThreeLetters() {
    EXPECT_EQ(OpenHudsonBase().code, 0);
    const std::pair<int, const char*> letters[] = {{3, "ANNE"}, {7, "BERT"}, {150, "CARL"}};
    for (const auto& [board, to] : letters) {
      MsgHeader h;
      h.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
      h.SetWhoTo(to);
      h.SetWhoFrom("Sam Sysop");
      h.SetSubject("Your ratio");
      h.SetBoard(static_cast<uint8_t>(board));
      MsgText t;
      MsgTextAppend(t, std::string("a letter to ") + to + "\r");
      EXPECT_EQ(PostHudsonMessage(h, t).code, 0);
    }
    EXPECT_EQ(CloseHudsonBase().code, 0);
    return Read();
  }

  // A sample board's directory: CONFIG.RA keeps 60 characters of the
  // message base directory, so it lies right under the temporary directory.
  static fs::path SampleBoardDir(const std::string& tag) {
    return fs::temp_directory_path() / (tag + "-" + std::to_string(getpid()));
  }
  static bool MakeBoard(const fs::path& board, const std::string& options) {
    fs::remove_all(board);
    const std::string cmd = Quote(VEK_MKBOARD) + " " + options + " " + Quote(board.string()) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  // job(0) to job(n - 1), several at once: a job of whole runs mostly waits
  // (a run pauses as it ends), each on a board of its own.
  static void InParallel(int n, const std::function<void(int)>& job) {
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 12; ++w)
      workers.emplace_back([&] {
        for (int i; (i = next++) < n;) job(i);
      });
    for (std::thread& t : workers) t.join();
  }
  // The injector stopping a program at write `at` to `files` (empty: any
  // regular file), by a kill or a full disk.
  static std::string Fault(const std::string& files, const std::string& mode, int at) {
    return testing_support::WithFaultInjector(VEK_WRITE_FAULT, files,
                                              "VEK_FAULT_MODE=" + mode + " VEK_FAULT_AT=" + std::to_string(at));
  }
  // vek_prg on the board as the nightly batch runs it; its exit code.
  static int RunPrg(const fs::path& board, const std::string& params, const std::string& env = "") {
    const std::string cmd = "cd " + Quote(board.string()) + " && env -u VEK_SCREEN_DUMP RA=" + Quote(board.string()) +
                            " " + env + Quote(VEK_PRG) + " " + params + " >/dev/null 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The board's letters in order, addressee and text: from its Hudson base,
  // or from the JAM area of the 2.x sample board. The base must be sound.
  static std::vector<std::string> Letters(const fs::path& board, bool jam) {
    std::vector<std::string> all;
    if (jam) {
      const testing_support::Base base = testing_support::ReadBase(board / "JAM" / "RATIO");
      EXPECT_TRUE(base.ok) << base.problem;
      uint32_t active = 0;
      for (std::size_t i = 0; i < base.messages.size(); ++i) {
        const testing_support::Message& msg = base.messages[i];
        EXPECT_EQ(msg.number, base.base_msg_num + i);
        if (msg.removed || (msg.attribute & testing_support::kDeleted)) continue;
        ++active;
        all.push_back(msg.Field(testing_support::kReceiverName) + "\n" + msg.text);
      }
      EXPECT_EQ(base.active_msgs, active);
      return all;
    }
    hudson_check::Report r = hudson_check::CheckHudsonBase((board / "MSGBASE").string());
    EXPECT_TRUE(r.Tidy()) << r.Problems();
    for (std::size_t i = 0; i < r.messages.size(); ++i) {
      EXPECT_EQ(r.messages[i].number, static_cast<int>(i) + 1);
      all.push_back(r.messages[i].to + "\n" + r.messages[i].text);
    }
    return all;
  }
  // The grace file's date of the day `days` before today.
  static std::string DaysAgo(int days) {
    const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
  }
  // The letters in the Hudson base of a 1.x sample board and in the JAM
  // area of a 2.x one.
  struct LetterCase {
    const char* layout;  // vek_mkboard's option
    const char* post;    // vek_prg's letter board
    bool jam;
  };
  static constexpr LetterCase kLetterCases[] = {{"", "/M2", false}, {"--layout 2", "/M6", true}};

  fs::path dir_;
  std::string base_;
};

TEST_F(FaultTest, APostStoppedAtAnyWriteByAKillOrAFullDisk) {
  const Files empty = {{"msgidx.bbs", ""}, {"msginfo.bbs", ""}, {"msghdr.bbs", ""}, {"msgtxt.bbs", ""}, {"msgtoidx.bbs", ""}};
  const Files three = ThreeLetters();
  const std::string cut_text = std::string(600, 'c') + "\r";  // three text blocks
  const std::string next_text = "the next run's letter\r";
  struct Case {
    const char* name;
    const Files* before;
    std::size_t letters;
    // Board 150's counter lies in the second half of MSGINFO.BBS, board 2's
    // in the first: a record cut in the middle tears the one, not the other.
    int board;
  };
  const Case cases[] = {{"an empty base, board 150", &empty, 0, 150},
                        {"an empty base, board 2", &empty, 0, 2},
                        {"three letters, board 150", &three, 3, 150},
                        {"three letters, board 2", &three, 3, 2}};
  for (const Case& c : cases) {
    // How many writes one post makes: a consistent base is not written on
    // open, so they are the post's own.
    Write(*c.before);
    const std::string count_file = (dir_ / "count").string();
    ASSERT_EQ(Post("VEK_FAULT_COUNT=" + Quote(count_file), c.board, "DORA", cut_text).code, 0) << c.name;
    const int writes = std::atoi(testing_support::ReadFile(count_file).c_str());
    ASSERT_EQ(writes, 5) << c.name << ": text, header, addressee, index entry, counters";

    for (const char* mode : {"kill", "full"}) {
      for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE(std::string(c.name) + ", " + mode + " at write " + std::to_string(n));
        Write(*c.before);
        const Result cut = Post("VEK_FAULT_MODE=" + std::string(mode) + " VEK_FAULT_AT=" + std::to_string(n),
                                c.board, "DORA", cut_text);
        // Cut in the middle, the counters' record may still have all its
        // changed bytes in place: then the letter is posted and said to be.
        const bool posted = std::string(mode) == "full" && n == writes && c.board == 2;
        if (std::string(mode) == "kill")
          EXPECT_EQ(cut.code, 137) << cut.out;
        else if (posted)
          EXPECT_EQ(cut.code, 0) << cut.out;
        else
          EXPECT_EQ(cut.out, "post 101\n") << "the full disk is reported as a write error";

        hudson_check::Report r = hudson_check::CheckHudsonBase(base_);
        // A kill leaves every write whole or not done, so readers see the
        // letters before and nothing of the cut one. A full disk can also
        // cut the counters' own record in two, which the next open mends.
        if (std::string(mode) == "kill" || n < writes) {
          EXPECT_TRUE(r.Consistent()) << r.Problems();
          EXPECT_EQ(r.messages.size(), c.letters);
        }

        const Result next = Post("", c.board, "EVA", next_text);
        ASSERT_EQ(next.code, 0) << next.out;
        r = hudson_check::CheckHudsonBase(base_);
        EXPECT_TRUE(r.Tidy()) << r.Problems();
        const std::size_t kept = c.letters + (posted ? 1 : 0);
        ASSERT_EQ(r.messages.size(), kept + 1) << "the cut letter is taken back, the next one goes in";
        if (posted) {
          EXPECT_EQ(r.messages[kept - 1].to, "DORA");
          EXPECT_EQ(r.messages[kept - 1].text, cut_text);
        }
        const hudson_check::Message& last = r.messages.back();
        EXPECT_EQ(last.number, static_cast<int>(kept) + 1);
        EXPECT_EQ(last.board, c.board);
        EXPECT_EQ(last.to, "EVA");
        EXPECT_EQ(last.text, next_text);
        EXPECT_EQ(r.high, static_cast<int>(kept) + 1);
      }
    }
  }
}

// The poster as another program holding the lock: ours waits its bounded
// time and refuses, untouched; once the lock is free the post goes in.
TEST_F(FaultTest, APostWaitsForTheLockAndSaysWhenItCannotHaveIt) {
  const Files before = ThreeLetters();
  const fs::path ready = dir_ / "ready";
  const std::string cmd = Quote(VEK_HUDSON_POST) + " --hold " + Quote(base_) + " " + Quote(ready.string());
  FILE* holder = popen(cmd.c_str(), "w");
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(ready); }, Rest)) << "the other program holds the lock";

  HudsonBase().LockWaitMs = 100;
  EXPECT_EQ(OpenHudsonBase().code, msg_error::kLocked) << "opening may put things right, so it waits too";
  EXPECT_FALSE(HudsonBase().Open);

  // Opened before the other program took the lock, then posting.
  pclose(holder);
  ASSERT_EQ(OpenHudsonBase().code, 0);
  fs::remove(ready);
  holder = popen(cmd.c_str(), "w");
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(ready); }, Rest)) << "the other program holds the lock again";
  MsgHeader h;
  h.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
  h.SetWhoTo("DORA");
  h.SetBoard(3);
  MsgText t;
  MsgTextAppend(t, "waited\r");
  const MsgResult locked = PostHudsonMessage(h, t);
  EXPECT_EQ(locked.code, msg_error::kLocked);
  EXPECT_EQ(locked.words, "Message base is locked by another program");
  EXPECT_EQ(Read(), before) << "nothing written without the lock";

  pclose(holder);
  EXPECT_EQ(PostHudsonMessage(h, t).code, 0) << "the lock is free again";
  ASSERT_EQ(CloseHudsonBase().code, 0);
  HudsonBase().LockWaitMs = 10000;
  hudson_check::Report r = hudson_check::CheckHudsonBase(base_);
  EXPECT_TRUE(r.Tidy()) << r.Problems();
  ASSERT_EQ(r.messages.size(), 4u);
  EXPECT_EQ(r.messages[3].text, "waited\r");
}

// Two posters on one base, each holding it open for all its letters as a
// run does, the second posting all of its letters while the first is half
// way through: every letter of both is there once, whole, with its own
// number and text, and the counters agree.
TEST_F(FaultTest, TwoPostersAtOnceLoseNothing) {
  ThreeLetters();
  const int each = 40;
  const std::string go = (dir_ / "go").string();
  auto poster = [&](const char* who) {
    return Quote(VEK_HUDSON_POST) + " " + Quote(base_) + " 9 " + who + " " +
           Quote(std::string("from ") + who + std::string(300, '.') + "\r") + " " + std::to_string(each) + " >" +
           Quote((dir_ / (std::string(who) + ".out")).string()) + " 2>&1";
  };
  // LEFT pauses half-way; RIGHT runs whole meanwhile; then LEFT goes on.
  FILE* left = popen(("VEK_POST_PAUSE=" + Quote(go) + " " + poster("LEFT")).c_str(), "r");
  ASSERT_NE(left, nullptr);
  const bool paused = WaitUntil([&] { return fs::exists(go + ".paused"); }, Rest);
  const int right = paused ? std::system(poster("RIGHT").c_str()) : -1;
  std::ofstream(go) << "go\n";
  pclose(left);
  ASSERT_TRUE(paused) << "LEFT never paused half-way";
  ASSERT_EQ(right, 0);
  EXPECT_EQ(testing_support::ReadFile(dir_ / "LEFT.out"), "");
  EXPECT_EQ(testing_support::ReadFile(dir_ / "RIGHT.out"), "");

  hudson_check::Report r = hudson_check::CheckHudsonBase(base_);
  EXPECT_TRUE(r.Tidy()) << r.Problems();
  ASSERT_EQ(r.messages.size(), 3u + 2 * each);
  std::map<std::string, int> seen;
  for (std::size_t i = 3; i < r.messages.size(); ++i) {
    const hudson_check::Message& m = r.messages[i];
    EXPECT_EQ(m.number, static_cast<int>(i) + 1);
    const std::string who = m.to.substr(0, m.to.find(' '));
    EXPECT_EQ(m.text, "from " + who + std::string(300, '.') + "\r") << m.to;
    ++seen[m.to];
  }
  EXPECT_EQ(r.messages[3 + each / 2 - 1].to, "LEFT 20");
  EXPECT_EQ(r.messages[3 + each / 2].to, "RIGHT 1") << "RIGHT went in while LEFT held the base open";
  EXPECT_EQ(r.messages.back().to, "LEFT 40");
  for (const char* who : {"LEFT", "RIGHT"})
    for (int i = 1; i <= each; ++i) EXPECT_EQ(seen[std::string(who) + " " + std::to_string(i)], 1) << who << i;
}

// The maintenance run itself stopped in the middle of its letters, by a kill
// in the middle of a post and by a full disk at a post's counters: the rerun
// finds the base put right and the board ends with the letters of one
// uninterrupted run, each once.
TEST_F(FaultTest, AMaintenanceRunCutOffEndsWithTheLettersOfOneRun) {
  const fs::path board = SampleBoardDir("vekf");
  ASSERT_TRUE(MakeBoard(board, "--users 10"));
  ASSERT_EQ(RunPrg(board, "/S /M2"), 0);
  const std::vector<std::string> one_run = Letters(board, false);
  ASSERT_GE(one_run.size(), 3u) << "the sample board has letters to post";

  // Each letter is five writes: write 8 is the third of the second letter,
  // write 10 its counters.
  const std::pair<const char*, int> cuts[] = {{"kill", 8}, {"full", 10}};
  for (const auto& [mode, at] : cuts) {
    SCOPED_TRACE(std::string(mode) + " at write " + std::to_string(at));
    ASSERT_TRUE(MakeBoard(board, "--users 10"));
    EXPECT_NE(RunPrg(board, "/S /M2", Fault("msg*.bbs", mode, at)), 0);
    EXPECT_EQ(RunPrg(board, "/S /M2"), 0);
    EXPECT_EQ(Letters(board, false), one_run);
  }
  fs::remove_all(board);
}

// A run killed after a letter's post and before its user's record is
// written (the first write to USERS.BBS after the letter), with the letters
// in the Hudson base of a 1.x board and in the JAM area of a 2.x board: the
// rerun sends no second letter, and USERS.BBS ends as after one whole run.
TEST_F(FaultTest, AMaintenanceRunKilledBetweenALetterAndItsLevelSendsNoSecondLetter) {
  const fs::path board = SampleBoardDir("vekj");
  for (const LetterCase& c : kLetterCases) {
    SCOPED_TRACE(std::string("letters ") + c.post + (c.jam ? " (JAM)" : " (Hudson)"));
    const std::string options = std::string("--users 10 ") + c.layout;
    const std::string params = std::string("/S ") + c.post;
    ASSERT_TRUE(MakeBoard(board, options));
    ASSERT_EQ(RunPrg(board, params), 0);
    const std::vector<std::string> one_run = Letters(board, c.jam);
    const std::string users_after_one_run = testing_support::ReadFile(board / "MSGBASE" / "USERS.BBS");
    ASSERT_GE(one_run.size(), 3u) << "the sample board has letters to post";

    // A changed user's record is written twice (after the letter and at the
    // end of the user): write 1 follows record 1's letter, write 3 record
    // 2's, write 5 is record 3's without a letter. 3 then 1: the rerun is
    // cut off too, as it finishes record 2.
    const std::vector<std::vector<int>> kills = {{1}, {5}, {3, 1}};
    for (const auto& at : kills) {
      SCOPED_TRACE("killed at USERS.BBS write " + std::to_string(at[0]) + (at.size() > 1 ? ", then again" : ""));
      ASSERT_TRUE(MakeBoard(board, options));
      for (int k : at) EXPECT_NE(RunPrg(board, params, Fault("users.bbs", "kill", k)), 0);
      EXPECT_EQ(RunPrg(board, params), 0);
      EXPECT_EQ(Letters(board, c.jam), one_run);
      EXPECT_TRUE(testing_support::ReadFile(board / "MSGBASE" / "USERS.BBS") == users_after_one_run);
      EXPECT_FALSE(fs::exists(board / "MSGBASE" / "VEK_PRG.JRN")) << "a whole run leaves no note behind";
    }
  }
  fs::remove_all(board);
}

// grace= on every rule, and a run stopped at each of its writes to any file
// by a kill and by a full disk: on the first night (everyone who slips is
// warned) and on a later night (some graces over, some still running, some
// users caught up), with the letters in the Hudson base of a 1.x board and
// in the JAM area of a 2.x board. The rerun ends with the letters, USERS.BBS
// and grace file of one whole run: one warning per warned user, each grace
// dated the night it began, each user whose grace ran out lowered once with
// one letter, and nothing left over beside USERS.BBS.
TEST_F(FaultTest, AGraceRunStoppedAtAnyWriteEndsAsOneWholeRun) {
  const fs::path board = SampleBoardDir("vekg");
  const fs::path msgbase = board / "MSGBASE";
  const fs::path grc = msgbase / "VEK_PRG.GRC";
  const std::string control = "100\r\n3\r\n10 20 3 grace=7\r\n30 40 2 grace=7\r\n";
  const std::string header =
      "; VEK_PRG.GRC: users warned under a grace= rule of VEK.CTL (record, day of the warning, name).\r\n"
      "; Written by vek_prg.\r\n";
  for (const LetterCase& c : kLetterCases) {
    const std::string options = std::string("--users 12 --seed 3 ") + c.layout;
    const std::string params = std::string("/S ") + c.post;
    const BoardLayout layout = c.jam ? BoardLayout::Ra2x : BoardLayout::Ra1x;
    std::string later_grace;  // the later night's grace file, made from the first night's
    for (const bool later : {false, true}) {
      SCOPED_TRACE(std::string(later ? "a later night" : "the first night") + ", letters " + c.post);
      auto prepare = [&](const fs::path& dir) {
        if (!MakeBoard(dir, options)) return false;
        testing_support::WriteFile(dir / "VEK.CTL", control);
        if (later) testing_support::WriteFile(dir / "MSGBASE" / "VEK_PRG.GRC", later_grace);
        return true;
      };
      ASSERT_TRUE(prepare(board));
      const std::string users_before = testing_support::ReadFile(msgbase / "USERS.BBS");
      const std::string count = (board / "count").string();
      ASSERT_EQ(RunPrg(board, params,
                       testing_support::WithFaultInjector(VEK_WRITE_FAULT, "", "VEK_FAULT_COUNT=" + Quote(count))),
                0);
      const int writes = std::atoi(testing_support::ReadFile(count).c_str());
      const std::vector<std::string> one_run = Letters(board, c.jam);
      const std::string users_after = testing_support::ReadFile(msgbase / "USERS.BBS");
      const std::string grace_after = testing_support::ReadFile(grc);

      if (!later) {
        // Every warning is dated today. The later night has the first three
        // past their seven days and the others two days into them, and two
        // users who do not slip in grace since three days ago: they caught up.
        ASSERT_EQ(grace_after.substr(0, header.size()), header);
        std::vector<std::string> warned;
        std::istringstream lines(grace_after.substr(header.size()));
        for (std::string line; std::getline(lines, line);) warned.push_back(line);
        ASSERT_GE(warned.size(), 4u) << grace_after;
        const std::vector<UserRecord> users = testing_support::ReadUsers(msgbase / "USERS.BBS", layout);
        std::map<int, std::string> entries;
        for (std::size_t i = 0; i < warned.size(); ++i) {
          const std::string& line = warned[i];
          const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
          entries[std::atoi(line.c_str())] = DaysAgo(i < 3 ? 10 : 2) + " " + name;
        }
        // From the last user back: the sample board's caller on line, whose
        // grace would go on, is its first.
        int caught_up = 0;
        for (std::size_t i = users.size(); i-- > 0 && caught_up < 2;) {
          const int record = static_cast<int>(i) + 1;
          if (entries.count(record) || users[i].Security() == 0) continue;
          entries[record] = DaysAgo(3) + " " + users[i].Name().str() + "\r";
          ++caught_up;
        }
        ASSERT_EQ(caught_up, 2);
        later_grace = header;
        for (const auto& [record, entry] : entries) later_grace += std::to_string(record) + " " + entry + "\n";
      } else {
        EXPECT_NE(users_after, users_before) << "graces ran out: users lowered";
        EXPECT_EQ(grace_after.find(DaysAgo(10)), std::string::npos) << "the graces that ran out ended";
        EXPECT_EQ(grace_after.find(DaysAgo(3)), std::string::npos) << "the users who caught up are out of grace";
        EXPECT_NE(grace_after.find(DaysAgo(2)), std::string::npos) << "the graces still running go on";
      }

      ASSERT_GT(writes, 20);
      // Each cut on a board of its own, several at once.
      const char* const modes[] = {"kill", "full"};
      const int cuts = 2 * writes;
      std::vector<std::pair<int, int>> codes(static_cast<std::size_t>(cuts), {-1, -1});
      auto board_of = [&](int i) { return SampleBoardDir("vekg" + std::to_string(i)); };
      InParallel(cuts, [&](int i) {
        const fs::path dir = board_of(i);
        if (!prepare(dir)) return;
        codes[static_cast<std::size_t>(i)] = {RunPrg(dir, params, Fault("", modes[i / writes], i % writes + 1)),
                                              RunPrg(dir, params)};
      });
      for (int i = 0; i < cuts; ++i) {
        SCOPED_TRACE(std::string(modes[i / writes]) + " at write " + std::to_string(i % writes + 1) + " of " +
                     std::to_string(writes));
        const fs::path dir = board_of(i);
        EXPECT_NE(codes[static_cast<std::size_t>(i)].first, 0);
        EXPECT_EQ(codes[static_cast<std::size_t>(i)].second, 0);
        EXPECT_EQ(Letters(dir, c.jam), one_run);
        EXPECT_TRUE(testing_support::ReadFile(dir / "MSGBASE" / "USERS.BBS") == users_after);
        EXPECT_EQ(testing_support::ReadFile(dir / "MSGBASE" / "VEK_PRG.GRC"), grace_after);
        EXPECT_FALSE(fs::exists(dir / "MSGBASE" / "VEK_PRG.JRN")) << "a whole run leaves no note behind";
        EXPECT_FALSE(fs::exists(dir / "MSGBASE" / "VEK_PRG.GR~")) << "nor a grace file half written";
        if (!HasFailure()) fs::remove_all(dir);
      }
    }
  }
  fs::remove_all(board);
}

// vek_prg on an empty base whose counters say LowMsg 94, HighMsg 0, and on
// a base whose index is out of order: the run stops before anything at
// all, saying which file is wrong and how, and neither that run nor a rerun
// writes a byte into the five files or leaves a note of a letter beside
// USERS.BBS.
TEST_F(FaultTest, AMaintenanceRunRefusesABaseItCannotPostIntoUntouched) {
  const fs::path board = fs::temp_directory_path() / ("vekr-" + std::to_string(getpid()));
  struct Case {
    const char* name;
    Files base;
    std::string error;
  };
  const std::string msgbase = (board / "MSGBASE").string() + "/";
  std::string counters(406, '\0');
  counters[0] = 94;
  std::string disordered;
  for (int n : {2, 1}) disordered += std::string{static_cast<char>(n), '\0', '\2'};
  std::string two_infos(406, '\0');
  two_infos[2] = 2;
  two_infos[4] = 2;
  two_infos[6 + 2] = 2;
  const Case cases[] = {
      {"LowMsg 94, HighMsg 0",
       {{"msgidx.bbs", ""}, {"msginfo.bbs", counters}, {"msghdr.bbs", ""}, {"msgtxt.bbs", ""}, {"msgtoidx.bbs", ""}},
       "Error: Cannot open message base\n" + msgbase + "MSGINFO.BBS: LowMsg 94 is above the next message number 1 (HighMsg 0 + 1)\n"},
      {"an index out of order",
       {{"msgidx.bbs", disordered},
        {"msginfo.bbs", two_infos},
        {"msghdr.bbs", std::string(2 * 187, '\0')},
        {"msgtxt.bbs", ""},
        {"msgtoidx.bbs", std::string(2 * 36, '\0')}},
       "Error: Cannot open message base\n" + msgbase + "MSGIDX.BBS is out of order: message 1 (entry 1) after message 2\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(board);
    ASSERT_EQ(std::system((Quote(VEK_MKBOARD) + " --users 10 " + Quote(board.string()) + " >/dev/null 2>&1").c_str()), 0);
    for (const auto& [name, bytes] : c.base) std::ofstream(board / "MSGBASE" / name, std::ios::binary) << bytes;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      const std::string out = (board / "run.out").string();
      const std::string cmd = "cd " + Quote(board.string()) + " && env -u VEK_SCREEN_DUMP RA=" +
                              Quote(board.string()) + " " + Quote(VEK_PRG) + " /S /M2 >" + Quote(out) +
                              " 2>&1 </dev/null";
      const int status = std::system(cmd.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << c.name << " run " << attempt;
      EXPECT_NE(testing_support::ReadFile(out).find(c.error), std::string::npos) << c.name << ": " << testing_support::ReadFile(out);
      for (const auto& [name, bytes] : c.base)
        EXPECT_EQ(testing_support::ReadFile(board / "MSGBASE" / name), bytes) << c.name << ": " << name << " after run " << attempt;
      // Nor beside USERS.BBS: no letter went out, so no note of one stays.
      EXPECT_FALSE(fs::exists(board / "MSGBASE" / "VEK_PRG.JRN")) << c.name << " run " << attempt;
    }
  }
  fs::remove_all(board);
}

// vek_msgdump --check on a base as posted, with what an interrupted post
// leaves, and torn: its verdict and exit code.
TEST_F(FaultTest, TheDumpToolChecksABase) {
  const Files posted = ThreeLetters();
  struct Case {
    const char* name;
    void (*shape)(Files&);
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"as posted", [](Files&) {}, 0, ": 3 messages, consistent\n"},
      {"an unfinished post's header", [](Files& f) { f["msghdr.bbs"] += std::string(187, 'h'); }, 0,
       "Left over: msghdr.bbs holds 1 headers past the index\n"},
      {"counters one too high", [](Files& f) { f["msginfo.bbs"][4] = 4; }, 3, "Wrong: TotalMsgs 4 for 3 messages\n"},
  };
  for (const Case& c : cases) {
    Files base = posted;
    c.shape(base);
    Write(base);
    const std::string out = (dir_ / "check.out").string();
    const int status = std::system((Quote(VEK_MSGDUMP) + " --check " + Quote(base_) + " >" + Quote(out) + " 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.name;
    EXPECT_NE(testing_support::ReadFile(out).find(c.says), std::string::npos) << c.name << ":\n" << testing_support::ReadFile(out);
    EXPECT_EQ(Read(), base) << c.name << ": it only reads";
  }
}

// A board's own base, its files in upper case as RemoteAccess writes them:
// six index entries, two of them deleted, on two boards. The check once
// looked only for the lower-case names and found "0 messages, consistent".
TEST_F(FaultTest, TheDumpToolCountsTheMessagesOfABoardsOwnBase) {
  ASSERT_EQ(OpenHudsonBase().code, 0);
  for (int i = 1; i <= 6; ++i) {
    MsgHeader h;
    h.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
    h.SetWhoTo("USER " + std::to_string(i));
    h.SetWhoFrom("Sam Sysop");
    h.SetSubject("Your ratio");
    h.SetBoard(static_cast<uint8_t>(i % 2 == 0 ? 4 : 9));
    MsgText t;
    MsgTextAppend(t, "letter " + std::to_string(i) + "\r");
    ASSERT_EQ(PostHudsonMessage(h, t).code, 0);
  }
  ASSERT_EQ(CloseHudsonBase().code, 0);
  // Messages 2 and 5 deleted, as a board deletes them: the index entry
  // marked, the counters down by one.
  Files base = Read();
  MsgInfo info;
  std::copy_n(base["msginfo.bbs"].begin(), MsgInfo::kSize, info.bytes.begin());
  for (int number : {2, 5}) {
    base["msgidx.bbs"][static_cast<std::size_t>(number - 1) * 3] = '\xFF';
    base["msgidx.bbs"][static_cast<std::size_t>(number - 1) * 3 + 1] = '\xFF';
    const int board = number % 2 == 0 ? 4 : 9;
    info.SetActiveMsgs(board, static_cast<uint16_t>(info.ActiveMsgs(board) - 1));
  }
  info.SetTotalMsgs(4);
  base["msginfo.bbs"].assign(info.bytes.begin(), info.bytes.end());
  for (const auto& [name, bytes] : base) {
    fs::remove(fs::path(base_) / name);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(fs::path(base_) / upper, std::ios::binary) << bytes;
  }
  const std::string out = (dir_ / "check.out").string();
  const int status = std::system((Quote(VEK_MSGDUMP) + " --check " + Quote(base_) + " >" + Quote(out) + " 2>&1").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << testing_support::ReadFile(out);
  EXPECT_NE(testing_support::ReadFile(out).find(": 4 messages, consistent\n"), std::string::npos) << testing_support::ReadFile(out);
  EXPECT_EQ(hudson_check::CheckHudsonBase(base_).messages.size(), 4u);
}

}  // namespace
}  // namespace vek
