// vek_door --check: the call's files, each opened for reading only.
#include "door/door_check.h"

#include <cstdio>
#include <string>
#include <utility>

#include "board/board_files.h"
#include "board/door32_file.h"
#include "common/check_report.h"
#include "common/text_helpers.h"
#include "door/caller_line.h"
#include "door/door_flow.h"
#include "door/ratio_report.h"
#include "kestrom/door_board.h"
#include "kestrom/door_state.h"
#include "kestrom/line.h"
#include "kestrom/sysop_report.h"
#include "platform/charset.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/environment.h"
#include "platform/line/fossil.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr char kCannotStart[] = "a call could not start here";

// What a call does with this caller's account, in a few words.
std::string VerdictText(const DoorAccount& d, const ControlFile& ctl, uint16_t level) {
  const RatioAccount& a = d.Account;
  // Each case returns its own words; the empty text after the switch is left for a value outside
  // the listed verdicts.
  switch (a.Verdict) {
    case RatioVerdict::HighestOk:
      return "ratio kept, at the highest level allowed";
    case RatioVerdict::Raise: {
      // The level in the message comes from the rule slot found for the caller's present level,
      // with take_last set, and not from the account.
      const int slot = RaiseRuleSlot(ctl, level, /*take_last=*/true);
      return "ratio kept: the door raises the caller to level " +
             std::to_string(RaiseTarget(ctl, slot)) + " at once";
    }
    case RatioVerdict::HighestNotOk:
      return "ratio not kept, at the highest level allowed";
    case RatioVerdict::Lower:
      return "ratio not kept: the next vek_prg run lowers the caller";
    case RatioVerdict::Exempt:
      return "ratio not kept, but the flag " + FlagName(a.ExemptFlag) + " keeps the level";
    case RatioVerdict::UploadMore:
      // The figure shown is one above UploadNeededK: a stored 120 is shown as 121 K, and 0 as 1 K.
      return "ratio not kept: " + std::to_string(a.UploadNeededK + 1) + " K to upload before a raise";
  }
  return "";
}

// The endpoint a call takes from DOOR32.SYS's line, and why.
std::string Door32LineText(const CallerLine& line, const std::string& env) {
  const Door32Line& named_line = line.door32;
  // Any type other than 1 is worded as telnet. Type 0 does not get here, because DecideCallerLine
  // turns it into Door32Local and ShowLine calls this for Door32 alone.
  const std::string named = "DOOR32.SYS names type " + std::to_string(named_line.CommType) +
                            (named_line.CommType == 1 ? " (serial)" : " (telnet)") + " with handle " +
                            std::to_string(named_line.Handle) + ", no " + env + " being set";
  if (line.endpoint == "stdio")
    return "stdio, the caller on the door's standard input and output, without a telnet layer (" + named +
           (named_line.Handle == kHandleStdio ? ", as EleBBS on Linux writes it" : "") + ")";
  // The telnet remark needs both a socket and type 2; a socket under type 1 is shown without it.
  return line.endpoint + " (" + named +
         (line.door32_socket && named_line.CommType == 2 ? ", a socket: the door speaks telnet on it" : "") + ")";
}

// What a call with no speed does with the line it names: it opens none, and
// the terminal that runs the door is the sysop's console.
const char kSpeedZeroIsLocal[] = ", but EXITINFO.BBS gives a speed of 0: a local call on the console, no line opened";

