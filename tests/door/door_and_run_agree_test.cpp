// The rule settings through both programs: for each row, the same VEK.CTL
// and the same user go through the door's whole call (on fakes) and through
// the maintenance run's verdict, and the two must say the same: the same
// verdict, the same figures, the same level. The new report lines and
// dossier lines are checked word for word where a row names them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_flow.h"
#include "maint/grace.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "maint/verdict.h"
#include "tests/kestrom/door_fixture.h"
#include "tests/support/text.h"
#include "window/direct_video.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

// Counters and flags are what both programs start from; the fields after them are what both must
// come to. The name works too: a row whose name starts with "malformed" must bring a warning on
// standard error, and a row named otherwise must bring none. It also becomes the test's name, so
// two rows must still differ once blanks and punctuation have turned into underscores.
struct Row {
  const char* name;
  std::string rule;  // the third line of VEK.CTL (free 100, default 3 before it)
  uint16_t level;
  // Kilobytes and file counts are separate figures on the user's record; a rule with files= weighs
  // both, so a row can be fine in one and short in the other.
  uint16_t up_k, down_k, up_files, down_files, posted;
  // One byte for each of the sets A to D, flag 1 in the lowest bit: B3 is 0x04 in the second byte,
  // D8 is 0x80 in the fourth.
  uint8_t flags[4];
  RatioVerdict verdict;
  uint16_t level_after;       // after the run; the door raises at once, never lowers
  // Looked for anywhere in the text once the colour sequences are out of it.
  const char* door_piece;     // a piece of the caller's text ("" none)
  // Has to reach the end of its dossier line, because the test looks for it with a newline behind
  // it.
  const char* dossier_piece;  // a dossier line ("" none)
};

