// The PC speaker: a tone of a frequency, or silence. Durations are made by
// the caller's waits on the clock, as on a PC.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
  // The tones so far, silences left out, with the last one closed at now.
  std::vector<Tone> Tones();
  // Every change, silences included.
  const std::vector<Tone>& Events() const { return events_; }

 private:
  void Close();
  std::vector<Tone> events_;
};

// Builds the speaker named by VEK_SPEAKER ("none", "console", "wav:FILE").
std::unique_ptr<Speaker> MakeConfiguredSpeaker();

}  // namespace vek::platform
