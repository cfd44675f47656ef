// The one place that installs, chains and restores the handlers of the
// signals that end a run (SIGTERM, SIGINT, SIGHUP) and of those the programs
// ignore (SIGPIPE). Each part of the program that must hear of such a signal
// adds a part: the newest part runs first. A part that deals with the signal
// (turns it into a flag the program acts on; the program goes on and ends
// cleanly by itself) ends the chain there. A part that only makes things
// safe (the terminal given back, the console socket removed) passes it on
// to the part before it, and past the oldest to what the process had before
// any part, whose default action then ends the process as the signal would
// have. A part taken out leaves the others as they are; a signal with no
// part left gets back what the process had before.
#pragma once

#include <initializer_list>

namespace vek::platform {

// Runs in the signal handler: only what is safe there. True when the signal
// is dealt with, false to pass it on.
using SignalPart = bool (*)(int sig);

// Adds `part` for each of the signals (once however often it is added).
// While it is the newest part of a signal, `restart` says whether system
// calls the signal interrupts go on (SA_RESTART) or fail with EINTR (so that
// a wait can look at the flag at once).
void AddSignalPart(SignalPart part, std::initializer_list<int> signals, bool restart);
// Takes the part out of every signal it was added for.
void RemoveSignalPart(SignalPart part);

// The signal is ignored from now on (SIGPIPE: a write to a reader that has
// gone fails instead of ending the program).
void IgnoreSignal(int sig);

}  // namespace vek::platform