// The figures can be worked by hand from 100 free K and ratio 3. 10 K up and 120 K down leave 100
// + 30 - 120 = 10 K, so level 10 rises; 200 K down is 70 K short, and 70 / 3 asks for 24 K. With
// files=2 freefiles=5, 3 files up allow 5 + 6 = 11; 14 taken is 3 short, so 2 more files are asked
// for. With posts=5, 4 messages add 20 K: 100 + 30 + 20 just covers 150 K.
const Row kRows[] = {
    {"no settings: raised", "10 20 3", 10, 10, 120, 0, 0, 0, {}, RatioVerdict::Raise, 20, "", ""},
    {"files and K both hold", "10 20 3 X files=2 freefiles=5", 10, 10, 120, 3, 10, 0, {}, RatioVerdict::Raise, 20,
     "          Files downloaded ...................... :    10 of 11 allowed", " Files      : 10 of 11 allowed"},
    {"K holds, files do not", "10 20 3 X files=2 freefiles=5", 10, 10, 120, 3, 14, 0, {}, RatioVerdict::UploadMore, 10,
     "You have to upload at least 2 files until your level is upgraded !",
     " Has to upload at least 2 files until upgrade"},
    {"files hold, K does not", "10 20 3 X files=2 freefiles=5", 10, 10, 200, 3, 10, 0, {}, RatioVerdict::UploadMore,
     10, "You have to upload at least 24 K until your level can be upgraded !...",
     " Has to upload at least 24 K until level upgrade"},
    {"both short at the from-level", "10 20 3 X files=2", 10, 10, 200, 1, 10, 0, {}, RatioVerdict::UploadMore, 10,
     "You have to upload at least 24 K and 4 files until your level is upgraded !",
     " Has to upload at least 24 K and 4 files"},
    {"files short at the to-level: lowered", "10 20 3 X files=2", 20, 10, 120, 3, 14, 0, {}, RatioVerdict::Lower, 10,
     "Your ratio isn't correct, your acceslevel will be lowered tomorrow !", " Ratio not correct, Acceslevel lowered !"},
    {"a file ratio of 0 earns no file", "10 20 3 X files=0 freefiles=5", 10, 10, 50, 9, 6, 0, {}, RatioVerdict::Lower,
     10, "", ""},
    {"exempt by a flag of set A", "10 20 3 X exempt=A1", 20, 0, 200, 0, 0, 0, {0x01, 0, 0, 0}, RatioVerdict::Exempt,
     20, "Your ratio isn't correct, but your flag A1 keeps your acceslevel !", " Exempt by flag A1, Acceslevel kept"},
    {"exempt by a flag of set B", "10 20 3 X exempt=B3", 20, 0, 200, 0, 0, 0, {0, 0x04, 0, 0}, RatioVerdict::Exempt,
     20, "          Exempt from lowering by flag .......... :    B3", ""},
    {"exempt by a flag of set C", "10 20 3 X exempt=A2,C5", 20, 0, 200, 0, 0, 0, {0, 0, 0x10, 0},
     RatioVerdict::Exempt, 20, "", " Exempt by flag C5, Acceslevel kept"},
    {"exempt by a flag of set D", "10 20 3 X exempt=d8", 20, 0, 200, 0, 0, 0, {0, 0, 0, 0x80}, RatioVerdict::Exempt,
     20, "", ""},
    {"an exempt flag not held", "10 20 3 X exempt=A2", 20, 0, 200, 0, 0, 0, {0x01, 0, 0, 0}, RatioVerdict::Lower, 10,
     "", ""},
    {"exempt never stops a raise", "10 20 3 X exempt=A1", 10, 10, 120, 0, 0, 0, {0x01, 0, 0, 0}, RatioVerdict::Raise,
     20, "", ""},
    {"posts credit keeps the level", "10 20 3 X posts=5", 20, 10, 150, 0, 0, 4, {}, RatioVerdict::HighestOk, 20,
     "          Messages posted :    4    x 5  ........ :    20 K", " Messages   : 4        x 5    : 20"},
    {"posts credit raises", "10 20 3 posts=2", 10, 0, 120, 0, 0, 10, {}, RatioVerdict::Raise, 20,
     "          Still available ....................... :     0 K", ""},
    {"free per level keeps the level", "10 20 3 X free=500", 20, 0, 400, 0, 0, 0, {}, RatioVerdict::HighestOk, 20,
     "      Free download: 500 K", " Level      : 20       Free K : 500"},
    {"free per level raises", "10 20 3 X free=500", 10, 0, 400, 0, 0, 0, {}, RatioVerdict::Raise, 20,
     "          Free download ......................... :   500 K", ""},
    {"malformed files is no files", "10 20 3 X files=2x", 20, 10, 120, 0, 99, 0, {}, RatioVerdict::HighestOk, 20, "",
     ""},
    {"malformed freefiles is none", "10 20 3 X files=2 freefiles=y", 10, 10, 120, 3, 10, 0, {},
     RatioVerdict::UploadMore, 10, "", " Has to upload at least 2 files until upgrade"},
    {"malformed free is VEK.CTL's", "10 20 3 X free=5OO", 20, 0, 400, 0, 0, 0, {}, RatioVerdict::Lower, 10,
     "      Free download: 100 K", ""},
    {"malformed posts earns nothing", "10 20 3 X posts=x", 20, 10, 150, 0, 0, 4, {}, RatioVerdict::Lower, 10, "", ""},
    {"malformed exempt exempts nobody", "10 20 3 X exempt=E1", 20, 0, 200, 0, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF},
     RatioVerdict::Lower, 10, "", ""},
    {"grace: warned first, lowered later", "10 20 3 grace=7", 20, 0, 200, 0, 0, 0, {}, RatioVerdict::Lower, 20,
     "Your ratio isn't correct: upload enough within 7 days of the warning letter !",
     " Ratio not correct, warned: lowered on 03-11-91"},
    {"malformed grace gives no grace", "10 20 3 X grace=x", 20, 0, 200, 0, 0, 0, {}, RatioVerdict::Lower, 10,
     "Your ratio isn't correct, your acceslevel will be lowered tomorrow !", ""},
};

