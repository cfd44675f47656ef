// A speaker that records, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/speaker.h"

namespace vek::platform {

// Records every tone with its start and length on the clock in use.
class FakeSpeaker final : public Speaker {
 public:
  struct Tone {
    uint32_t hz;         // 0 for silence
    uint64_t start_ms;
    uint64_t length_ms;  // filled when the next change comes
  };
  void Sound(uint32_t hz) override;
  void NoSound() override;
  bool Audible() const override { return true; }
  // The tones so far, silences left out, with the last one closed at now.
  std::vector<Tone> Tones();
  // Every change, silences included.
  const std::vector<Tone>& Events() const { return events_; }

 private:
  void Close();
  std::vector<Tone> events_;
};

}  // namespace vek::platform
