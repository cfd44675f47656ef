// Speaker selection and the silent speaker.
#include "platform/pc/speaker.h"

#include <optional>
#include <utility>

namespace vek::platform {
namespace {
Speaker* g_speaker = nullptr;

// Built at the first tone, or when a program asks for it at its start.
std::optional<SpeakerChoice> g_configured;

SpeakerChoice& Configured() {
  if (!g_configured) g_configured = MakeConfiguredSpeaker();
  return *g_configured;
}
}  // namespace

Speaker& GetSpeaker() { return g_speaker ? *g_speaker : *Configured().speaker; }
void SetSpeaker(Speaker* speaker) { g_speaker = speaker; }

std::string TakeSpeakerProblem() { return g_configured ? std::exchange(g_configured->problem, {}) : std::string(); }

}  // namespace vek::platform
