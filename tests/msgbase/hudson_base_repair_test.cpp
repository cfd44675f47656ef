// A Hudson base left by a post cut off anywhere, and bases whose files
// disagree: opening puts right exactly what an interrupted post leaves,
// refuses what nothing explains without touching a byte, and leaves a
// consistent base as it is. Every base is judged by the independent check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "msgbase/hudson_check.h"
#include "msgbase/hudson_base.h"
#include "tests/msgbase/hudson_letter.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const char* const kNames[] = {"msgidx.bbs", "msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"};

class HudsonBaseRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-repair");
    SetHudsonBasePath(dir_.string());
  }
  void TearDown() override {
    CloseHudsonBase();
    fs::remove_all(dir_);
  }

  Files Read() const {
    Files f;
    for (const char* name : kNames) f[name] = testing_support::ReadFile(dir_ / name);
    return f;
  }
  // Names the files that differ rather than printing them.
  static ::testing::AssertionResult Same(const Files& got, const Files& want) {
    std::string differ;
    for (const auto& [name, bytes] : want)
      if (!got.count(name) || got.at(name) != bytes) differ += " " + name;
    if (differ.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "files differ:" << differ;
  }
  void Write(const Files& files) const {
    for (const auto& [name, bytes] : files) testing_support::WriteFile(dir_ / name, bytes);
  }

  static int16_t Post(const std::string& to, uint8_t board, const std::string& text) {
    MsgHeader h = testing_support::RatioLetter(to, board);
    return PostHudsonMessage(h, testing_support::TextInPieces(text)).code;
  }
  // A base of three letters, one of them on another board.
  Files ThreeLetters() {
    EXPECT_EQ(OpenHudsonBase().code, 0);
    EXPECT_EQ(Post("ANNE", 3, "first letter\r"), 0);
    EXPECT_EQ(Post("BERT", 7, std::string(300, 'b')), 0);
    EXPECT_EQ(Post("CARL", 3, "third letter\r"), 0);
    EXPECT_EQ(CloseHudsonBase().code, 0);
    return Read();
  }

  fs::path dir_;
};

