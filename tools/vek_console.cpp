// vek_console: attaches the sysop's terminal to the door running in a node
// directory, to watch the call and use the sysop keys from anywhere on the
// machine, headless nodes included.
#include <cstdio>
#include <string>
#include <string_view>

#include "common/long_options.h"
#include "platform/remote/console_attach.h"
#include "platform/remote/console_socket.h"

namespace {

// Goes to stdout for --help and to stderr after a bad argument. main itself returns 0 and 2; after
// an attach, the exit code is whatever AttachConsole returns, so the codes listed here have to
// agree with both.
constexpr const char* kUsage =
    "Usage: vek_console [NODE_DIR]\n"
    "Attaches this terminal to the console of the door running in the node\n"
    "directory NODE_DIR (default the current directory): its screen as the\n"
    "door's local console shows it, caller's screen and status line, and every\n"
    "sysop key (F1-F10, the arrows, Alt-C, Alt-H, Alt-J, Alt-L, Alt-N, Alt-R,\n"
    "Alt-S) as if typed at the door's console.\n"
    "\n"
    "Ctrl-] detaches: vek_console ends, the door and the call go on.\n"
    "\n"
    "The door offers its console on the socket vek_door.sock in its node\n"
    "directory, or on the path in VEK_CONSOLE_SOCKET (set it the same for\n"
    "vek_console). Only the door's own user or root may attach, one console at\n"
    "a time.\n"
    "\n"
    "Exit codes: 0 after a detach or when the door ends; 1 when no door runs\n"
    "there, the door refuses the console, or there is no terminal; 2 for a bad\n"
    "argument.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n";

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

// Arguments are taken from left to right and the first decisive one ends the run: --help before a
// bad argument exits with 0, after it with 2.
int main(int argc, char** argv) {
  std::string node_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Print(kUsage);
      return 0;
    }
    if (arg == "--version") {
      Print(vek::VersionLine("vek_console") + "\n");
      return 0;
    }
    // A lone "-" passes as a directory name; other words starting with a dash, and a second
    // directory, are refused.
    if ((!arg.empty() && arg[0] == '-' && arg != "-") || !node_dir.empty()) {
      std::fprintf(stderr, "vek_console: unexpected argument %s\n%s", argv[i], kUsage);
      return 2;
    }
    node_dir = arg;
  }
  // Covers an empty argument as well as none, since both leave node_dir empty.
  if (node_dir.empty()) node_dir = ".";
  return vek::platform::AttachConsole(node_dir, vek::platform::ConsoleSocketPath(node_dir));
}
