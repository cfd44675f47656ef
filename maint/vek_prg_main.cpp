// vek_prg, the maintenance run: main only sets up the platform services and
// turns the run's end into an exit code.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/long_options.h"
#include "common/system_version.h"
#include "maint/board_check.h"
#include "maint/bulletins.h"
#include "maint/maint_run.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "platform/charset.h"
#include "platform/pc/keyboard.h"
#include "platform/program_exit.h"
#include "platform/stop_signals.h"
#include "platform/terminal/sysop_terminal.h"

namespace {

const char kUsage[] =
    "Usage: vek_prg [/S] [/L] [/M<board>] [/N] [--bulletins DIR]\n"
    "       vek_prg --bulletins DIR\n"
    "\n"
    "The Vekmark System v" VEK_SYSTEM_VERSION " maintenance run. Walks USERS.BBS of the board\n"
    "named by RA (CONFIG.RA, VEK.CTL), or ELEBBS when RA is not set, lowers\n"
    "users whose ratio slipped and gives the old level back to those who caught\n"
    "up. RemoteAccess 1.x and 2.x boards and EleBBS are told apart by CONFIG.RA.\n"
    "Run it in the board's directory; only the first three parameters are\n"
    "looked at.\n"
    "\n"
    "  /S         silent: no window; a banner line and progress marks on\n"
    "             standard output\n"
    "  /L         write VEK_PRG.LOG (totals and the dossier of each changed user)\n"
    "  /M<board>  post a letter to each changed user on message board 1..199\n"
    "             of the Hudson message base (e.g. /M5), or into the board's\n"
    "             JAM base when MESSAGES.RA makes it a JAM area; letters come\n"
    "             from VEK_PRG.UP and VEK_PRG.DOW, or the rule's own pair\n"
    "  /N         dry run: read and show everything, write nothing of the\n"
    "             board's; the log goes to VEK_PRG.DRY, and the run ends with\n"
    "             the users it would change (counts in any place)\n"
    "  --check    read the board as a run would and write nothing: CONFIG.RA,\n"
    "             USERS.BBS, VEK.CTL with its rules and letters, MESSAGES.RA and\n"
    "             the message bases; then a warning for each thing that reads as\n"
    "             something else than it looks (exit 0 clean, 1 with warnings,\n"
    "             2 when a run could not start); a run says the same warnings\n"
    "             on standard error at its start. In any place; the other\n"
    "             parameters are then not looked at\n"
    "  --bulletins DIR\n"
    "             write the board's standings into DIR (its text files) as\n"
    "             VEKTOP.ANS and VEKTOP.ASC: the ten users with the most K\n"
    "             uploaded, the ten with the most K still available, the\n"
    "             board's totals. In any place: after the run, with the levels\n"
    "             it set; alone, from the board as it stands, writing nothing\n"
    "             else\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Users on line (in USERON.BBS) are left for the next run. Other\n"
    "parameters are said on standard error and ignored, but a word beginning\n"
    "with -- that is none of the options above stops vek_prg at once (exit 2),\n"
    "nothing read or written.\n"
    "\n"
    "Only one run at a time: a run holds a lock on USERS.BBS, and a second\n"
    "run started meanwhile says so and ends with 1, having changed nothing.\n"
    "SIGTERM, SIGINT, SIGHUP or a closed standard output stop the run after\n"
    "the user in hand: every user done so far is written and logged.\n"
    "\n"
    "Exit code 0 after a complete run, 1 after an error, 3 when the run was\n"
    "cut short by a signal or a closed standard output, 100 or 101 when\n"
    "reading or writing a file fails during the run.\n";

// Every long option vek_prg knows; any other word beginning with "--" stops
// the program before it reads or writes anything.
constexpr std::array<std::string_view, 4> kLongOptions = {"--bulletins", "--check", "--help", "--version"};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  // Asked for anywhere on the line, help and the version are all a run does:
  // "/L --help" must not become a real run.
  if (vek::OptionGiven(params, "--help") || (!params.empty() && params[0] == "-h")) {
    vek::platform::WriteStdout(kUsage);
    return 0;
  }
  if (vek::OptionGiven(params, "--version")) {
    vek::platform::WriteStdout(vek::VersionLine("vek_prg") + "\n");
    return 0;
  }
  // --bulletins DIR (or --bulletins=DIR) in any place; the run's own
  // parameters are counted without it.
  std::optional<vek::Text> bulletins;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].starts_with("--bulletins=")) {
      bulletins = vek::Text(params[i].substr(12));
      params.erase(params.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    if (params[i] != "--bulletins") continue;
    if (i + 1 >= params.size() || params[i + 1].empty()) {
      vek::platform::WriteStderr(
          "vek_prg: --bulletins needs a directory: vek_prg --bulletins DIR, DIR being the board's text files\n"
          "(vek_prg --help lists the options)\n");
      return 2;
    }
    bulletins = vek::Text(params[i + 1]);
    params.erase(params.begin() + static_cast<std::ptrdiff_t>(i), params.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  if (bulletins && std::any_of(params.begin(), params.end(), [](std::string_view p) {
        return p == "--bulletins" || p.starts_with("--bulletins=");
      })) {
    vek::platform::WriteStderr("vek_prg: --bulletins given twice: one directory a run\n");
    return 2;
  }
  if (const auto unknown = vek::UnknownLongOption(params, kLongOptions)) {
    vek::platform::WriteStderr("vek_prg: " + *unknown + "\n(vek_prg --help lists the options)\n");
    return 2;
  }
  // Wherever it stands: a check asked for must never become a real run.
  if (std::find(params.begin(), params.end(), "--check") != params.end())
    return vek::platform::RunProgram([] { return vek::CheckBoardForRun(); });
  if (bulletins && params.empty())
    return vek::platform::RunProgram([&bulletins] {
      vek::MaintModulesStart();
      vek::platform::AddExitHook([] { vek::FlushOperatorText(); });
      return vek::RunBulletinsOnly(*bulletins);
    });
  // Before anything else: from here on a signal or a closed pipe stops the
  // run between two users, never in the middle of one.
  vek::platform::InstallStopSignals();
  return vek::platform::RunProgram([&params, &bulletins] {
    vek::MaintModulesStart();
    // Text held back while the terminal shows the window comes out once the
    // terminal is given back; this hook is older, so it runs after that.
    vek::platform::AddExitHook([] { vek::FlushOperatorText(); });
    vek::Maint().ShowScreen = [] {
      // Stopping also writes VEK_SCREEN_DUMP, headless or not.
      const bool shown =
          vek::platform::StartSysopTerminal({.allowed = true, .leave_final_screen = true});
      vek::platform::AddExitHook([] { vek::platform::StopSysopTerminal(); });
      if (shown) vek::platform::SetKeyboard(&vek::platform::SysopKeyboard());
      return shown;
    };
    // A directory that is not there stops the run before it writes anything.
    if (bulletins) vek::CheckBulletinDirectory(*bulletins);
    const int code = vek::RunMaintenance(params);
    if (code == 0 && bulletins) vek::WriteBulletinsAfterRun(*bulletins);
    return code;
  });
}
