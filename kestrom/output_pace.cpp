// The pace of a long output's looks around.
#include "kestrom/output_pace.h"

#include "platform/clock.h"

namespace vek {

// Keeps two measures for a writer, bytes written and time since the last look; Looked() resets
// both together, and construction itself counts as a look.
OutputPace::OutputPace() : looked_ms_(platform::GetClock().CoarseMs()) {}

bool OutputPace::Due(std::size_t bytes) {
  bytes_ += bytes;
  return bytes_ >= kLookBytes || platform::GetClock().CoarseMs() - looked_ms_ >= kLookMs;
}

bool OutputPace::Overdue() const { return platform::GetClock().CoarseMs() - looked_ms_ >= kOverdueMs; }

void OutputPace::Looked() {
  bytes_ = 0;
  looked_ms_ = platform::GetClock().CoarseMs();
}

}  // namespace vek