// A post writes, in order, its text, header, addressee, index entry and
// counters, each appended or overwritten in place. Cut off after any byte
// of that stream, the base opens as it was before the post, and the next
// post goes in as if nothing had happened.
TEST_F(HudsonBaseRepairTest, APostCutOffAfterAnyByteIsTakenBack) {
  const Files before = ThreeLetters();
  ASSERT_EQ(OpenHudsonBase().code, 0);
  ASSERT_EQ(Post("DORA", 9, "the letter that was cut off\r"), 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);
  const Files after = Read();

  struct Step {
    const char* file;
    std::size_t from, length;  // the bytes this write puts in place
  };
  const Step steps[] = {{"msgtxt.bbs", before.at("msgtxt.bbs").size(), 256},
                        {"msghdr.bbs", before.at("msghdr.bbs").size(), 187},
                        {"msgtoidx.bbs", before.at("msgtoidx.bbs").size(), 36},
                        {"msgidx.bbs", before.at("msgidx.bbs").size(), 3},
                        {"msginfo.bbs", 0, 406}};
  Files state = before;
  int cuts = 0;
  for (const Step& step : steps) {
    ASSERT_EQ(after.at(step.file).size(), std::max(before.at(step.file).size(), step.from + step.length)) << step.file;
    // Every byte of the records, but the text block's bytes are all alike,
    // and so are the counters' past board 9's (bytes 22 and 23).
    auto stride = [&step](std::size_t k) -> std::size_t {
      if (step.length == 256) return 51;
      return step.length == 406 && k >= 32 ? 25 : 1;
    };
    for (std::size_t k = 0; k < step.length; k += stride(k)) {
      // k bytes of this write are in place.
      Files cut = state;
      std::string& f = cut[step.file];
      if (f.size() < step.from + k) f.resize(step.from + k);
      f.replace(step.from, k, after.at(step.file), step.from, k);
      Write(cut);
      SCOPED_TRACE(std::string(step.file) + " cut after " + std::to_string(k) + " bytes");
      ++cuts;
      hudson_check::Report r = hudson_check::CheckHudsonBase(dir_.string());
      // Until the counters are written a reader sees the three letters and
      // nothing of the fourth. (Only a write of MSGINFO.BBS itself cut in
      // the middle, which an overwrite in place does not do, shows torn
      // counters; the open puts those right too.)
      if (std::string(step.file) != "msginfo.bbs" || k <= 2) {
        ASSERT_TRUE(r.Consistent()) << r.Problems();
        ASSERT_EQ(r.messages.size(), 3u);
      }
      ASSERT_EQ(OpenHudsonBase().code, 0);
      ASSERT_EQ(CloseHudsonBase().code, 0);
      r = hudson_check::CheckHudsonBase(dir_.string());
      ASSERT_TRUE(r.Tidy()) << r.Problems();
      // Once every byte that changes is in place the post is whole.
      const bool whole = cut == after;
      ASSERT_TRUE(Same(Read(), whole ? after : before)) << (whole ? "kept whole" : "taken back");

      ASSERT_EQ(OpenHudsonBase().code, 0);
      ASSERT_EQ(Post("EVA", 9, "the next run's letter\r"), 0);
      ASSERT_EQ(CloseHudsonBase().code, 0);
      r = hudson_check::CheckHudsonBase(dir_.string());
      ASSERT_TRUE(r.Tidy()) << r.Problems();
      ASSERT_EQ(r.messages.size(), whole ? 5u : 4u);
      EXPECT_EQ(r.messages.back().number, whole ? 5 : 4);
      EXPECT_EQ(r.messages.back().to, "EVA");
      EXPECT_EQ(r.messages.back().text, "the next run's letter\r");
      EXPECT_EQ(r.text_blocks, r.text_in_use) << "no loose text behind the last letter";
    }
    // The whole write done.
    std::string& f = state[step.file];
    if (f.size() < step.from + step.length) f.resize(step.from + step.length);
    f.replace(step.from, step.length, after.at(step.file), step.from, step.length);
  }
  EXPECT_TRUE(Same(state, after));
  EXPECT_EQ(cuts, 6 + 187 + 36 + 3 + 32 + 15);
  Write(state);
  ASSERT_EQ(OpenHudsonBase().code, 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);
  EXPECT_TRUE(Same(Read(), after)) << "a finished post stays";
}

// Consistent bases of several shapes are read and never written.
TEST_F(HudsonBaseRepairTest, AConsistentBaseIsNeverRewritten) {
  struct Case {
    const char* name;
    void (*shape)(Files&);
  };
  const Case cases[] = {
      {"as posted", [](Files&) {}},
      {"a deleted message in the middle",
       [](Files& f) {
         // Message 2 (board 7) deleted: its index number -1, counters down.
         f["msgidx.bbs"][3] = '\xff';
         f["msgidx.bbs"][4] = '\xff';
         f["msginfo.bbs"][4] = 2;                // TotalMsgs
         f["msginfo.bbs"][6 + 2 * 6] = 0;        // ActiveMsgs[7]
       }},
      {"the last message deleted, HighMsg past the index",
       [](Files& f) {
         f["msgidx.bbs"][6] = '\xff';
         f["msgidx.bbs"][7] = '\xff';
         f["msginfo.bbs"][4] = 2;
         f["msginfo.bbs"][6 + 2 * 2] = 1;        // ActiveMsgs[3]
       }},
      {"LowMsg and HighMsg wider than the index",
       [](Files& f) {
         f["msginfo.bbs"][0] = 1;
         f["msginfo.bbs"][2] = 40;
       }},
      {"a private letter its addressee has read",
       [](Files& f) {
         // Boards mark it so in MSGTOIDX.BBS, the header keeps the name.
         const std::string received = "* Received *";
         std::string& to = f["msgtoidx.bbs"];
         to.replace(36, 36, std::string(36, '\0'));
         to[36] = static_cast<char>(received.size());
         to.replace(37, received.size(), received);
       }},
  };
  const Files posted = ThreeLetters();
  for (const Case& c : cases) {
    Files base = posted;
    c.shape(base);
    Write(base);
    ASSERT_EQ(OpenHudsonBase().code, 0) << c.name;
    EXPECT_EQ(HudsonBase().Refusal.code, 0) << c.name;
    EXPECT_FALSE(HudsonBase().Repaired) << c.name;
    ASSERT_EQ(CloseHudsonBase().code, 0) << c.name;
    EXPECT_TRUE(Same(Read(), base)) << c.name << ": byte for byte as it was";
    EXPECT_TRUE(hudson_check::CheckHudsonBase(dir_.string()).Consistent()) << c.name;
  }
}

