// The caller's line over the FOSSIL driver.
#include "kestrom/line.h"

#include <algorithm>

#include "kestrom/door_state.h"
#include "kestrom/sysop_functions.h"
#include "kestrom/sysop_report.h"
#include "platform/clock.h"
#include "platform/line/fossil.h"
#include "platform/pc/keyboard.h"
#include "platform/program_exit.h"
#include "platform/stop_signals.h"
#include "platform/terminal/sysop_terminal.h"

namespace vek {
namespace {

namespace fs = platform::fossil_status;

platform::FossilDriver& Driver() { return platform::GetFossilDriver(); }

// ReceiveChar's patience: the time the driver's 55000 status polls take on
// the PC, spent here blocked in the kernel rather than spinning.
constexpr uint32_t kReceivePatienceMs = 55;

// How long a drain waits when CONFIG.RA gives no inactivity time.
constexpr uint32_t kDefaultDrainSeconds = 300;

// Between two looks at the output buffer while it drains.
constexpr uint32_t kDrainSliceMs = 50;

// The longest a normal close on a socket waits for what was sent to leave.
constexpr uint32_t kSentAtMostMs = 1000;

// The longest wait once the sysop's terminal has gone.
constexpr uint32_t kLostKeyboardSliceMs = 50;

}  // namespace

uint8_t SpeedParameter(uint16_t speed) {
  switch (speed) {
    case 300: return 0x43;
    case 600: return 0x63;
    case 1200: return 0x83;
    case 2400: return 0xA3;
    case 4800: return 0xC3;
    case 9600: return 0xE3;
    case 19200: return 0x03;
    case 38400: return 0x23;
    default: return 0x83;
  }
}

std::string LineNextStep(uint8_t port) {
  return "set VEK_COM" + std::to_string(port + 1) +
         " to the caller's line: a serial device such as /dev/ttyS0, fd:N, stdio or tcp-listen:ADDR:PORT";
}

bool CallCutOff() {
  platform::Keyboard& keyboard = platform::GetKeyboard();
  // A terminal that has gone is found out by looking at it.
  if (!keyboard.Lost()) keyboard.KeyWaiting();
  return platform::StopRequested() || keyboard.Lost();
}

void FossilOpen(uint32_t speed) {
  DoorState& door = Door();
  if (speed == 0) {
    door.LocalMode = true;
    return;
  }
  door.LocalMode = false;
  // A tcp-listen line's "waiting for a caller" would scribble on the sysop's screen.
  platform::SetListenNotice(!platform::SysopTerminalActive());
  // The terminal question is an ANSI cursor report, a VT clear an ANSI
  // sequence: a caller the board marks plain or AVATAR only gets no ESC byte
  // the board promised not to send.
  platform::SetCallerTakesAnsi(door.AnsiMode);
  platform::SetOutputCutOff(CallCutOff);
  platform::FossilInitResult init = Driver().Initialise(door.ComPort);
  uint8_t revision = 0;
  if (init.ax == platform::kFossilSignature) {
    revision = init.revision;
    Driver().SetFlowControl(0xFB);
  }
  if (revision == 0) {
    // Nothing of this reaches the caller: the line is not ours.
    door.LocalMode = true;
    ReportToSysop("\a\xFE Fossil driver not found or not compatible");
    const std::string why = platform::FossilOpenFailure();
    if (!why.empty()) ReportOnStderr("vek_door: " + why);
    ReportToSysop(LineNextStep(door.ComPort));
    platform::ExitProgram(door.ErrorExitCode);
  }
  Driver().SetParameters(SpeedParameter(static_cast<uint16_t>(speed & 0xFFFF)));
  // A caller whose line takes nothing for the inactivity time is gone, even
  // while a write waits for room.
  platform::SetStalledLineLimitMs(1000ull * DoorConfig().InactivitySeconds());
}

void FossilClose() {
  if (Door().LocalMode) return;
  DrainOutput();
  // A modem still sends what it holds after the port's last byte; a line
  // without one has sent everything once the kernel has it off the socket.
  if (Driver().HasDtrWire()) LineDelay(200);
  else Driver().WaitSent(kSentAtMostMs);
  Driver().Deinitialise();
}

platform::CallerTerminal LineTerminal() { return Driver().Terminal(); }

bool CarrierPresent() { return !Door().LocalMode && (Driver().Status() & fs::kCarrier) != 0; }

bool CharReady() { return !Door().LocalMode && (Driver().Status() & fs::kInputReady) != 0; }

bool OutputEmpty() { return (Driver().Status() & fs::kOutputEmpty) != 0; }

bool OutputRoom() { return (Driver().Status() & fs::kOutputRoom) != 0; }

void SendChar(uint8_t ch) { Driver().Transmit(ch); }

std::size_t SendBlock(std::string_view bytes) {
  return Driver().TransmitBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool ReceiveChar(uint8_t& ch) {
  bool ready = CharReady();
  if (!ready && CarrierPresent()) {
    Driver().Wait(-1, kReceivePatienceMs);
    ready = CharReady();
  }
  ch = ready ? Driver().Receive() : 0;
  return ready;
}

void SetDtr(bool on) { Driver().SetDtr(on); }

void PurgeOutput() { Driver().PurgeOutput(); }

void DropLine() {
  // No modem, no pulse: the line is dropped at once.
  if (!Driver().HasDtrWire()) {
    SetDtr(false);
    return;
  }
  SetDtr(true);
  LineDelay(250);
  SetDtr(false);
  LineDelay(250);
  SetDtr(true);
  LineDelay(250);
  SetDtr(false);
}

namespace {

// Waits while the output buffer lacks what `status_bit` says, the caller is
// there and the board's inactivity time has not passed.
void WaitForOutput(uint16_t status_bit, const std::function<bool()>& between) {
  if (Door().LocalMode) return;
  const uint16_t inactivity = DoorConfig().InactivitySeconds();
  platform::Clock& clock = platform::GetClock();
  const uint64_t give_up = clock.MonotonicMs() + 1000ull * (inactivity != 0 ? inactivity : kDefaultDrainSeconds);
  while ((Driver().Status() & status_bit) == 0 && CarrierPresent() && !CallCutOff() &&
         clock.MonotonicMs() < give_up) {
    if (!between) Driver().Wait(-1, kDrainSliceMs);
    else if (!between()) WaitLineOrKeyboard(kDrainSliceMs);
  }
}

}  // namespace

void DrainOutput(const std::function<bool()>& between) { WaitForOutput(fs::kOutputEmpty, between); }

void WaitForRoom(const std::function<bool()>& between) { WaitForOutput(fs::kOutputRoom, between); }

void WaitLineOrKeyboard(uint32_t ms) {
  platform::Keyboard& keyboard = platform::GetKeyboard();
  int keyboard_fd = keyboard.WaitDescriptor();
  // A terminal found gone just now (no descriptor left to wake us): the
  // waiter is to see that soon, not after the whole wait.
  if (keyboard.Lost()) ms = std::min(ms, kLostKeyboardSliceMs);
  // The line of a remote call is watched also while the security box has
  // borrowed LocalMode: that is where a caller's hang-up is seen.
  if (CallIsLocal()) platform::WaitForKeyboard(keyboard_fd, ms);
  else Driver().Wait(keyboard_fd, ms);
}

void LineDelay(uint32_t ms) {
  if (Door().LocalMode) {
    platform::GetClock().WaitMs(ms);
    return;
  }
  platform::RefreshSysopTerminal(true);  // what was written shows during the pause
  platform::Clock& clock = platform::GetClock();
  const uint64_t until = clock.MonotonicMs() + ms;
  for (uint64_t now = clock.MonotonicMs(); now < until; now = clock.MonotonicMs())
    Driver().Wait(-1, static_cast<uint32_t>(until - now));
}

}  // namespace vek
