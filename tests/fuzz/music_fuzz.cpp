// ANSI music on any text: it ends, and takes no real time on the fake clock.
#include "common/lenstr.h"
#include "localterm/ansi_music.h"
#include "platform/clock.h"
#include "platform/pc/speaker.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek;
  static platform::FakeClock clock;
  static platform::SilentSpeaker speaker;
  platform::SetClock(&clock);
  platform::SetSpeaker(&speaker);
  testing_support::Input in(data, size);
  // The music state (tempo, octave, style) carries over from tune to tune,
  // as it does in a door: several tunes per input, each up to 255 bytes.
  StartMusic();
  while (!in.Empty()) {
    const uint8_t n = in.Byte();
    PlayMusic(LenStr<255>(in.Take(n)));
  }
  return 0;
}
