// vek_render: shows how the door's local screen draws an ANSI or AVATAR
// display file, so that a sysop can check .ANS and .AVT files before the
// callers see them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "common/long_options.h"
#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/pc_font.h"
#include "localterm/screen_picture.h"
#include "localterm/screen_render.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/environment.h"
#include "platform/pc/speaker.h"

namespace {

constexpr const char* kUsage =
    "usage: vek_render FILE [--text]\n"
    "       vek_render --png OUT.png [--font FONT] FILE\n"
    "Feeds a display file (.ANS, .AVT, .ASC) through the door's local terminal\n"
    "with the whole 80 x 25 screen as the window, up to a Ctrl-Z outside a\n"
    "sequence, and prints the resulting screen. A .BIN file is a screen image\n"
    "(character and attribute per cell, as VEK_SCREEN_IMAGE writes one) and is\n"
    "shown as it is.\n"
    "  --text   25 rows of plain UTF-8 text instead of colour\n"
    "  --png OUT.png\n"
    "           write the screen as a picture instead: 640 x 400 pixels, each\n"
    "           cell 8 x 16 in the PC's sixteen colours and character set,\n"
    "           blinking cells in their on phase\n"
    "  --font FONT\n"
    "           the PC console font (PSF, 8 x 16, gzip or not) for --png;\n"
    "           default /usr/share/consolefonts/default8x16.psf.gz (console-data)\n"
    "  --help   this text\n"
    "  --version  the version\n"
    "ANSI music is played or recorded through VEK_SPEAKER: none (the default),\n"
    "console (the PC speaker, in real time), wav:FILE (written at once).\n";

// Writes by length, so a percent sign or a NUL in the text goes out as it is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Replaces what bytes held. Binary mode keeps CR, LF and Ctrl-Z as they stand in the file. An
// empty file counts as read and gives an empty string; only the caller can tell that apart.
bool ReadWhole(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Exit codes: 2 for a command line that makes no sense, 1 for a font, display file or picture that
// fails, 0 otherwise. All input is read before the clock and the screen are touched, so those
// failures have nothing to undo.
int main(int argc, char** argv) {
  // An empty png means text output; the font path keeps its default unless --font replaces it.
  std::string file, png, font_file = vek::kDefaultPcFont;
  bool text = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Print(kUsage);
      return 0;
    }
    if (arg == "--version") {
      Print(vek::VersionLine("vek_render") + "\n");
      return 0;
    }
    if (arg == "--text") {
      text = true;
    } else if ((arg == "--png" || arg == "--font") && i + 1 < argc) {
      (arg == "--png" ? png : font_file) = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      // An option that needs a value but comes last lands here too: "a.ans --png" fails the i + 1
      // < argc test above and is reported as unknown.
      std::fprintf(stderr, "vek_render: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else if (file.empty()) {
      file = arg;
    } else {
      std::fprintf(stderr, "vek_render: one file at a time\n%s", kUsage);
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Tested after the loop because the two options may come in either order.
  if (!png.empty() && text) {
    std::fprintf(stderr, "vek_render: --png or --text, not both\n%s", kUsage);
    return 2;
  }
  // The font before anything is drawn: a missing one is said at once.
  std::optional<vek::PcFont> font;
  // Read for a picture only, so --font without --png is accepted and its file never opened. From
  // here on a filled font also serves as the sign that a picture is wanted.
  if (!png.empty()) {
    std::string font_bytes, why;
    if (!ReadWhole(font_file, font_bytes)) {
      std::fprintf(stderr, "vek_render: cannot read the font %s: %s (Debian's console-data package has the default)\n",
                   font_file.c_str(), std::strerror(errno));
      return 1;
    }
    font = vek::PcFont::FromBytes(font_bytes, why);
    if (!font) {
      std::fprintf(stderr, "vek_render: %s is no font for the screen: %s\n", font_file.c_str(), why.c_str());
      return 1;
    }
  }

  std::string bytes;
  if (!ReadWhole(file, bytes)) {
    std::fprintf(stderr, "vek_render: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
    return 1;
  }

  // Only the real speaker needs real time; a silent or recorded tune is
  // timed on a clock that does not sleep, which keeps a WAV's timing exact.
  vek::platform::FakeClock fake_clock;
  // Any other value, or none, counts as not real time.
  const bool real_time = vek::platform::GetEnv("VEK_SPEAKER") == "console";
  // The clock is a local of main, so each return below this point comes after a SetClock(nullptr).
  // A new early return must do the same, or the platform is left with a pointer to a dead object.
  if (!real_time) vek::platform::SetClock(&fake_clock);

  // The clock must be chosen before this, and all three calls come before the first byte is shown:
  // what they set up is what the file is then drawn on.
  vek::platform::CrtReset();
  vek::StartMusic();
  vek::StartLocalTerminal();
  // A screen image is the screen already: nothing to interpret.
  if (vek::IsScreenImageName(file))
    vek::ShowScreenImage(bytes);
  else
    vek::FeedDisplayFile(bytes);
  // Said once the file is drawn, if its music or bell wanted the speaker.
  if (const std::string problem = vek::platform::TakeSpeakerProblem(); !problem.empty())
    std::fprintf(stderr, "%s\n", problem.c_str());
  if (font) {
    // Drawing is over, so the clock goes back here once for the three returns of the picture
    // branch.
    vek::platform::SetClock(nullptr);
    std::string why;
    const auto picture = vek::PngBytes(vek::DrawScreen(vek::platform::VideoMemory(), *font), why);
    if (!picture) {
      std::fprintf(stderr, "vek_render: %s\n", why.c_str());
      return 1;
    }
    // Opened only when the picture is complete: trunc empties an existing file, and a failed
    // encoding thus leaves an older picture alone.
    std::ofstream out(png, std::ios::binary | std::ios::trunc);
    out.write(picture->data(), static_cast<std::streamsize>(picture->size()));
    // Closed before the test because the last buffered bytes are written only now; a full disk may
    // show up no earlier.
    out.close();
    if (!out) {
      std::fprintf(stderr, "vek_render: cannot write %s: %s\n", png.c_str(), std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // Both forms are taken from the screen as it stands at the end, so whatever the file drew and
  // later overwrote is not in the output.
  Print(text ? vek::ScreenAsPlainText() : vek::ScreenAsColourText());
  std::fflush(stdout);
  vek::platform::SetClock(nullptr);
  return 0;
}
