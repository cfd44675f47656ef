// vek_door: the ratio door a RemoteAccess board runs for one caller.
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/long_options.h"
#include "door/door_check.h"
#include "door/door_flow.h"
#include "kestrom/sysop_report.h"
#include "platform/charset.h"
#include "platform/program_exit.h"

namespace {

// Settles what one start of the program does from its command line, then either answers in place
// or runs a call or a check. Control falls through main in a fixed order: help, version, a
// misspelt long option, the check, and last the call itself. The first test that matches returns,
// so the earlier ones win over the later. Help, version and the refusal of an unknown option
// return before RunProgram is entered; the check and the call both run inside it, and its result
// becomes the exit code.
const char kUsage[] =
    "Usage: vek_door\n"
    "\n"
    "The ratio door for one caller. Run it in the caller's node directory,\n"
    "where the board left DORINFO1.DEF and EXITINFO.BBS; RA names the board's\n"
    "system directory (CONFIG.RA, USERON.BBS, VEK.CTL), or ELEBBS when RA is not\n"
    "set. EXITINFO.BBS not in the node directory is read from, and written back\n"
    "to, the system directory. RemoteAccess 1.x and 2.x boards and EleBBS are\n"
    "told apart by CONFIG.RA.\n"
    "\n"
    "The caller's line COMn is the endpoint in VEK_COMn (default /dev/ttyS<n-1>):\n"
    "  /dev/ttyXXX             a serial port (carrier from DCD, hang-up by DTR)\n"
    "  fd:N                    a connected socket or tty the board handed over\n"
    "  stdio                   the caller on standard input and output\n"
    "  tcp-listen:ADDR:PORT    wait for one telnet caller (port 0: any free port,\n"
    "                          said on standard error)\n"
    "  add ,telnet to speak telnet on fd:N or stdio, and to any endpoint ,utf8\n"
    "  for a caller whose terminal speaks UTF-8, ,cp437 for one that speaks\n"
    "  CP437 (the default), or ,auto to ask the caller's terminal which (the\n"
    "  default of tcp-listen; a terminal that does not answer gets CP437).\n"
    "Without VEK_COMn the line named in DOOR32.SYS is taken: type 0 a local call,\n"
    "handle 0 or -1 stdio, another handle fd:N (,telnet for a socket of a telnet\n"
    "line). The door's own words go to VEK_DOOR.LOG in the node directory too,\n"
    "and only there when standard error is the caller's line.\n"
    "A port line of COM0 in DORINFO1.DEF is a local call on the console.\n"
    "\n"
    "The console is also offered on the socket vek_door.sock in the node\n"
    "directory (VEK_CONSOLE_SOCKET names another path): vek_console attaches\n"
    "to it from any terminal, Ctrl-] detaches.\n"
    "\n"
    "SIGTERM and SIGINT from the board (and SIGHUP in a local call) end the\n"
    "call as a hang-up does, as does the sysop's terminal going away:\n"
    "EXITINFO.BBS is written back.\n"
    "\n"
    "Exit codes: 0 at the normal end, after a call ended early, and when RA,\n"
    "CONFIG.RA or the port's endpoint is missing; 1 after any other error of\n"
    "the door (a DOOR32.SYS that names no line among them) or of EXITINFO.BBS.\n"
    "\n"
    "  --check     read what a call in this directory reads and write nothing:\n"
    "              CONFIG.RA, EXITINFO.BBS, DORINFO1.DEF and the line, VEK.CTL\n"
    "              and its rules; then a warning for each VEK.CTL line that reads\n"
    "              as something else than it looks (exit 0 clean, 1 with warnings,\n"
    "              2 when a call could not start); every call says the same\n"
    "              warnings on standard error, never to the caller\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "Other words on the command line are ignored, but one beginning with --\n"
    "that is none of these stops the door at once (exit 2), nothing read or\n"
    "written.\n";

// Every long option vek_door knows; any other word beginning with "--" stops
// the door before it reads or writes anything, so a misspelt --check never
// becomes a call.
constexpr std::array<std::string_view, 3> kLongOptions = {"--check", "--help", "--version"};

}  // namespace

// With no words after the program name the whole block is skipped and a call starts at once. The
// guard also makes argv[1] a real string for the comparison with "-h".
int main(int argc, char** argv) {
  if (argc > 1) {
    // Views into argv, not copies; argv's strings last as long as the program, so they stay valid.
    const std::vector<std::string_view> params(argv + 1, argv + argc);
    // Asked for anywhere on the line, help and the version are all the door
    // does: neither must become a call.
    if (vek::OptionGiven(params, "--help") || std::strcmp(argv[1], "-h") == 0) {
      vek::platform::WriteStdout(kUsage);
      return 0;
    }
    if (vek::OptionGiven(params, "--version")) {
      vek::platform::WriteStdout(vek::VersionLine("vek_door") + "\n");
      return 0;
    }
    // Comes after help and version, so "--help --chekc" still prints the help and ends with 0. It
    // comes before the search for --check, so "--check --chekc" ends with 2 and no check is run.
    if (const auto unknown = vek::UnknownLongOption(params, kLongOptions)) {
      vek::platform::WriteStderr("vek_door: " + *unknown + "\n(vek_door --help lists the options)\n");
      return 2;
    }
    // A check asked for must never become a call, wherever it stands.
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], "--check") == 0)
        return vek::platform::RunProgram([] { return vek::CheckBoardForDoor(); });
    // Anything else a board puts on the command line is not ours: ignored.
  }
  // The code is held rather than returned directly, because the sysop's reports have to follow the
  // call and come before main ends.
  const int code = vek::platform::RunProgram([] { return vek::RunDoor(); });
  // Reached on the path of a call only, since each branch above has returned by then. It has no
  // say in the exit code, which was fixed by the call.
  vek::RepeatSysopReportsOnStderr();
  return code;
}
