// The caller's line, decided once from the drop files and the environment.
#include "door/caller_line.h"

#include <utility>

#include "board/dorinfo_file.h"
#include "platform/environment.h"
#include "platform/line/fossil.h"
#include "platform/line/line_endpoint.h"

namespace vek {

std::string EnvironmentName(int port) { return "VEK_COM" + std::to_string(port); }

// Works from its inputs alone and changes nothing outside, so RunDoor can call it for a first look
// and decide again once the speed is known.
CallerLine DecideCallerLine(const LineInputs& in) {
  CallerLine line;
  if (!in.dorinfo_port) return line;
  line.port = PortNumberOf(in.dorinfo_port->view());
  if (line.port < 0) {
    line.source = LineSource::BadPort;
    return line;
  }
  if (line.port == 0) {
    line.source = LineSource::DorInfoLocal;
    line.local = true;
    return line;
  }
  // The first source that applies wins: the environment, then a DOOR32.SYS line, then a DOOR32.SYS
  // error, and the serial port only when all three are absent.
  if (!in.environment.empty()) {
    line.source = LineSource::Environment;
    line.endpoint = in.environment;
  } else if (in.door32.line) {
    line.door32 = *in.door32.line;
    // Type 0 returns before an endpoint is set, so on_stdio stays false for such a call.
    if (line.door32.CommType == 0) {
      line.source = LineSource::Door32Local;
      line.local = true;
      return line;
    }
    line.source = LineSource::Door32;
    line.door32_socket = in.door32_socket;
    line.endpoint = Door32Endpoint(line.door32, in.door32_socket);
  } else if (!in.door32.error.empty()) {
    line.source = LineSource::Door32NoLine;
    line.error = in.door32.error;
    return line;
  } else {
    line.source = LineSource::SerialPort;
    line.endpoint = platform::SerialPortDevice(line.Com());
  }
  // Set whatever the speed is: a line on stdio with speed 0 is both on_stdio and local, and
  // RunDoor relies on telling that case apart.
  line.on_stdio = platform::ParseEndpoint(line.endpoint).kind == platform::EndpointKind::Stdio;
  // An unknown speed is not a speed of 0; nullopt leaves the call remote.
  line.speed_zero = in.speed && *in.speed == 0;
  line.local = line.speed_zero;
  return line;
}

// Reads only as far as the decision needs. A missing file, a bad port and COM0 all stop at the
// port test, and a set VEK_COMn stops before DOOR32.SYS is read.
LineInputs ReadLineInputs(std::optional<Text> dorinfo_port, std::optional<uint16_t> speed) {
  LineInputs in;
  in.speed = speed;
  in.dorinfo_port = std::move(dorinfo_port);
  const int port = in.dorinfo_port ? PortNumberOf(in.dorinfo_port->view()) : -1;
  if (port < 1) return in;
  in.environment = platform::GetEnv(EnvironmentName(port).c_str());
  if (!in.environment.empty()) return in;
  in.door32 = ReadDoor32Line();
  // Only a handle above 0 is tested; for 0 or a negative one door32_socket stays false.
  if (in.door32.line && in.door32.line->Handle > 0)
    in.door32_socket = platform::DescriptorIsSocket(static_cast<int>(in.door32.line->Handle));
  return in;
}

LineInputs ReadLineInputs(std::optional<uint16_t> speed) { return ReadLineInputs(ReadDorInfoPort(), speed); }

CallerLine TakeCallerLine(const LineInputs& in) {
  const CallerLine line = DecideCallerLine(in);
  // The driver opens what is decided here, and nothing of its own.
  if (line.Named()) platform::SetPortEndpoint(line.Com(), line.endpoint, line.source == LineSource::Environment);
  return line;
}

CallerLine TakeCallerLine(std::optional<uint16_t> speed) { return TakeCallerLine(ReadLineInputs(speed)); }

}  // namespace vek
