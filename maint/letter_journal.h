// A letter and its user's new level are two writes to two files: a run
// killed between them would leave a letter whose level never reached
// USERS.BBS, and the next run would send that user a second one. Before
// each post the run notes the record and its new bytes beside USERS.BBS;
// the next run, once the base is open and put right, finishes the record
// when the letter is in the base and drops the note when it is not. A
// grace= warning and a lowering that ends a grace are noted the same way,
// with what the grace file must then say.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

namespace vek {

// The note, little-endian: a head, the user's record with its new level
// (RecordLength bytes), then a tail. State is 'P' while a letter's level is
// not on disk and 0 once it is; Kind is the letter base's kind (0 Hudson,
// 1 JAM), Board the letter board, Record the record's number, Count the
// base's messages before the post. The tail says what the letter means for
// the grace file (a NoteGrace and a warning's Day) and holds a Check of
// everything after the state byte, which tells a note from one that a full
// disk cut while it was written over the last; a note without the tail (an
// older run's) is taken as it is.
struct LetterNoteHeadTable {
  std::size_t Size;
  FieldAt State, Board, Kind, Record, Count, RecordLength;
};
inline constexpr LetterNoteHeadTable kLetterNoteHead = {.Size = 14,
                                                        .State = {0, 1},
                                                        .Board = {1, 2},
                                                        .Kind = {3, 1},
                                                        .Record = {4, 4},
                                                        .Count = {8, 4},
                                                        .RecordLength = {12, 2}};
// From the end of the record's bytes.
struct LetterNoteTailTable {
  std::size_t Size;
  FieldAt Grace, Day, Check;
};
inline constexpr LetterNoteTailTable kLetterNoteTail = {.Size = 9, .Grace = {0, 1}, .Day = {1, 4}, .Check = {5, 4}};

// What a letter's note says of the grace file: nothing, a warning of that
// day, or the end of the user's grace.
enum class NoteGrace : uint8_t { kNone = 0, kWarning = 'W', kEnd = 'E' };

// With the letter base open: a note an earlier run left for the same base
// is settled and removed. Ends the run through IoFailure when USERS.BBS
// cannot be read or written.
void OpenLetterJournal();
// Before a post: the user in hand (MaintState::User, RecordNumber) with
// the new level, how many messages the base holds now and what the letter
// means for the grace file (a warning of `day`); the note is made at the
// first letter.
void JournalLetter(NoteGrace grace = NoteGrace::kNone, int32_t day = 0);
// After the record is written back: nothing is pending any more.
void JournalLetterDone();
// A post that failed: when the base holds no more messages than before
// it, the letter is not out and the note goes.
void JournalLetterRefused();
// At the end of a run: the note is removed.
void CloseLetterJournal();

}  // namespace vek
