// The local ANSI and AVATAR interpreter on any bytes. After every byte the
// cursor lies inside the window; after the input, a bounded trail of plain
// text brings the interpreter back to its normal state; and the same bytes
// handed over in pieces (EmulateText's short cuts) leave the very screen and
// state that they leave byte by byte.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"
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

// What a later byte or a viewer can see of the interpreter and its screen.
struct Snapshot {
  std::array<uint16_t, platform::TextScreen::kCells> cells;
  int column, row;
  platform::CrtWindow window;
  uint8_t attr;
  uint16_t saved_column, saved_row;
  bool reverse;
  TerminalState state;

  static Snapshot Take() {
    const platform::TextScreen& screen = platform::VideoMemory();
    return {screen.Snapshot(),   screen.cursor_column, screen.cursor_row, platform::CrtGetWindow(),
            platform::CrtTextAttr(), SavedColumn(), SavedRow(), ReverseVideoOn(), CurrentTerminalState()};
  }
  bool operator==(const Snapshot& o) const {
    return cells == o.cells && column == o.column && row == o.row && window.left == o.window.left &&
           window.top == o.window.top && window.right == o.window.right && window.bottom == o.window.bottom &&
           attr == o.attr && saved_column == o.saved_column && saved_row == o.saved_row && reverse == o.reverse &&
           state == o.state;
  }
};

// Start values, then the flags and window the first bytes pick; returns the
// bytes left for the interpreter.
std::string_view Start(const uint8_t* data, size_t size) {
  platform::CrtReset();
  platform::VideoMemory().Clear(0x07);
  StartLocalTerminal();
  StartMusic();
  testing_support::Input in(data, size);
  // The first byte picks the terminal flags and, with bit 2, a window of
  // the next four bytes (a window that is refused leaves the whole screen).
  const uint8_t setup = in.Byte();
  TerminalFlags& flags = SharedTerminalFlags();
  flags.MonoMode = setup & 1;
  flags.QuietMode = setup & 2;
  size_t used = 1;
  if (setup & 4) {
    const int left = 1 + in.Byte() % 80, top = 1 + in.Byte() % 25;
    platform::CrtSetWindow(left, top, left + in.Byte() % 80, top + in.Byte() % 25);
    used += 4;
  } else {
    platform::CrtSetWindow(1, 1, 80, 23);
  }
  used = std::min(used, size);
  return {reinterpret_cast<const char*>(data) + used, size - used};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeClock clock;  // bells and music take no real time
  static platform::SilentSpeaker speaker;
  platform::SetClock(&clock);
  platform::SetSpeaker(&speaker);

  const std::string_view bytes = Start(data, size);
  for (char c : bytes) {
    EmulateChar(static_cast<uint8_t>(c));
    CursorInsideTheWindow();
  }
  const Snapshot byte_by_byte = Snapshot::Take();

  // The same bytes in pieces whose lengths the bytes themselves give.
  Start(data, size);
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const size_t n = 1 + static_cast<uint8_t>(bytes[i % bytes.size()]) % 61;
    EmulateText(bytes.substr(at, n));
    at += n;
  }
  if (!(Snapshot::Take() == byte_by_byte)) std::abort();

  // At most 257 bytes finish any argument state (a pattern of 255 and its
  // count); ESC then ends a quoted parameter or music text.
  EmulateText(std::string(300, 'x'));
  EmulateText("\x1bx");
  CursorInsideTheWindow();
  if (SequenceActive()) std::abort();
  return 0;
}
