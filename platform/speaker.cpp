// Speaker selection and the silent speaker.
#include "platform/speaker.h"

namespace vek::platform {
namespace {
Speaker* g_speaker = nullptr;

Speaker& ConfiguredSpeaker() {
  static std::unique_ptr<Speaker> speaker = MakeConfiguredSpeaker();
  return *speaker;
}
}  // namespace

Speaker& GetSpeaker() { return g_speaker ? *g_speaker : ConfiguredSpeaker(); }
void SetSpeaker(Speaker* speaker) { g_speaker = speaker; }

}  // namespace vek::platform
