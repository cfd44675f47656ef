// The door's call flow, from module start-up to the closing line.
#include "door/door_flow.h"
#include "door/door_check.h"

#include <utility>

#include "board/board_files.h"
#include "board/door32_file.h"
#include "common/system_version.h"
#include "common/text_helpers.h"
#include "door/caller_line.h"
#include "kestrom/door_board.h"
#include "kestrom/door_library.h"
#include "kestrom/door_log.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_report.h"
#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "platform/dos/dos_file.h"
#include "platform/line/fossil.h"
#include "platform/pc/crt.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/speaker.h"
#include "platform/program_exit.h"
#include "platform/remote/console_socket.h"
#include "platform/stop_signals.h"
#include "platform/terminal/sysop_terminal.h"
#include "rules/control_file.h"

namespace vek {
namespace {

// The three rows of block lettering: RATIO DOOR in 46 columns.
const char* const kLettering[3] = {
    "\xDB\xDF\xDF\xDB \xDB\xDF\xDF\xDB \xDF\xDF\xDB\xDF\xDF \xDF\xDB\xDF \xDB\xDF\xDF\xDB   "
    "\xDB\xDF\xDF\xDC \xDB\xDF\xDF\xDB \xDB\xDF\xDF\xDB \xDB\xDF\xDF\xDB",
    "\xDB\xDC\xDC\xDF \xDB\xDC\xDC\xDB   \xDB    \xDB  \xDB  \xDB   "
    "\xDB  \xDB \xDB  \xDB \xDB  \xDB \xDB\xDC\xDC\xDF",
    "\xDB  \xDB \xDB  \xDB   \xDB   \xDC\xDB\xDC \xDB\xDC\xDC\xDB   "
    "\xDB\xDC\xDC\xDF \xDB\xDC\xDC\xDB \xDB\xDC\xDC\xDB \xDB  \xDB",
};

const char kProductLine[] = " Vekmark - the up/download ratio door for RemoteAccess boards";
const char kClosingLine[] = "Thank you for using the Vekmark up/download ratio door.";

Text Blanks(int n) { return RepeatChar(' ', n); }

// The call's start for the door's log: who, at what level, on which line,
// and what the caller's terminal is taken for.
std::string CallStartText() {
  const DoorState& door = Door();
  const auto user = std::as_const(DoorExitInfo()).User();
  std::string text = "Call of " + user.Name().str() + ", level " + std::to_string(user.Security()) + ", line " +
                     std::to_string(door.LineNumber);
  const std::string mode = door.AvatarMode ? "AVATAR" : door.AnsiMode ? "ANSI" : "plain text";
  if (door.LocalMode) return text + ": a local call on the console (" + mode + ")";
  text += ": COM" + std::to_string(door.ComPort + 1) + " on " + platform::FossilEndpointName(door.ComPort) + " at " +
          std::to_string(CallerBaud(DoorExitInfo().BaudRate())) + " baud; the caller's record says " + mode;
  const platform::CallerTerminal terminal = LineTerminal();
  const std::string charset = terminal.charset == platform::LineCharset::Utf8 ? "UTF-8" : "CP437";
  if (!terminal.asked) return text + "; the line speaks " + charset + " (the terminal not asked)";
  return text + "; the terminal, asked, " +
         (terminal.answered ? "answered: " + charset : std::string("did not answer: CP437"));
}

}  // namespace

[[noreturn]] void FatalExit(std::string_view message, std::string_view next_step) {
  platform::CrtSetWindow(1, 1, 80, 25);
  platform::CrtSetTextAttr(7);
  platform::CrtClearWindow();
  ReportToSysop(("error: " + Text(message)).view());
  if (!next_step.empty()) ReportToSysop(next_step);
  platform::ExitProgram(1);
}

std::string DoorControlFileNextStep() {
  return "VEK.CTL is looked for in the current directory, then in the system directory RA names (" +
         DoorSystemDir().str() + ")";
}

void OpenCallerLine(const CallerLine& line) {
  DoorState& door = Door();
  door.LocalMode = false;
  // A board that names the line in DOOR32.SYS (EleBBS) may call it local;
  // one whose DOOR32.SYS names no line has not said where the caller is.
  // The speed is the line's own to judge when it opens.
  switch (line.source) {
    case LineSource::NoDorInfo:
      FatalExit("DorInfo1.Def not found", kDorInfoNextStep);
    case LineSource::BadPort:
      FatalExit("Invalid port number (only 1-4 allowed)", kPortLineNextStep);
    case LineSource::Door32NoLine:
      door.ComPort = line.Com();
      FatalExit(line.error, kDoor32NextStep);
    case LineSource::DorInfoLocal:
      door.LocalMode = true;
      return;
    case LineSource::Door32Local:
      door.ComPort = line.Com();
      door.LocalMode = true;
      return;
    case LineSource::Environment:
    case LineSource::Door32:
    case LineSource::SerialPort:
      break;
  }
  door.ComPort = line.Com();
  FossilOpen(DoorExitInfo().BaudRate());
}

DoorColours ReadDoorColours() {
  DoorColours c;
  if (!Door().AnsiMode) return c;
  c.FrameColour = "\x1b[0;32m";
  c.TitleColour = "\x1b[1;33m";
  c.TextColour = c.FrameColour;
  c.HiddenColour = "\x1b[0;30m";
  c.ValueColour = c.TitleColour;
  auto lines = platform::ReadTextLines("vek_door.cfg");
  if (!lines) return c;
  auto line = [&](std::size_t i) { return i < lines->size() ? Text((*lines)[i]) : Text(); };
  c.FrameColour = line(0);
  c.TitleColour = line(1);
  c.TextColour = line(2);
  c.ValueColour = line(3);
  return c;
}

void ShowBanner(const DoorColours& c) {
  const Text indent = c.HiddenColour + "   " + c.FrameColour;
  auto row = [&](std::string_view body) { WriteBothLn((indent + body).view()); };
  auto boxed = [&](std::string_view title_text) {
    row(("\xB3" + c.TitleColour + title_text + c.FrameColour + " \xB3").view());
  };
  row(("\xDA" + RepeatChar('\xC4', 69) + "\xBF").view());
  row(("\xB3" + c.TitleColour + " VEK_DOOR" + c.FrameColour + Blanks(60) + "\xB3").view());
  boxed((" v " VEK_SYSTEM_VERSION + Blanks(4) + kLettering[0] + Blanks(11)).view());
  boxed((Blanks(11) + kLettering[1] + Blanks(11)).view());
  boxed((Blanks(11) + kLettering[2] + Blanks(4) + "(tm)   ").view());
  row(("\xB3" + Blanks(69) + "\xB3").view());
  boxed(PadRight(kProductLine, 68).view());
  row(("\xC0" + RepeatChar('\xC4', 69) + "\xD9").view());
  WriteBoth(c.HiddenColour.view());
  WriteBothLn(c.TextColour.view());
}

void CloseDoor(const DoorColours& c) {
  SendClearScreen();
  WriteBoth(c.TextColour.view());
  WriteBothLn(kClosingLine);
  WriteBoth(("Now returning to " + c.ValueColour + DoorConfig().SystemName()).view());
  FossilClose();
}

void StartDoorModules() {
  StartMusic();
  StartLocalTerminal();
  StartTimeKeeping();
  StartDoorLibrary();
}

int RunDoor() {
  // The local screen: the sysop's terminal, unless the caller owns it.
  // A speed of 0 is a local call, which opens no line: the terminal that
  // runs the door is then the sysop's console, as in any local call. It is
  // read ahead of CONFIG.RA so that this screen is settled first.
  LineInputs in = ReadLineInputs(std::nullopt);
  if (DecideCallerLine(in).on_stdio) in.speed = ReadExitInfoSpeed(SystemDirFromEnvironment().view());
  const CallerLine line = TakeCallerLine(in);
  // A DOOR32.SYS that names no line stops the door when the line is opened;
  // the caller may be on this terminal meanwhile, so it is not taken.
  const bool line_unknown = line.source == LineSource::Door32NoLine;
  const bool local_on_stdio = line.on_stdio && line.local;
  const bool caller_on_stdio = line.on_stdio && !line.local;
  // A board that runs the door on the caller's pty passes it as standard
  // error too: the door's words for the sysop then go to its log alone.
  StartDoorLog();
  if (line.port >= 1 && !line_unknown && !local_on_stdio && platform::StandardErrorIsLine(line.Com()))
    KeepStderrOffTheLine();
  platform::StartSysopTerminal({.allowed = !caller_on_stdio && !line_unknown});
  // The console is also offered on the node's socket, headless or not.
  platform::StartConsoleSocket(".");
  platform::SetKeyboard(&platform::ConsoleKeyboard(platform::SysopKeyboard()));
  return RunCall(line);
}

int RunCall(const std::optional<CallerLine>& taken) {
  StartDoorLog();
  StartDoorModules();
  // The speaker is built now rather than at the first tone, so that what
  // VEK_SPEAKER cannot give is said at the start where the door's warnings
  // go, never on a standard error that is the caller's line.
  platform::GetSpeaker();
  if (const std::string problem = platform::TakeSpeakerProblem(); !problem.empty()) ReportOnStderr(problem);
  // The board's files.
  LoadDoorSystemConfig(DoorConfig(), DoorSystemDir());
  LoadExitInfo(DoorExitInfo());
  Door().LineNumber = FindLineNumber(DoorConfig(), DoorSystemDir().view(), DoorExitInfo());
  // The line and the status line, the latter now that LocalMode is settled.
  OpenCallerLine(taken ? *taken : TakeCallerLine(std::nullopt));
  LogDoorEvent(CallStartText());
  // From here on a stop from the board (SIGTERM, SIGINT) ends the call at
  // the next wait as a hang-up does, EXITINFO.BBS written; so does SIGHUP
  // of a local call, which no line takes as the caller's hang-up.
  platform::InstallStopSignals(Door().LocalMode);
  ShowStatusPage(0);
  // The control file, read as vek_prg reads it too, so that what the two
  // read differently can be said.
  const std::optional<ControlFiles> files = ReadControlFiles(DoorControlPlaces());
  if (!files) FatalExit("vek.ctl not found !", DoorControlFileNextStep());
  const ControlFile* ctl = &files->door;
  // What reads as other than it looks (a setting that cannot be read counts
  // as not given): the sysop is told, the caller never.
  WarnAboutControlFileInCall(*files);
  // The report and the verdict.
  SendClearScreen();
  const DoorColours colours = ReadDoorColours();
  ShowBanner(colours);
  const DoorAccount account = WorkOutAccount(*ctl, std::as_const(DoorExitInfo()).User());
  ShowReport(colours, account);
  GiveVerdict(*ctl, colours, account);
  AskForEnter();
  // The end: the caller's record saved, the closing lines.
  LogDoorEvent("Call ended: the caller pressed Enter at the end of the report");
  SaveExitInfo(DoorExitInfo());
  CloseDoor(colours);
  return 0;
}

}  // namespace vek
