// A small program for the terminal tests: draws a CP437 box in colours into
// the video memory, shows it on the sysop's terminal, reads a number of keys
// and writes each decoded key to a file, one line per key ("0 60", "27"),
// and its process id to that file's name with ".pid" added. It can hand the
// terminal to a command in between, as the sysop's shell does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/clock.h"
#include "platform/program_exit.h"
#include "platform/terminal/sysop_terminal.h"
#include "platform/pc/text_screen.h"

namespace {

using namespace vek::platform;

void Put(int column, int row, const std::string& cp437, uint8_t attr) {
  for (size_t i = 0; i < cp437.size(); ++i) {
    VideoMemory().SetCell(column + static_cast<int>(i), row, static_cast<uint8_t>(cp437[i]), attr);
  }
}

void DrawBox() {
  VideoMemory().Clear(0x07);
  Put(1, 1, "\xC9" + std::string(20, '\xCD') + "\xBB", 0x1E);
  Put(1, 2, "\xBA  Vekmark demo \xFE    \xBA", 0x1E);
  Put(1, 3, "\xC8" + std::string(20, '\xCD') + "\xBC", 0x1E);
  Put(1, 5, "Blink", 0x8C);
  Put(60, 25, "bottom right corner", 0x4F);
}

int Run(int argc, char** argv) {
  bool leave = false;
  std::string shell;
  int arg = 1;
  for (; arg < argc; ++arg) {
    std::string option = argv[arg];
    if (option == "--leave") {
      leave = true;
    } else if (option == "--shell" && arg + 1 < argc) {
      shell = argv[++arg];
    } else {
      break;
    }
  }
  if (argc - arg != 2) {
    std::fprintf(stderr,
                 "Usage: terminal_demo [--leave] [--shell COMMAND] KEY_FILE KEY_COUNT\n"
                 "Draws a box, reads KEY_COUNT keys into KEY_FILE; with --shell, runs\n"
                 "COMMAND on the handed-back terminal after the first key.\n");
    return 2;
  }
  std::string key_file = argv[arg];
  int count = std::atoi(argv[arg + 1]);
  FILE* out = std::fopen(key_file.c_str(), "w");
  if (!out) return 2;
  DrawBox();
  SysopTerminalOptions options;
  options.leave_final_screen = leave;
  if (!StartSysopTerminal(options)) {
    std::fputs("headless\n", out);
    std::fclose(out);
    return 3;
  }
  if (FILE* pid = std::fopen((key_file + ".pid").c_str(), "w")) {
    std::fprintf(pid, "%ld\n", static_cast<long>(getpid()));
    std::fclose(pid);
  }
  VideoMemory().cursor_column = 1;
  VideoMemory().cursor_row = 7;
  Put(1, 7, "Ready", 0x0A);
  GetClock().WaitMs(50);  // drawing must keep up during clock waits
  Keyboard& keyboard = SysopKeyboard();
  for (int i = 0; i < count; ++i) {
    int first = keyboard.ReadKey();
    std::string line = std::to_string(first);
    if (first == 0) line += " " + std::to_string(keyboard.ReadKey());
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    Put(1, 8, "Key " + std::to_string(i + 1) + ": " + line + "   ", 0x0B);
    RefreshSysopTerminal();
    if (i == 0 && !shell.empty()) {
      SuspendSysopTerminal();
      int status = std::system(shell.c_str());
      (void)status;
      ResumeSysopTerminal();
    }
  }
  Put(1, 9, "Done", 0x0F);
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return vek::platform::RunProgram([&] { return Run(argc, argv); });
}
