// The letter bases behind one interface: the kind of base each area gets,
// the letter note's byte and board for each, and letters posted and counted
// the same way in a Hudson and a JAM base made in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "maint/letter_base.h"
#include "msgbase/hudson_base.h"
#include "msgbase/jam_base.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

// Each area gets the same name, so the tests tell areas apart by number, kind and JAM base name. A
// Hudson area leaves the last one empty.
MessageArea Area(uint16_t number, AreaKind kind, const char* jam_base = "") {
  MessageArea a;
  a.Number = number;
  a.Name = "Ratio";
  a.Kind = kind;
  a.JamBase = jam_base;
  return a;
}

TEST(LetterBaseTest, EachAreaGetsTheBaseOfItsKindAndKnowsItsNotes) {
  // The first place is the directory of the Hudson files, the second the one a relative JAM name
  // starts from. Both end in a separator, because a name is put straight behind them.
  const LetterBasePlaces places{Text("/bbs/msgbase/"), Text("/bbs/")};
  const MessageArea hudson = Area(3, AreaKind::kHudson);
  const MessageArea jam = Area(7, AreaKind::kJam, "JAM/RATIO");
  struct Case {
    const char* name;
    const MessageArea* area;
    int board;
    uint8_t note_kind;
    // Notes by their kind byte and board: this base's or another's.
    bool holds_hudson_3, holds_hudson_9, holds_jam_7, holds_jam_8;
  };
  // Kind byte 0 is Hudson and 1 is JAM. The base for board 3 also holds a note for board 9, since
  // the Hudson boards share one set of files; the JAM base for area 7 refuses a note for area 8.
  const Case cases[] = {
      {"a Hudson area", &hudson, 3, 0, true, true, false, false},
      {"a board no area names", nullptr, 9, 0, true, true, false, false},
      {"a JAM area", &jam, 7, 1, false, false, true, false},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<LetterBase> base = MakeLetterBase(c.area, c.board, places);
    EXPECT_EQ(base->NoteKind(), c.note_kind) << c.name;
    EXPECT_EQ(base->HoldsNote(0, 3), c.holds_hudson_3) << c.name;
    EXPECT_EQ(base->HoldsNote(0, 9), c.holds_hudson_9) << c.name;
    EXPECT_EQ(base->HoldsNote(1, 7), c.holds_jam_7) << c.name;
    EXPECT_EQ(base->HoldsNote(1, 8), c.holds_jam_8) << c.name;
  }

  // --check: the Hudson areas share one base, each JAM area has its own.
  LetterBases bases(places);
  const MessageArea other_hudson = Area(4, AreaKind::kHudson);
  const MessageArea other_jam = Area(8, AreaKind::kJam, "JAM/OTHER");
  // The test compares addresses, not contents: a second base over the same files would be a
  // different object and fail here.
  LetterBase& first = bases.For(hudson);
  EXPECT_EQ(&bases.For(other_hudson), &first);
  LetterBase& jam_base = bases.For(jam);
  EXPECT_EQ(&bases.For(jam), &jam_base) << "looked for again, the same base";
  EXPECT_NE(&bases.For(other_jam), &jam_base);
  EXPECT_EQ(bases.All().size(), 3u) << "the Hudson base and the two JAM bases";
}

// A drive letter, a leading backslash or a leading slash marks a full name, which is kept as
// given. Other names go behind the system directory with their backslashes unchanged, so an empty
// name gives the directory itself.
TEST(LetterBaseTest, AJamBaseNameIsFullOrInTheSystemDirectory) {
  const struct {
    const char* given;
    const char* named;
  } cases[] = {
      {"JAM\\RATIO", "/bbs/JAM\\RATIO"},
      {"C:\\RA\\JAM\\RATIO", "C:\\RA\\JAM\\RATIO"},
      {"\\RA\\RATIO", "\\RA\\RATIO"},
      {"/srv/bbs/jam/ratio", "/srv/bbs/jam/ratio"},
      {"", "/bbs/"},
  };
  for (const auto& c : cases) EXPECT_EQ(JamBaseName(Text(c.given), Text("/bbs/")).str(), c.named) << c.given;
}

TEST(LetterBaseTest, LettersArePostedAndCountedAlikeInEitherBase) {
  const fs::path dir = testing_support::MakeTempDir("vek-letter-base");
  const std::string hudson_dir = (dir / "msgbase").string() + "/";
  // Only the Hudson directory is made here. The check for ratio.jhr at the end therefore also
  // shows that the JAM base makes its own missing directory.
  fs::create_directories(dir / "msgbase");
  const LetterBasePlaces places{Text(hudson_dir), Text(dir.string() + "/")};
  const MessageArea hudson = Area(3, AreaKind::kHudson);
  const MessageArea jam = Area(7, AreaKind::kJam, "jam/ratio");
  for (const MessageArea* area : {&hudson, &jam}) {
    SCOPED_TRACE(area->Kind == AreaKind::kJam ? "JAM" : "Hudson");
    const std::unique_ptr<LetterBase> base = MakeLetterBase(area, area->Number, places);
    ASSERT_TRUE(base->Open().Ok());
    EXPECT_EQ(base->MessageCount(), 0u);
    LetterHead head;
    head.From = "Sam Sysop";
    head.To = "Ann Caller";
    head.Subject = "Your ratio";
    head.Private = true;
    head.Date = {2026, 12, 31};
    head.Time = {23, 59, 0, 0};
    MsgText text;
    MsgTextAppend(text, "Dear Ann,\r\n");
    EXPECT_TRUE(base->Post(head, text).Ok());
    EXPECT_EQ(base->MessageCount(), 1u);
    head.To = "Bert Caller";
    // The same text is posted twice, so Post must leave it usable; the test itself frees it after
    // the base is closed.
    EXPECT_TRUE(base->Post(head, text).Ok());
    EXPECT_EQ(base->MessageCount(), 2u);
    EXPECT_TRUE(base->Close().Ok());
    const MsgResult again = base->Close();
    EXPECT_EQ(again.code, msg_error::kFileNotOpen) << "closed once";
    MsgTextFree(text);
  }
  EXPECT_TRUE(fs::exists(dir / "msgbase" / "msghdr.bbs"));
  EXPECT_TRUE(fs::exists(dir / "jam" / "ratio.jhr"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vek
