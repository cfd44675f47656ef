// The PC speaker: a tone of a frequency, or silence. Durations are made by
// the caller's waits on the clock, as on a PC.
#pragma once

#include <cstdint>
#include <memory>

namespace vek::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(uint32_t hz) = 0;
  virtual void NoSound() = 0;
};

// The speaker in use: the one VEK_SPEAKER names unless a test installed one.
Speaker& GetSpeaker();
void SetSpeaker(Speaker* speaker);  // nullptr restores the configured one

// VEK_SPEAKER=none (the default): every tone is dropped.
class SilentSpeaker final : public Speaker {
 public:
  void Sound(uint32_t) override {}
  void NoSound() override {}
};

// Builds the speaker named by VEK_SPEAKER ("none", "console", "wav:FILE").
std::unique_ptr<Speaker> MakeConfiguredSpeaker();

}  // namespace vek::platform
