// A letter and its user's new level are two writes to two files: a run
// killed between them would leave a letter whose level never reached
// USERS.BBS, and the next run would send that user a second one. Before
// each post the run notes the record and its new bytes beside USERS.BBS;
// the next run, once the base is open and put right, finishes the record
// when the letter is in the base and drops the note when it is not.
#pragma once

#include <cstdint>

namespace vek {

// Opens (creating it) the note for this run; a note an earlier run left
// for the same letter area is settled first. Ends the run through
// IoFailure when USERS.BBS or the note cannot be written.
void OpenLetterJournal();
// Before a post: the user in hand (MaintState::User, RecordNumber) with
// the new level, and how many messages the base holds now.
void JournalLetter();
// After the record is written back: nothing is pending any more.
void JournalLetterDone();
// At the end of a run: the note is removed.
void CloseLetterJournal();

}  // namespace vek
