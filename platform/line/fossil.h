// The FOSSIL driver the door talks to the caller through: the services the
// door uses, with the registers' meaning kept (status bits, 1954h and the
// revision, the speed byte). Port COMn is reached through the endpoint named
// in VEK_COMn: a serial device, fd:N, stdio or tcp-listen:ADDR:PORT, with
// ",telnet" to speak telnet, ",utf8" for a caller whose terminal speaks
// UTF-8 (text translated both ways, sequences untouched), ",cp437" for one
// that speaks CP437, and ",auto" (tcp-listen's default) to ask the caller's
// terminal which. A fake driver serves the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vek::platform {

// Bits of the status word that function 03h returns in AX.
namespace fossil_status {
constexpr uint16_t kCarrier = 0x0080;      // AL bit 7: carrier detect
constexpr uint16_t kInputReady = 0x0100;   // AH bit 0: input data available
constexpr uint16_t kOutputEmpty = 0x4000;  // AH bit 6: output buffer empty
// AH bit 5: room in the output buffer; here room for a whole run of
// kOutputRoomBytes of the door's, however the line's layers grow it, so
// that a writer who waits for this bit never waits inside the driver.
constexpr uint16_t kOutputRoom = 0x2000;
constexpr std::size_t kOutputRoomBytes = 512;
}  // namespace fossil_status

constexpr uint16_t kFossilSignature = 0x1954;

// What the line speaks to the caller's terminal.
enum class LineCharset : uint8_t { Cp437, Utf8 };

// The caller's terminal as the line was told it or found it out.
struct CallerTerminal {
  LineCharset charset = LineCharset::Cp437;
  bool asked = false;     // the line asked the terminal (",auto")
  bool answered = false;  // and the terminal answered in time, so it speaks ANSI
};

// Answer of function 04h.
struct FossilInitResult {
  uint16_t ax = 0;        // 1954h when a driver answers
  uint8_t revision = 0;   // BH
};

class FossilDriver {
 public:
  virtual ~FossilDriver() = default;
  virtual void SetParameters(uint8_t parameter_byte) = 0;  // 00h
  virtual void Transmit(uint8_t ch) = 0;                   // 01h, waits for room
  // Transmit of each byte in turn, as long as the caller is there: the
  // number of bytes taken, up to and including the one after which the
  // carrier was found gone (all of them while it stays). A driver with
  // queues takes the block in runs, not byte by byte.
  virtual std::size_t TransmitBlock(const uint8_t* bytes, std::size_t n);
  virtual uint8_t Receive() = 0;                           // 02h, waits for a character
  virtual uint16_t Status() = 0;                           // 03h, no system call
  virtual FossilInitResult Initialise(uint8_t port) = 0;   // 04h
  virtual void Deinitialise() = 0;                         // 05h
  virtual void SetDtr(bool on) = 0;                        // 06h
  virtual void PurgeOutput() = 0;                          // 09h
  virtual void SetFlowControl(uint8_t mask) = 0;           // 0Fh

  // Blocks in the kernel until the line or the keyboard descriptor (-1 for
  // none) may have something, output can move, the carrier drops, or the
  // timeout passes; moves what it can between the queues and the line.
  // A driver without a descriptor waits on the clock in use instead.
  virtual void Wait(int keyboard_fd, uint32_t timeout_ms) = 0;

  // Whether the line has a modem's DTR wire (a serial port): only there does
  // a hang-up pulse DTR and wait for the modem.
  virtual bool HasDtrWire() const { return true; }
  // Waits until what was sent has left: the transmit queue and, on a socket,
  // the kernel's send queue empty, or the caller gone, at most `at_most_ms`.
  virtual void WaitSent(uint32_t /*at_most_ms*/) {}

  // The caller's terminal since the last Initialise (a ",auto" line has
  // asked it there, waiting at most a second for the answer).
  virtual CallerTerminal Terminal() const { return {}; }
};

