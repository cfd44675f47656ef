/*
 * Keeps sounds and silences in one list of events, where each change first closes the event before
 * it.
 */
#include "tests/support/fake_speaker.h"

#include "platform/clock.h"

namespace vek::platform {

void FakeSpeaker::Close() {
  if (!events_.empty()) {
    Tone& last = events_.back();
    last.length_ms = GetClock().MonotonicMs() - last.start_ms;
  }
}

void FakeSpeaker::Sound(uint32_t hz) {
  Close();
  events_.push_back(Tone{hz, GetClock().MonotonicMs(), 0});
}

void FakeSpeaker::NoSound() {
  Close();
  events_.push_back(Tone{0, GetClock().MonotonicMs(), 0});
}

// Closing measures the last event up to now without ending it, so a later call gives a longer
// length.
std::vector<FakeSpeaker::Tone> FakeSpeaker::Tones() {
  Close();
  std::vector<Tone> tones;
  for (const Tone& t : events_)
    if (t.hz != 0 && t.length_ms > 0) tones.push_back(t);
  return tones;
}

}  // namespace vek::platform