// The caller's line as the call would open it; a DOOR32.SYS that names no
// line is the call's own error.
void ShowLine(CheckReport& out, const CallerLine& line) {
  // Built ahead of the switch for the cases that have a port. With no port the number is -1 and
  // the text would be COM-1, but the NoDorInfo and BadPort cases use neither string.
  const std::string com = "COM" + std::to_string(line.port);
  const std::string env = EnvironmentName(line.port);
  // Empty unless the speed is 0, so the cases that name an endpoint can append it without a test.
  const std::string speed_zero = line.speed_zero ? kSpeedZeroIsLocal : "";
  switch (line.source) {
    case LineSource::NoDorInfo:
      out.Stop(std::string("error: DorInfo1.Def not found\n") + kDorInfoNextStep);
      return;
    case LineSource::BadPort:
      out.Stop(std::string("error: Invalid port number (only 1-4 allowed)\n") + kPortLineNextStep);
      return;
    case LineSource::DorInfoLocal:
      out.Found("Line", "COM0: a local call on the console");
      return;
    case LineSource::Environment:
      out.Found("Line", com + " on " + line.endpoint + " (" + env + ")" + speed_zero);
      return;
    case LineSource::Door32NoLine:
      // The words come from the DOOR32.SYS reading itself, carried here in line.error;
      // OpenCallerLine ends a call with the same text.
      out.Stop("error: " + line.error + "\n" + kDoor32NextStep);
      return;
    case LineSource::Door32Local:
      out.Found("Line", com + ", but DOOR32.SYS names a local call");
      return;
    case LineSource::Door32:
      out.Found("Line", com + " on " + Door32LineText(line, env) + speed_zero);
      return;
    case LineSource::SerialPort:
      out.Found("Line", com + " on " + line.endpoint + " (no " + env + ", no DOOR32.SYS)" + speed_zero);
      return;
  }
}

// Whether the call could open that line, judged without taking a caller:
// the same judgement the call makes before it opens.
void CheckLineOpens(CheckReport& out, const CallerLine& line) {
  // A local call opens nothing, so there is nothing to judge. Named() also guards Com(), which
  // subtracts 1 from the port and would wrap round in its uint8_t for port 0 or -1.
  if (!line.Named() || line.local) return;
  // Only the port is passed on; its endpoint must already have been set by TakeCallerLine.
  if (const std::optional<std::string> failure = platform::EndpointFailure(line.Com(), /*in_call=*/false))
    out.Stop("\xFE Fossil driver not found or not compatible\nvek_door: " + *failure + "\n" + LineNextStep(line.Com()));
}

}  // namespace

// The current directory comes first. The second place depends on the system directory, so this is
// called after CONFIG.RA has been loaded.
std::vector<Text> DoorControlPlaces() { return {Text("VEK.CTL"), DoorSystemDir() + "vek.ctl"}; }

// Takes both readings of the same file, the run's and the door's, since the warnings are worked
// out from the two together.
void WarnAboutControlFileInCall(const ControlFiles& files) {
  for (const ControlWarning& w : ControlFileWarnings(files.run, files.door))
    ReportOnStderr(("Warning: " + w.text).c_str());
}

