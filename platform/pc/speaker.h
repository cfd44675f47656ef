// The PC speaker: a tone of a frequency, or silence, and whether its tones
// are heard anywhere. Durations are made by the caller's waits on the
// clock, as on a PC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vek::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(uint32_t hz) = 0;
  virtual void NoSound() = 0;
  // Whether its tones are heard anywhere (the PC's speaker, a recording):
  // what only sounds need not be waited for when nothing is heard.
  virtual bool Audible() const = 0;
};

// The speaker in use: the one VEK_SPEAKER names unless a test installed one.
Speaker& GetSpeaker();
void SetSpeaker(Speaker* speaker);  // nullptr restores the configured one

// VEK_SPEAKER=none (the default): every tone is dropped.
class SilentSpeaker final : public Speaker {
 public:
  void Sound(uint32_t) override {}
  void NoSound() override {}
  bool Audible() const override { return false; }
};

// The speaker a setting names or, where that one cannot be had, a silent
// one and the words that say why; the program says them where its
// warnings go, which is not always standard error.
struct SpeakerChoice {
  std::unique_ptr<Speaker> speaker;
  std::string problem;  // empty when the speaker is the one named
};

// Builds the speaker named by VEK_SPEAKER ("none", "console", "wav:FILE").
SpeakerChoice MakeConfiguredSpeaker();

// Why the configured speaker is silent though VEK_SPEAKER names another,
// once GetSpeaker has built it (nothing is built here): given once, empty
// when there is nothing to say.
std::string TakeSpeakerProblem();

}  // namespace vek::platform
