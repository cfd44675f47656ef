// The pass over USERS.BBS: every record weighed in turn and written back
// at its place, under the run's lock on the file.
#pragma once

#include <cstdint>

namespace vek {

// Finds USERS.BBS (the current directory, then the message base
// directory) for reading and writing, takes the run's lock on it and
// checks its layout; ends the run when it is missing, locked or foreign.
void OpenUsersFile();
// Every whole record in turn, until the last or a stop between two.
void RunPass();
// Writes the user record in hand back at its place in USERS.BBS (nothing
// outside the pass). A failure stops the run with I/O error 101.
void WriteUserBack();
// The byte position of a record (from 1) of USERS.BBS.
uint64_t UserRecordOffset(int32_t record_number);

}  // namespace vek
