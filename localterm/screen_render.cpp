// Display-file feeding and screen printing for the previewer.
#include "localterm/screen_render.h"

#include <algorithm>
#include <cstdint>

#include "localterm/local_terminal.h"
#include "platform/charset.h"
#include "platform/pc/crt.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

constexpr uint8_t kCtrlZ = 26;
// PC colour order to the terminal's: blue and red, cyan and brown swap.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendAttribute(std::string& out, uint8_t attr) {
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  // The leading 0 resets the terminal, so brightness or blink from the cell before cannot carry
  // over. Attribute 0x1E becomes ESC "[0;93;44m": 90 + 3 for yellow, 40 + 4 for blue.
  out += "\x1b[0;";
  AppendNumber(out, (attr & 0x08 ? 90 : 30) + kPcToAnsi[fg]);
  out += ';';
  AppendNumber(out, 40 + kPcToAnsi[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

}  // namespace

void ShowScreenImage(std::string_view bytes) {
  using platform::TextScreen;
  TextScreen& screen = platform::VideoMemory();
  screen.Clear(0x07);
  // Each cell is a character byte and then its attribute. An odd last byte and cells beyond the
  // screen are ignored; a short image leaves the rest as cleared above.
  const std::size_t cells = std::min<std::size_t>(bytes.size() / 2, TextScreen::kCells);
  for (std::size_t i = 0; i < cells; ++i)
    screen.SetCell(static_cast<int>(i % TextScreen::kColumns) + 1, static_cast<int>(i / TextScreen::kColumns) + 1,
                   static_cast<uint8_t>(bytes[2 * i]), static_cast<uint8_t>(bytes[2 * i + 1]));
}

bool IsScreenImageName(std::string_view name) {
  // The length test comes first, as it keeps the index and the substr below in range.
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  std::string ext(name.substr(name.size() - 3));
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == "BIN";
}

// Returns the offset where feeding stopped: the size of the input, or the position of the Ctrl-Z
// that ended the file, which is itself not fed.
size_t FeedDisplayFile(std::string_view bytes) {
  platform::CrtSetWindow(1, 1, platform::CrtScreenColumns(), platform::TextScreen::kRows);
  // Everything up to the next Ctrl-Z goes in one piece; the Ctrl-Z is data
  // when a sequence is under way there.
  size_t fed = 0;
  while (fed < bytes.size()) {
    // find gives npos when no Ctrl-Z is left, and min turns that into the end of the input.
    const size_t stop = std::min(bytes.find(static_cast<char>(kCtrlZ), fed), bytes.size());
    EmulateText(bytes.substr(fed, stop - fed));
    fed = stop;
    // This can only be asked once the text before the Ctrl-Z has been interpreted. After Ctrl-V
    // Ctrl-A, for instance, byte 26 is an attribute and feeding goes on.
    if (fed == bytes.size() || !SequenceActive()) break;
    EmulateChar(kCtrlZ);
    ++fed;
  }
  return fed;
}

std::string ScreenAsPlainText() {
  const platform::TextScreen& screen = platform::VideoMemory();
  std::string out;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) {
    std::string line;
    size_t kept = 0;
    for (int c = 1; c <= platform::TextScreen::kColumns; ++c) {
      const uint8_t ch = screen.Char(c, r);
      platform::AppendUtf8(line, platform::Cp437Glyph(ch));
      // kept counts UTF-8 bytes up to the end of the last visible character, so the resize trims
      // trailing blanks without splitting a character.
      if (ch != ' ' && ch != 0 && ch != 255) kept = line.size();
    }
    line.resize(kept);
    out += line;
    out += '\n';
  }
  return out;
}

std::string ScreenAsColourText() {
  const platform::TextScreen& screen = platform::VideoMemory();
  std::string out;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) {
    // No attribute equals -1, so the first cell of a row always writes its colours; that is needed
    // because the row before ended with a reset.
    int last = -1;
    for (int c = 1; c <= platform::TextScreen::kColumns; ++c) {
      const uint8_t attr = screen.Attr(c, r);
      if (attr != last) {
        AppendAttribute(out, attr);
        last = attr;
      }
      platform::AppendUtf8(out, platform::Cp437Glyph(screen.Char(c, r)));
    }
    // The reset comes before the line break so that the last cell's background does not run on
    // into the next line.
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace vek
