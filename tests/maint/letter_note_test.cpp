// The letter note's layout, checked against a note put together byte by
// byte at the offsets written here (not taken from the note's tables), as
// a run that was cut off left it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "maint/letter_journal.h"

namespace vek {
namespace {

TEST(LetterNoteTest, TheTablesReadTheNoteAsItLiesOnDisk) {
  // State 'P', board 5, JAM, record 0x01020304, 0x0A0B0C0D messages, a
  // record of 158 bytes; in the tail a warning ('W') of day 0x11223344 and
  // the check 0xCAFEF00D.
  std::array<uint8_t, 14> head = {'P', 5, 0, 1, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A, 158, 0};
  std::array<uint8_t, 9> tail = {'W', 0x44, 0x33, 0x22, 0x11, 0x0D, 0xF0, 0xFE, 0xCA};
  EXPECT_EQ(kLetterNoteHead.Size, head.size());
  EXPECT_EQ(kLetterNoteTail.Size, tail.size());
  struct Case {
    const char* name;
    const uint8_t* bytes;
    FieldAt field;
    uint32_t value;
  };
  const Case cases[] = {
      {"State", head.data(), kLetterNoteHead.State, 'P'},
      {"Board", head.data(), kLetterNoteHead.Board, 5},
      {"Kind", head.data(), kLetterNoteHead.Kind, 1},
      {"Record", head.data(), kLetterNoteHead.Record, 0x01020304},
      {"Count", head.data(), kLetterNoteHead.Count, 0x0A0B0C0D},
      {"RecordLength", head.data(), kLetterNoteHead.RecordLength, 158},
      {"Grace", tail.data(), kLetterNoteTail.Grace, 'W'},
      {"Day", tail.data(), kLetterNoteTail.Day, 0x11223344},
      {"Check", tail.data(), kLetterNoteTail.Check, 0xCAFEF00D},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadNumber(c.bytes, c.field), c.value) << c.name;

  // Written through the tables, the same bytes.
  std::array<uint8_t, 14> written{};
  for (const Case& c : cases)
    if (c.bytes == head.data()) StoreNumber(written.data(), c.field, c.value);
  EXPECT_EQ(written, head);
  std::array<uint8_t, 9> written_tail{};
  for (const Case& c : cases)
    if (c.bytes == tail.data()) StoreNumber(written_tail.data(), c.field, c.value);
  EXPECT_EQ(written_tail, tail);
  EXPECT_EQ(static_cast<uint8_t>(NoteGrace::kWarning), 'W');
  EXPECT_EQ(static_cast<uint8_t>(NoteGrace::kEnd), 'E');
}

}  // namespace
}  // namespace vek