// Goes through the files in the order a call needs them. An unreadable CONFIG.RA ends the check at
// once and a missing VEK.CTL ends it early, while a failed EXITINFO.BBS or line is noted and the
// rest still reported, so the sysop sees several problems in one run.
int CheckBoardForDoor() {
  CheckReport out;
  platform::WriteStdout("vek_door --check: what a call in this directory reads; nothing is written.\n\n");
  // A reference to the door's shared configuration, filled in place by the load below;
  // ReadExitInfo and FindLineNumber depend on it afterwards.
  SystemConfig& config = DoorConfig();
  // What keeps a call from starting ends the check here, with the board's
  // own words.
  if (const std::optional<BoardFileError> error = LoadSystemConfig(config, DoorSystemDir(), om::kDenyWrite)) {
    out.Stop(BoardErrorText(*error));
    return kCheckUnreadable;
  }
  char version[8];
  // Four hex digits, the h and the closing zero take 6 of the 8 bytes; 0x250 is shown as 0250h.
  std::snprintf(version, sizeof version, "%04Xh", static_cast<unsigned>(config.VersionID()));
  out.Found("Board", config.SystemName().str() + ", RemoteAccess " + std::string(LayoutName(config.Layout())) +
                         " layout (CONFIG.RA version " + version + ")");
  // Shows the copy in the current directory when there is one, else the path in the system
  // directory.
  out.Found("CONFIG.RA", platform::ShownHostPath(
                             platform::FileExists("CONFIG.RA") ? "CONFIG.RA" : (DoorSystemDir() + "CONFIG.RA").view()));
  out.Found("Node dir", platform::CurrentDirectory());

  ExitInfo& info = DoorExitInfo();
  const std::optional<BoardFileError> exit_error = ReadExitInfo(info, config, DoorSystemDir().view());
  // The error is kept for later: without EXITINFO.BBS the line is still checked, but the caller's
  // own figures and verdict are left out.
  if (exit_error) {
    out.Stop(BoardErrorText(*exit_error));
  } else {
    out.Found("EXITINFO.BBS", platform::ShownHostPath(info.FileName.view()));
    // Read through a const reference, as the check must not change the caller's record.
    const auto user = std::as_const(info).User();
    out.Found("Caller", user.Name().str() + ", level " + std::to_string(user.Security()) + ", " +
                            std::to_string(user.UploadsK()) + " K uploaded, " + std::to_string(user.DownloadsK()) +
                            " K downloaded, line " +
                            std::to_string(FindLineNumber(config, DoorSystemDir().view(), info)));
  }

  // As the call takes it: VEK_COMn, else DOOR32.SYS, else the serial port.
  const CallerLine line = TakeCallerLine(exit_error ? 1 : info.BaudRate());
  // When EXITINFO.BBS could not be read, the line was decided with a speed of 1. Any value but 0
  // would do: a 0 would turn the call local and CheckLineOpens would then skip the line.
  ShowLine(out, line);
  CheckLineOpens(out, line);

  const std::optional<ControlFiles> files = ReadControlFiles(DoorControlPlaces());
  // Everything below is worked out from the control file, so the check finishes here without it.
  if (!files) {
    out.Stop("error: vek.ctl not found !\n" + DoorControlFileNextStep());
    return out.Finish(kCannotStart);
  }
  const ControlFile& ctl = files->door;
  out.Found("VEK.CTL", platform::ShownHostPath(files->place.view()));
  out.Found("Free download", std::to_string(FreeDownloadK(ctl)) + " K");
  // The remark tells an unreadable ratio from a written 0: "2O" is shown with "(read as 0)", a
  // plain "0" without it.
  out.Found("Default ratio",
            "1:" + ShownText(ctl.Slot(2).view()) + (ReadNumberText(ctl.Slot(2).view()) ? "" : " (read as 0)"));
  int rules = 0;
  // Slot 2 is the default ratio, so the count of rules starts at slot 3; slots that hold no rule
  // are passed over.
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot) rules += SlotHoldsRule(ctl, slot) ? 1 : 0;
  out.Found("Rules", rules == 0 ? std::string("none: every caller is measured by the default ratio")
                                : std::to_string(rules) + ", as the door applies them:");
  // Slots count from 1 and file_line from 0, so slot 3 takes its line number from index 2. The
  // sysop is given the line in the file, not the slot.
  for (int slot = 3; slot <= ControlFile::kSlots; ++slot)
    if (SlotHoldsRule(ctl, slot))
      out.Item("line " + std::to_string(ctl.file_line[static_cast<std::size_t>(slot - 1)]) + ": " +
               RuleSummary(ctl, slot));
  if (!exit_error) {
    const auto user = std::as_const(info).User();
    // The same WorkOutAccount that RunCall uses, so the verdict shown is the one a call would
    // reach with these files.
    const DoorAccount account = WorkOutAccount(ctl, user);
    // Slot 0 means no rule matched and the default ratio applies. It has to be tested first, as
    // slot - 1 would otherwise index outside file_line.
    const std::string by =
        account.Rule.Slot == 0
            ? "the default ratio"
            : "line " + std::to_string(ctl.file_line[static_cast<std::size_t>(account.Rule.Slot - 1)]);
    out.Found("This caller", "measured by " + by + " (ratio 1:" + ShownText(account.Rule.RatioText.view()) +
                                 "): " + VerdictText(account, ctl, user.Security()));
  }
  // Tests only that the file exists; its lines are not read here.
  out.Found("vek_door.cfg", platform::FileExists("vek_door.cfg")
                                ? "the colours of " + platform::ShownHostPath("vek_door.cfg") + " (ANSI callers)"
                                : std::string("not here: the built-in colours"));
  // The same list WarnAboutControlFileInCall sends to standard error during a call, here added to
  // the report before Finish gives the exit code.
  for (const ControlWarning& w : ControlFileWarnings(files->run, files->door)) out.Warn(w.text);
  return out.Finish(kCannotStart);
}

}  // namespace vek
