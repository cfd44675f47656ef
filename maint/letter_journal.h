// A letter and its user's new level are two writes to two files: a run
// killed between them would leave a letter whose level never reached
// USERS.BBS, and the next run would send that user a second one. Before
// each post the run notes the record and its new bytes beside USERS.BBS;
// the next run, once the base is open and put right, finishes the record
// when the letter is in the base and drops the note when it is not. A
// grace= warning and a lowering that ends a grace are noted the same way,
// with what the grace file must then say.
#pragma once

#include <cstdint>

namespace vek {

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
