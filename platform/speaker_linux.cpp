// The speakers VEK_SPEAKER can name on Linux. Only "none" is here so far.
#include <cstdlib>
#include <string_view>

#include "platform/speaker.h"

namespace vek::platform {

std::unique_ptr<Speaker> MakeConfiguredSpeaker() {
  return std::make_unique<SilentSpeaker>();
}

}  // namespace vek::platform
