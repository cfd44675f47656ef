// The caller's line, decided once from the board's drop files and the
// environment: DORINFO1.DEF's port, then VEK_COMn, then DOOR32.SYS, then
// /dev/ttyS<n-1>. The call opens what it decides, the call's start asks it
// who owns the terminal, and --check says it in words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/door32_file.h"
#include "common/lenstr.h"

namespace vek {

// Which file or setting named the line.
enum class LineSource {
  NoDorInfo,     // no DORINFO1.DEF: the call cannot start
  BadPort,       // DORINFO1.DEF's port line names none of COM0 to COM4
  DorInfoLocal,  // COM0: a local call
  Environment,   // VEK_COMn
  Door32Local,   // DOOR32.SYS's type 0: a local call
  Door32NoLine,  // a DOOR32.SYS that is there but names no line: the call cannot start
  Door32,        // DOOR32.SYS's line
  SerialPort,    // /dev/ttyS<n-1>, nothing else naming the line
};

// What the line is decided from.
struct LineInputs {
  std::optional<Text> dorinfo_port;  // line 4 of DORINFO1.DEF; nullopt without the file
  std::string environment;           // VEK_COMn of that port; empty when not set
  Door32Reading door32;              // read only when VEK_COMn is not set
  bool door32_socket = false;        // whether DOOR32.SYS's handle is a socket
  std::optional<uint16_t> speed;     // EXITINFO.BBS's; nullopt when not known
};

struct CallerLine {
  LineSource source = LineSource::NoDorInfo;
  int port = -1;          // DORINFO1.DEF's: 0 COM0, 1 to 4 COMn, -1 none
  std::string endpoint;   // what the line is opened on; empty when no line is named
  Door32Line door32;      // the line DOOR32.SYS names, with Door32 or Door32Local
  bool door32_socket = false;  // its handle is a socket
  std::string error;      // DOOR32.SYS's words when it names no line
  // No line opened: COM0, DOOR32.SYS's type 0, or a speed of 0 (a line
  // named but a local call on the console).
  bool local = false;
  bool on_stdio = false;  // the line named is the door's standard input and output
  bool speed_zero = false;

  // The line is named by VEK_COMn, DOOR32.SYS or the serial port.
  bool Named() const {
    return source == LineSource::Environment || source == LineSource::Door32 || source == LineSource::SerialPort;
  }
  uint8_t Com() const { return static_cast<uint8_t>(port - 1); }  // 0 for COM1
};

CallerLine DecideCallerLine(const LineInputs& in);

// VEK_COMn of DORINFO1.DEF's port n (1 to 4).
std::string EnvironmentName(int port);

// The inputs as the environment and the current directory give them, for
// that port line (DORINFO1.DEF's, read here when not given) and speed.
LineInputs ReadLineInputs(std::optional<Text> dorinfo_port, std::optional<uint16_t> speed);
LineInputs ReadLineInputs(std::optional<uint16_t> speed);

// Reads and decides, and makes the line decided on the port's endpoint
// when one is named (VEK_COMn, DOOR32.SYS or the serial port); otherwise
// the port's endpoint is left as it was.
CallerLine TakeCallerLine(const LineInputs& in);
CallerLine TakeCallerLine(std::optional<uint16_t> speed);

}  // namespace vek