// The driver in use: the endpoints of VEK_COMn unless a test set another.
FossilDriver& GetFossilDriver();
void SetFossilDriver(FossilDriver* driver);  // nullptr restores the real one

// The endpoint text of port 0..3 (COM1..COM4): the one set for the port.
// The door decides the line from the drop files and VEK_COMn in one order
// (DecideCallerLine, door/caller_line.h) and sets what it decided; where
// nobody set one (the tools, tests that drive the driver directly) it is
// VEK_COMn, else the serial port.
std::string FossilEndpointName(uint8_t port);
// Whether the port's endpoint is VEK_COMn's: as the one set says, else
// whether VEK_COMn is set.
bool EndpointNamedInEnvironment(uint8_t port);
// The port's endpoint as the door decided it, and whether VEK_COMn named it.
void SetPortEndpoint(uint8_t port, std::string endpoint, bool from_environment);
// Nobody's endpoint for the port any more: VEK_COMn's or the serial port's.
void ClearPortEndpoint(uint8_t port);
// The serial device of port 0..3: /dev/ttyS<n-1> of COMn.
std::string SerialPortDevice(uint8_t port);
// Whether the descriptor is a socket (a board that passes one passes it raw).
bool DescriptorIsSocket(int fd);
// Why the real driver's last Initialise could not open its endpoint (the
// port, the endpoint and the system's reason); empty after a good opening.
std::string FossilOpenFailure();
// Why the call could not open the endpoint of the port, in the words of
// FossilOpenFailure, judged without opening it; nullopt when it could. The
// call asks before it opens, the door's check asks instead (where a
// descriptor the board would hand over is not there to look up).
std::optional<std::string> EndpointFailure(uint8_t port, bool in_call);
// True when the endpoint of the port is the caller on standard input and
// output (the sysop's console must then stay headless).
bool EndpointIsStdio(uint8_t port);

// True when standard error is the very terminal, socket or device the
// port's endpoint puts the caller on (a board that runs the door on a pty
// passes that pty as standard error too).
bool StandardErrorIsLine(uint8_t port);

// Reads the carrier (DCD) of a serial port; false when the port has no
// modem lines. Tests stand in for a port's modem lines with their own.
using CarrierReader = bool (*)(int fd, bool& carrier);
void SetCarrierReader(CarrierReader reader);  // nullptr restores the port's own

// How long a write that waits for room in the transmit queue bears a line
// that takes no byte at all before the caller counts as gone (carrier lost,
// queued output dropped); a line that takes bytes, however slowly, is waited
// for. The door library sets the board's inactivity time; 0 restores the
// default of 300 s.
void SetStalledLineLimitMs(uint64_t ms);

// Whether a tcp-listen endpoint says on standard error where it waits for
// its caller: not while the sysop's screen is on the terminal that standard
// error may share, though always for port 0, which picks a port nobody
// could know otherwise. The door library sets it; true until then.
void SetListenNotice(bool on);

// Asked between the waits of a write that waits for room in the transmit
// queue: true when the call is to end now (a stop asked for, the sysop's
// terminal gone), whatever the caller's line does. The line then counts as
// lost and its unsent output is dropped. nullptr (the start) for none.
void SetOutputCutOff(bool (*cut_off)());

// Whether the board marks the caller as taking ANSI. Only such a caller may
// get ESC bytes the door itself did not send: a ",auto" line's question at
// its opening, a ",utf8" line's VT clear and home after a clear. Any other
// speaks CP437 (or what ",utf8" forces) unasked, and a form feed is his
// clear. True until set.
void SetCallerTakesAnsi(bool ansi);

// Blocks until the keyboard descriptor is readable or the timeout passes;
// without a descriptor waits on the clock in use (a fake clock advances).
void WaitForKeyboard(int keyboard_fd, uint32_t timeout_ms);

}  // namespace vek::platform
