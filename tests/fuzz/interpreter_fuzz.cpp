// The local ANSI and AVATAR interpreter on any bytes. After every byte the
// cursor lies inside the window; after the input, a bounded trail of plain
// text brings the interpreter back to its normal state.
#include <cstdlib>
#include <string>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/crt_console.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vek;

void CursorInsideTheWindow() {
  const platform::CrtWindow w = platform::CrtGetWindow();
  const int x = platform::CrtWhereX(), y = platform::CrtWhereY();
  if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) std::abort();
  if (w.left < 1 || w.top < 1 || w.right > platform::TextScreen::kColumns || w.bottom > platform::TextScreen::kRows)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeClock clock;  // bells and music take no real time
  static platform::SilentSpeaker speaker;
  platform::SetClock(&clock);
  platform::SetSpeaker(&speaker);
  platform::CrtReset();
  platform::VideoMemory().Clear(0x07);
  StartLocalTerminal();
  StartMusic();

  fuzz::Input in(data, size);
  // The first byte picks the terminal flags and, with bit 2, a window of
  // the next four bytes (a window that is refused leaves the whole screen).
  const uint8_t setup = in.Byte();
  TerminalFlags& flags = SharedTerminalFlags();
  flags.MonoMode = setup & 1;
  flags.QuietMode = setup & 2;
  if (setup & 4) {
    const int left = 1 + in.Byte() % 80, top = 1 + in.Byte() % 25;
    platform::CrtSetWindow(left, top, left + in.Byte() % 80, top + in.Byte() % 25);
  } else {
    platform::CrtSetWindow(1, 1, 80, 23);
  }
  while (!in.Empty()) {
    EmulateChar(in.Byte());
    CursorInsideTheWindow();
  }
  // At most 257 bytes finish any argument state (a pattern of 255 and its
  // count); ESC then ends a quoted parameter or music text.
  EmulateText(std::string(300, 'x'));
  EmulateText("\x1bx");
  CursorInsideTheWindow();
  if (SequenceActive()) std::abort();
  return 0;
}
