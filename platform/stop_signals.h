// Stopping a long run cleanly: SIGTERM, SIGINT and SIGHUP only set a flag
// that the run reads where it can stop without losing anything (between two
// records), and a standard output that has gone away (a closed pipe) asks
// for the same stop instead of killing the process with SIGPIPE.
#pragma once

#include <string>
#include <string_view>

namespace vek::platform {

// The cause of a stop when standard output could not be written.
inline constexpr int kStopOutputClosed = -1;

// Adds the stop's part for SIGTERM, SIGINT and SIGHUP to the signal chain
// (signal_chain.h) and ignores SIGPIPE. The sysop's terminal, started later
// (vek_prg), is a newer part: it restores the terminal on these signals and
// then hands them on to the stop. Added after the terminal (the door, once
// its call is under way and it ends the call itself at the next wait), the
// stop is the newest part and deals with the signal alone; the terminal's
// and the console socket's clean-up then runs at the program's end.
// `hangup` false leaves SIGHUP to the parts it has (the door's line, which
// takes it as the caller's hang-up).
void InstallStopSignals(bool hangup = true);

// True once a stop was asked for; the run reads it at record boundaries.
bool StopRequested();
// The signal number that asked for the stop, kStopOutputClosed, or 0.
int StopCause();
void RequestStop(int cause);
// Forgets a stop asked for (a test that asked for one).
void ClearStopRequest();
// "SIGTERM", "SIGINT", "SIGHUP", "a closed standard output".
std::string StopCauseText(int cause);

// Writes CP437 text to standard output as WriteStdout does. When the write
// fails (the reader went away, the disk is full) the stop is asked for and
// every later text is dropped; false then.
bool WriteStdoutChecked(std::string_view cp437);
bool StdoutIsTerminal();

}  // namespace vek::platform
