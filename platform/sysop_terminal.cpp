// The sysop's terminal, headless for now: the screen is kept only in video
// memory, no key ever comes, and VEK_SCREEN_DUMP is written at the end.
#include "platform/sysop_terminal.h"

#include <cstdio>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/text_screen.h"

namespace vek::platform {

bool StartSysopTerminal(const SysopTerminalOptions&) { return false; }
bool SysopTerminalActive() { return false; }
void RefreshSysopTerminal(bool) {}
void SuspendSysopTerminal() {}
void ResumeSysopTerminal() {}

void StopSysopTerminal() {
  std::string path = GetEnv("VEK_SCREEN_DUMP");
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::string text = ScreenAsText();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

std::string ScreenAsText() {
  const TextScreen& screen = VideoMemory();
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string line;
    size_t keep = 0;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      uint8_t ch = screen.Char(column, row);
      AppendUtf8(line, (ch == 0 || ch == ' ') ? ' ' : Cp437Glyph(ch));
      if (ch != 0 && ch != ' ') keep = line.size();
    }
    line.resize(keep);
    out += line;
    out += '\n';
  }
  return out;
}

Keyboard& SysopKeyboard() {
  static NoKeyboard none;
  return none;
}

}  // namespace vek::platform
