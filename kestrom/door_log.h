// The door's own log, VEK_DOOR.LOG in the node directory: one dated line per
// event of a call (its start, a level raised, every warning and error, how
// it ended and whether EXITINFO.BBS was written), for the sysop who was not
// watching. It holds what the door says on standard error and more; where
// standard error is the caller's line, it is the only place those words go.
#pragma once

#include <string_view>

namespace vek {

// Appends "YYYY-MM-DD HH:MM:SS " and the text as one line, once the call
// has started the log (nothing is written before, nor by --check). A log
// that cannot be written costs the call nothing.
void LogDoorEvent(std::string_view text);

// From here on the door's words for the sysop stay off standard error, which
// is the caller's line, and go to the log only (platform notes included).
void KeepStderrOffTheLine();
// Whether standard error is the caller's line (KeepStderrOffTheLine was called).
bool StderrIsTheLine();

// Once per run, at the call's start: from here on events are logged, and at
// the door's end the log says when EXITINFO.BBS was not written, however the
// door ended.
void StartDoorLog();
// EXITINFO.BBS has been written back to the file named.
void NoteExitInfoWritten(std::string_view shown_path);

}  // namespace vek
