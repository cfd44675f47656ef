// grace=: the users warned before a lowering, kept in VEK_PRG.GRC beside
// USERS.BBS (grace.cpp says how the file is written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

// VEK_PRG.GRC read at start when a rule has grace; for a user the verdict
// lowers under a grace rule, whether the lowering waits (warned now, or
// still in grace) rather than happening; after each user, the grace of a
// user who is not held any more ends; at the end of a whole pass, entries
// past the last record go.
void ReadGraceFile();
bool GraceHoldsLowering(int32_t grace_days, const Text& rule_line);
void EndGraceUnlessHeld();
// At the end of the run: with a whole pass of `records` records, the
// entries past the last go; the file is written whole when it differs.
void FinishGrace(int32_t records, bool whole_pass);
// A warning of `day` to the user of `record` under `name`, and the end of
// that user's grace, in memory and on disk at once (a line added to
// VEK_PRG.GRC, synced when `sync`). Also for what the letter note of a run
// that was cut off says.
void NoteGraceWarning(int32_t record, int32_t day, std::string_view name, bool sync);
void NoteGraceEnd(int32_t record, std::string_view name);
// VEK_PRG.GRC beside USERS.BBS, as the run names it.
Text GraceFileName();

}  // namespace vek