// A base whose files disagree in a way no interrupted post leaves is
// refused, by the open where the files show it, else by every post, and not
// one byte of the five files changes (before, a refused post had already
// written four of them, and an open made a short MSGINFO.BBS whole).
TEST_F(HudsonBaseRepairTest, ABaseNoInterruptedPostExplainsIsRefusedUntouched) {
  enum Where { kByTheOpen, kByThePost };
  struct Case {
    const char* name;
    void (*shape)(Files&);
    int16_t code;
    Where where;
    const char* says;  // the line after "Cannot open message base", after the base directory
  };
  const Case cases[] = {
      {"an empty base whose counters say LowMsg 94, HighMsg 0",
       [](Files& f) {
         for (auto& [name, bytes] : f) bytes.clear();
         f["msginfo.bbs"] = std::string(406, '\0');
         f["msginfo.bbs"][0] = 94;
       },
       msg_error::kCounters, kByTheOpen,
       "MSGINFO.BBS: LowMsg 94 is above the next message number 1 (HighMsg 0 + 1)"},
      {"an index out of order",
       [](Files& f) {
         std::swap(f["msgidx.bbs"][0], f["msgidx.bbs"][3]);  // numbers 2, 1, 3
       },
       msg_error::kIndexOrder, kByTheOpen,
       "MSGIDX.BBS is out of order: message 1 (entry 1) after message 2"},
      {"an index entry without a header",
       [](Files& f) { f["msghdr.bbs"].resize(2 * 187); },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS holds 2 headers for the 3 entries of MSGIDX.BBS"},
      {"headers two more than the index",
       [](Files& f) { f["msgidx.bbs"].resize(1 * 3); },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS holds 3 headers for the 1 entry of MSGIDX.BBS"},
      {"MSGINFO.BBS one number behind the index",
       [](Files& f) { f["msginfo.bbs"][2] = 2; },
       msg_error::kNumberTaken, kByTheOpen,
       "MSGIDX.BBS: message 3 (entry 2) is above HighMsg 2 of MSGINFO.BBS"},
      {"a cut header on a base that is otherwise refused",
       [](Files& f) {
         std::swap(f["msgidx.bbs"][0], f["msgidx.bbs"][3]);
         f["msghdr.bbs"] += std::string(100, 'h');
       },
       msg_error::kIndexOrder, kByTheOpen,
       "MSGIDX.BBS is out of order: message 1 (entry 1) after message 2"},
      {"counters of its own: TotalMsgs 9 for three messages",
       [](Files& f) { f["msginfo.bbs"][4] = 9; },
       msg_error::kCounters, kByTheOpen,
       "MSGINFO.BBS counts 9 messages (TotalMsgs) where MSGIDX.BBS holds 3"},
      {"a board's ActiveMsgs one off",
       [](Files& f) { f["msginfo.bbs"][6 + 2 * 6] = 2; },  // board 7 holds one
       msg_error::kCounters, kByTheOpen,
       "MSGINFO.BBS counts 2 messages on board 7 (ActiveMsgs) where MSGIDX.BBS holds 1"},
      {"a 5-byte MSGINFO.BBS, counters for messages an empty index lacks",
       [](Files& f) {
         for (auto& [name, bytes] : f) bytes.clear();
         f["msginfo.bbs"] = std::string("\x00\xff\x40\xff\x7e", 5);  // TotalMsgs 126
       },
       msg_error::kCounters, kByTheOpen,
       "MSGINFO.BBS counts 126 messages (TotalMsgs) where MSGIDX.BBS holds 0"},
      {"an index of two zero entries and no headers",
       [](Files& f) {
         for (auto& [name, bytes] : f) bytes.clear();
         f["msgidx.bbs"] = std::string(6, '\0');
       },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS holds 0 headers for the 2 entries of MSGIDX.BBS"},
      {"a live index entry on board 0",
       [](Files& f) { f["msgidx.bbs"][3 + 2] = 0; },
       msg_error::kBadBoard, kByTheOpen,
       "MSGIDX.BBS: message 2 (entry 1) is on board 0, which is none of 1 to 200"},
      {"a header of another number",
       [](Files& f) { f["msghdr.bbs"][187 + 0] = 9; },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS: the header of entry 1 (message 2) is message 9"},
      {"a header of another board",
       [](Files& f) { f["msghdr.bbs"][187 + 26] = 3; },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS: message 2 is on board 3 in its header, on board 7 in MSGIDX.BBS"},
      {"a header whose text passes the end of MSGTXT.BBS",
       [](Files& f) { f["msghdr.bbs"][10] = 40; },  // NumBlocks of message 1
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS: the text of message 1 (blocks 0 to 39) passes the end of MSGTXT.BBS (4 blocks)"},
      {"two headers sharing a text block",
       [](Files& f) { f["msghdr.bbs"][2 * 187 + 8] = 0; },  // message 3 starts at block 0
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGHDR.BBS: messages 1 and 3 share text block 0"},
      {"an addressee that is not the header's",
       [](Files& f) { f["msgtoidx.bbs"][36 + 1] = 'X'; },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGTOIDX.BBS: the addressee of message 2 is \"XERT\", its header's \"BERT\""},
      {"MSGINFO.BBS longer than its one record",
       [](Files& f) { f["msginfo.bbs"] += std::string(10, '\0'); },
       msg_error::kFilesDisagree, kByTheOpen,
       "MSGINFO.BBS is 416 bytes, longer than its one record of 406"},
  };
  const Files posted = ThreeLetters();
  for (const Case& c : cases) {
    Files base = posted;
    c.shape(base);
    Write(base);
    if (c.where == kByTheOpen) {
      const MsgResult opened = OpenHudsonBase();
      EXPECT_EQ(opened.code, c.code) << c.name;
      EXPECT_EQ(opened.words, HudsonBase().BaseDir.str() + c.says) << c.name;
      const MsgResult judged = JudgeHudsonBase();
      EXPECT_EQ(judged.code, c.code) << c.name << ": the check judges as the open does";
      EXPECT_EQ(judged.words, HudsonBase().BaseDir.str() + c.says) << c.name;
      EXPECT_FALSE(HudsonBase().Open) << c.name;
      EXPECT_EQ(Post("INTRUDER", 3, "nowhere to go"), msg_error::kFileNotOpen) << c.name;
      EXPECT_EQ(OpenHudsonBase().code, c.code) << c.name << ", on the rerun";
    } else {
      ASSERT_EQ(OpenHudsonBase().code, 0) << c.name;
      EXPECT_EQ(Post("INTRUDER", 3, "nowhere to go"), c.code) << c.name;
      EXPECT_EQ(Post("INTRUDER", 3, "nor on the rerun"), c.code) << c.name;
      ASSERT_EQ(CloseHudsonBase().code, 0) << c.name;
    }
    EXPECT_TRUE(Same(Read(), base)) << c.name << ": all five files byte-identical";
  }
}

// Records cut short at the ends of the files (a full disk) are taken off;
// whole records stay.
TEST_F(HudsonBaseRepairTest, PartialRecordsAtTheEndsAreCut) {
  const Files posted = ThreeLetters();
  const std::pair<const char*, std::size_t> cases[] = {
      {"msgidx.bbs", 2}, {"msghdr.bbs", 186}, {"msgtoidx.bbs", 35}, {"msgtxt.bbs", 1}, {"msgtxt.bbs", 200}};
  for (const auto& [file, extra] : cases) {
    Files base = posted;
    base[file] += std::string(extra, '\x01');
    Write(base);
    ASSERT_EQ(OpenHudsonBase().code, 0) << file;
    EXPECT_TRUE(HudsonBase().Repaired) << file;
    ASSERT_EQ(CloseHudsonBase().code, 0);
    EXPECT_TRUE(Same(Read(), posted)) << file << " +" << extra;
  }
  // The counters' record cut short, its missing bytes zero, is made whole.
  Files base = posted;
  base["msginfo.bbs"].resize(200);
  Write(base);
  ASSERT_EQ(OpenHudsonBase().code, 0);
  EXPECT_TRUE(HudsonBase().Repaired);
  ASSERT_EQ(CloseHudsonBase().code, 0);
  EXPECT_TRUE(Same(Read(), posted)) << "msginfo.bbs of 200 bytes";
}

// Another program that posts into the base between two of our posts (under
// the same lock) is not overwritten: the next post reads the base again and
// takes the next number after the other program's message.
TEST_F(HudsonBaseRepairTest, APostAfterAnotherProgramPostedGoesAfterIt) {
  const Files posted = ThreeLetters();
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // The other program's letter, built here in a copy of the base.
  const fs::path other = dir_ / "other";
  fs::create_directories(other);
  for (const char* name : kNames) fs::copy_file(dir_ / name, other / name);
  ASSERT_EQ(CloseHudsonBase().code, 0);
  SetHudsonBasePath(other.string());
  ASSERT_EQ(OpenHudsonBase().code, 0);
  ASSERT_EQ(Post("FROM ELSEWHERE", 5, "posted by another program\r"), 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);

  SetHudsonBasePath(dir_.string());
  ASSERT_EQ(OpenHudsonBase().code, 0);
  // Rewritten in place, as the other program would: the same files we hold open.
  Files theirs;
  for (const char* name : kNames) theirs[name] = testing_support::ReadFile(other / name);
  Write(theirs);
  ASSERT_EQ(Post("OURS", 5, "posted after it\r"), 0);
  ASSERT_EQ(CloseHudsonBase().code, 0);
  fs::remove_all(other);
  hudson_check::Report r = hudson_check::CheckHudsonBase(dir_.string());
  ASSERT_TRUE(r.Consistent()) << r.Problems();
  ASSERT_EQ(r.messages.size(), 5u);
  EXPECT_EQ(r.messages[3].to, "FROM ELSEWHERE");
  EXPECT_EQ(r.messages[4].to, "OURS");
  EXPECT_EQ(r.messages[4].number, 5);
  EXPECT_EQ(r.messages[4].text, "posted after it\r");
}

// The independent check itself finds the tears the reports describe.
TEST_F(HudsonBaseRepairTest, TheCheckFindsTornBases) {
  struct Case {
    const char* name;
    void (*shape)(Files&);
    const char* finds;
  };
  const Case cases[] = {
      {"counters one too high", [](Files& f) { f["msginfo.bbs"][4] = 4; }, "TotalMsgs 4 for 3"},
      {"a zero-filled header", [](Files& f) { f["msghdr.bbs"].replace(187, 187, std::string(187, '\0')); },
       "index entry 1 is number 2, its header 0"},
      {"a cut index record", [](Files& f) { f["msgidx.bbs"] += "x"; }, "a cut record"},
      {"HighMsg below the index", [](Files& f) { f["msginfo.bbs"][2] = 1; }, "outside LowMsg"},
      {"duplicate numbers", [](Files& f) { f["msgidx.bbs"][6] = 2; }, "out of order"},
      {"shared text", [](Files& f) { f["msghdr.bbs"][2 * 187 + 8] = 1; }, "share text block"},
      {"board counter wrong", [](Files& f) { f["msginfo.bbs"][6 + 2 * 6] = 0; }, "board 7: ActiveMsgs 0"},
      {"a header past the index", [](Files& f) { f["msghdr.bbs"] += std::string(187, 'h'); },
       "(left over) msghdr.bbs holds 1 headers past the index"},
  };
  const Files posted = ThreeLetters();
  ASSERT_TRUE(hudson_check::CheckHudsonBase(dir_.string()).Consistent());
  for (const Case& c : cases) {
    Files base = posted;
    c.shape(base);
    Write(base);
    hudson_check::Report r = hudson_check::CheckHudsonBase(dir_.string());
    EXPECT_NE(r.Problems().find(c.finds), std::string::npos) << c.name << ":\n" << r.Problems();
  }
}

}  // namespace
}  // namespace vek