// Reads the verdict back from the words the caller sees. The search minds case, which keeps "Level
// upgraded" apart from the "until your level is upgraded" of a caller who is still short. Lower
// has no phrase of its own here because its sentence differs under grace=; text that matches
// nothing therefore counts as Lower, and a reworded sentence would show up as that.
RatioVerdict DoorVerdict(const std::string& text) {
  if (text.find("Level upgraded") != std::string::npos) return RatioVerdict::Raise;
  if (text.find("highest level allowed, and your ratio is okay") != std::string::npos) return RatioVerdict::HighestOk;
  if (text.find("highest level allowed, but") != std::string::npos) return RatioVerdict::HighestNotOk;
  if (text.find("keeps your acceslevel") != std::string::npos) return RatioVerdict::Exempt;
  if (text.find("You have to upload at least") != std::string::npos) return RatioVerdict::UploadMore;
  return RatioVerdict::Lower;
}

// The first dossier line with a known phrase decides. The phrases are matched letter for letter,
// "correkt" included; the lines of a lowered or warned user say "Ratio not correct", match none of
// them and fall through to Lower.
RatioVerdict RunVerdict(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.find("Uploaded enough") != std::string::npos) return RatioVerdict::Raise;
    if (l.find("Ratio okay !") != std::string::npos) return RatioVerdict::HighestOk;
    if (l.find("ratio not correkt") != std::string::npos) return RatioVerdict::HighestNotOk;
    if (l.find("Exempt by flag") != std::string::npos) return RatioVerdict::Exempt;
    if (l.find("Has to upload") != std::string::npos) return RatioVerdict::UploadMore;
  }
  return RatioVerdict::Lower;
}

// What follows "upload at least " up to " until" or the end.
std::string Needed(const std::string& text) {
  std::size_t at = text.find("upload at least ");
  if (at == std::string::npos) return "";
  // 16 is the length of "upload at least ", so the piece starts at the figure itself.
  at += 16;
  std::size_t end = text.find(" until", at);
  // The dossier line for both shortages has no " until", so the piece ends at the first newline,
  // blank or exclamation mark after "files". Door and dossier then both give "24 K and 4 files".
  if (end == std::string::npos) end = text.find_first_of("\n !", text.find("files", at));
  std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return piece;
}

// The figure after "Still available" / "Still too much" in the door, and
// after "Conclusion : Still " in the run.
std::string DoorBalance(const std::string& text) {
  // The last occurrence of a label counts. Its figure is padded on the left, so "   10" is cut to
  // "10" and comes back as "10 available", the form RunBalance gives. Text with neither label
  // gives an empty string.
  for (const char* label : {"          Still available ....................... : ",
                            "          Still too much ........................ : "}) {
    std::size_t at = text.rfind(label);
    if (at == std::string::npos) continue;
    at += std::string(label).size();
    std::size_t end = text.find(" K", at);
    std::string n = text.substr(at, end - at);
    n.erase(0, n.find_first_not_of(' '));
    return n + (std::string(label).find("too much") != std::string::npos ? " too much" : " available");
  }
  return "";
}

// Turns "10 K available" behind the prefix into "10 available" by cutting out the " K " between
// figure and words, so that it can be compared with DoorBalance as plain text.
std::string RunBalance(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.rfind(" Conclusion : Still ", 0) != 0) continue;
    // 20 is the length of the prefix tested above; the two must change together.
    std::string rest = l.substr(20);
    std::size_t k = rest.find(" K ");
    return rest.substr(0, k) + " " + rest.substr(k + 3);
  }
  return "";
}

// Takes the fakes, the board's files and exit_info from DoorFixture and a Row as its parameter;
// every row gets a fresh fixture.
class Agree : public testing_support::DoorFixture, public ::testing::WithParamInterface<Row> {
 protected:
  // Colour sequences can stand in the middle of a sentence, so they go before any phrase is looked
  // for.
  std::string DoorText() const {
    return testing_support::WithoutCsi(line.Sent());
  }
};

