// vek_render: shows how the door's local screen draws an ANSI or AVATAR
// display file, so that a sysop can check .ANS and .AVT files before the
// callers see them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/long_options.h"
#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/screen_render.h"
#include "platform/clock.h"
#include "platform/crt_console.h"
#include "platform/environment.h"

namespace {

constexpr const char* kUsage =
    "usage: vek_render FILE [--text]\n"
    "Feeds a display file (.ANS, .AVT, .ASC) through the door's local terminal\n"
    "with the whole 80 x 25 screen as the window, up to a Ctrl-Z outside a\n"
    "sequence, and prints the resulting screen.\n"
    "  --text   25 rows of plain UTF-8 text instead of colour\n"
    "  --help   this text\n"
    "  --version  the version\n"
    "ANSI music is played or recorded through VEK_SPEAKER: none (the default),\n"
    "console (the PC speaker, in real time), wav:FILE (written at once).\n";

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  std::string file;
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
    } else if (!arg.empty() && arg[0] == '-') {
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

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vek_render: cannot read %s\n", file.c_str());
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "vek_render: error reading %s\n", file.c_str());
    return 1;
  }

  // Only the real speaker needs real time; a silent or recorded tune is
  // timed on a clock that does not sleep, which keeps a WAV's timing exact.
  vek::platform::FakeClock fake_clock;
  const bool real_time = vek::platform::GetEnv("VEK_SPEAKER") == "console";
  if (!real_time) vek::platform::SetClock(&fake_clock);

  vek::platform::CrtReset();
  vek::StartMusic();
  vek::StartLocalTerminal();
  vek::FeedDisplayFile(bytes);
  Print(text ? vek::ScreenAsPlainText() : vek::ScreenAsColourText());
  std::fflush(stdout);
  vek::platform::SetClock(nullptr);
  return 0;
}