// The door goes first, through files and the fake line; the run then judges the same user from the
// exit_info still in memory. What the door wrote to EXITINFO.BBS does not reach the run, so a
// raise by the door cannot change the run's answer.
TEST_P(Agree, TheDoorsReportAndTheRunsVerdict) {
  const Row& r = GetParam();
  ctl_lines = {"100", "3", r.rule};
  // The setters write through to exit_info's own bytes, which WriteBoard puts on disk and the
  // run's record is copied from further down.
  auto user = exit_info.User();
  user.SetSecurity(r.level);
  user.SetUploadsK(r.up_k);
  user.SetDownloadsK(r.down_k);
  user.SetUploads(r.up_files);
  user.SetDownloads(r.down_files);
  user.SetMsgsPosted(r.posted);
  for (int set = 0; set < 4; ++set) user.SetFlags(set, r.flags[set]);
  // Has to follow the settings above, since the door reads them from the files.
  WriteBoard();
  line.Send(30000, "\r");
  ::testing::internal::CaptureStderr();
  // A call that ended badly leaves nothing worth comparing, so the row stops here.
  ASSERT_EQ(ExitCodeOf([] { RunCall(); }, 0), 0);
  const std::string door_err = ::testing::internal::GetCapturedStderr();
  // A setting that cannot be read is said to the sysop, in both programs.
  const bool malformed = std::string(r.name).rfind("malformed", 0) == 0;
  // Checked both ways: a malformed row must warn, and a sound setting must not.
  EXPECT_EQ(door_err.find("Warning: VEK.CTL line 3, field ") != std::string::npos, malformed) << door_err;
  const std::string door = DoorText();
  const uint16_t door_level = ReadBackExitInfo().User().Security();

  // Maint() is state shared by the whole process; it is cleared here and again after the run so
  // that no row sees another's user or dossier.
  ResetMaint();
  ScreenStart();
  Maint().SilentRun = true;
  testing_support::WriteTextFile(dir / "VEK.CTL", {"100", "3", r.rule});
  ::testing::internal::CaptureStderr();
  ReadMaintControlFile();
  const std::string run_err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_err, door_err) << "the same words from both programs";
  // Comes before EvaluateUser, whose verdict under a grace= rule depends on who has been warned.
  ReadGraceFile();
  UserRecord record;
  // EXITINFO.BBS carries the user as a record of the same form as USERS.BBS, so copying Size()
  // bytes from its offset gives the run exactly the door's user.
  std::copy_n(exit_info.bytes.begin() + static_cast<long>(exit_info.T().User), record.Size(), record.bytes.begin());
  Maint().User = record;
  Maint().RecordNumber = 1;
  EvaluateUser();
  std::vector<std::string> dossier;
  // The dossier has 13 lines, counted from 1. Padding is cut and empty lines are dropped, so that
  // a piece can be matched up to its line's end.
  for (int k = 1; k <= 13; ++k) {
    std::string s = Maint().Dossier[static_cast<std::size_t>(k - 1)].str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty()) dossier.push_back(s);
  }
  // Has to be read before ResetMaint clears the user.
  const uint16_t run_level = Maint().User.Security();
  ResetMaint();

  std::string all_dossier;
  for (const std::string& l : dossier) all_dossier += l + "\n";
  EXPECT_EQ(DoorVerdict(door), r.verdict) << door;
  EXPECT_EQ(RunVerdict(dossier), r.verdict) << all_dossier;
  EXPECT_EQ(run_level, r.level_after) << all_dossier;
  // On any verdict but Raise the door leaves the level alone: a Lower row at level 20 still reads
  // 20 here while the run has set 10.
  EXPECT_EQ(door_level, r.verdict == RatioVerdict::Raise ? r.level_after : r.level) << door;
  // Compares the programs with each other and not with the table; a verdict that shows no balance
  // or need gives two empty strings, which agree.
  EXPECT_EQ(DoorBalance(door), RunBalance(dossier)) << door << all_dossier;
  EXPECT_EQ(Needed(door), Needed(all_dossier));
  if (*r.door_piece) {
    EXPECT_NE(door.find(r.door_piece), std::string::npos) << door;
  }
  if (*r.dossier_piece) {
    EXPECT_NE(all_dossier.find(std::string(r.dossier_piece) + "\n"), std::string::npos) << all_dossier;
  }
}

// Test names may hold letters, digits and underscores, so "K holds, files do not" becomes
// "K_holds__files_do_not".
INSTANTIATE_TEST_SUITE_P(Settings, Agree, ::testing::ValuesIn(kRows), [](const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
}  // namespace vek
