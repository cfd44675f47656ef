// The caller's line decided from the drop files and the environment: each
// source in its order, the local calls, a DOOR32.SYS that names no line.
#include "door/caller_line.h"

#include <gtest/gtest.h>

#include "platform/line/fossil.h"

namespace vek {
namespace {

// Must come out of the decision word for word, so the test compares against this same constant.
constexpr char kNoLine[] = "DOOR32.SYS, line 1 (the line's type: 0 local, 1 serial, 2 telnet) is empty";

// A reading has three states: a line and no error, an error and no line, or, as `{}` in the
// tables, neither, which stands for no DOOR32.SYS.
Door32Reading Names(int type, long handle) { return {Door32Line{type, handle}, ""}; }
Door32Reading NamesNoLine() { return {std::nullopt, kNoLine}; }

TEST(CallerLine, EachSourceInItsOrder) {
  struct Case {
    const char* what;
    // No file and an empty port line are different answers: the first gives NoDorInfo, the second
    // BadPort.
    std::optional<const char*> port_line;  // DORINFO1.DEF's line 4; none without the file
    const char* environment;
    Door32Reading door32;
    bool socket;
    // Empty means that the speed is not known, which must not be taken for 0, the speed that makes
    // a call local.
    std::optional<uint16_t> speed;
    LineSource source;
    // The number as in COMn, counted from 1; 0 is COM0, and -1 means that no port could be read.
    int port;
    // Serial devices count from 0, so COM2 becomes `/dev/ttyS1`. Telnet is added only for type 2
    // on a socket: type 1 with handle 7 stays `fd:7` even when the socket flag is set.
    const char* endpoint;
    // The two are independent: at speed 0 on stdio both are true, as the line is still named while
    // the call is local.
    bool local, on_stdio;
    // Expected only where DOOR32.SYS is the source asked; when VEK_COMn names the line, the error
    // of a DOOR32.SYS without one is dropped.
    const char* error;
  } cases[] = {
      {"no DORINFO1.DEF", std::nullopt, "stdio", Names(2, 5), false, 2400, LineSource::NoDorInfo, -1, "", false, false, ""},
      {"a port line in small letters", "com2", "stdio", {}, false, 2400, LineSource::BadPort, -1, "", false, false, ""},
      {"COM5", "COM5", "", {}, false, 2400, LineSource::BadPort, -1, "", false, false, ""},
      {"a blank after the port", "COM2 ", "", {}, false, 2400, LineSource::BadPort, -1, "", false, false, ""},
      {"an empty port line", "", "", {}, false, 2400, LineSource::BadPort, -1, "", false, false, ""},
      {"COM0 over everything", "COM0", "stdio", Names(2, 5), false, 2400, LineSource::DorInfoLocal, 0, "", true, false, ""},
      {"VEK_COMn before DOOR32.SYS", "COM2", "tcp-listen:127.0.0.1:0", Names(2, 5), true, 2400,
       LineSource::Environment, 2, "tcp-listen:127.0.0.1:0", false, false, ""},
      {"VEK_COMn over a local DOOR32.SYS", "COM1", "/dev/ttyUSB0", Names(0, 0), false, 2400, LineSource::Environment, 1,
       "/dev/ttyUSB0", false, false, ""},
      {"VEK_COMn over a DOOR32.SYS that names no line", "COM1", "fd:4", NamesNoLine(), false, 2400,
       LineSource::Environment, 1, "fd:4", false, false, ""},
      {"VEK_COMn on stdio", "COM3", "stdio", {}, false, 2400, LineSource::Environment, 3, "stdio", false, true, ""},
      {"DOOR32.SYS, a raw telnet socket", "COM2", "", Names(2, 5), true, 2400, LineSource::Door32, 2, "fd:5,telnet", false,
       false, ""},
      {"DOOR32.SYS, a terminal from telnetd", "COM2", "", Names(2, 5), false, 2400, LineSource::Door32, 2, "fd:5", false,
       false, ""},
      {"DOOR32.SYS, serial", "COM4", "", Names(1, 7), true, 2400, LineSource::Door32, 4, "fd:7", false, false, ""},
      {"DOOR32.SYS as EleBBS on Linux writes it", "COM1", "", Names(2, -1), false, 2400, LineSource::Door32, 1, "stdio",
       false, true, ""},
      {"DOOR32.SYS, handle 0", "COM1", "", Names(1, 0), false, 2400, LineSource::Door32, 1, "stdio", false, true, ""},
      {"DOOR32.SYS, a local call", "COM2", "", Names(0, 5), false, 2400, LineSource::Door32Local, 2, "", true, false, ""},
      {"DOOR32.SYS that names no line", "COM2", "", NamesNoLine(), false, 2400, LineSource::Door32NoLine, 2, "", false,
       false, kNoLine},
      {"the serial port last", "COM2", "", {}, false, 2400, LineSource::SerialPort, 2, "/dev/ttyS1", false, false, ""},
      {"the serial port of COM4", "COM4", "", {}, false, std::nullopt, LineSource::SerialPort, 4, "/dev/ttyS3", false,
       false, ""},
      // A speed of 0: the line is named, but the call is local on the console.
      {"speed 0 on stdio", "COM1", "", Names(2, -1), false, 0, LineSource::Door32, 1, "stdio", true, true, ""},
      {"speed 0 on VEK_COMn", "COM2", "fd:3", {}, false, 0, LineSource::Environment, 2, "fd:3", true, false, ""},
      {"speed 0 on the serial port", "COM1", "", {}, false, 0, LineSource::SerialPort, 1, "/dev/ttyS0", true, false, ""},
      {"no speed known is no local call", "COM1", "stdio", {}, false, std::nullopt, LineSource::Environment, 1, "stdio",
       false, true, ""},
  };
  for (const Case& c : cases) {
    LineInputs in;
    // Left unset when the row has no port line, since an empty Text would mean a file whose line
    // is empty.
    if (c.port_line) in.dorinfo_port = Text(*c.port_line);
    in.environment = c.environment;
    in.door32 = c.door32;
    in.door32_socket = c.socket;
    in.speed = c.speed;
    const CallerLine line = DecideCallerLine(in);
    EXPECT_EQ(line.source, c.source) << c.what;
    EXPECT_EQ(line.port, c.port) << c.what;
    EXPECT_EQ(line.endpoint, c.endpoint) << c.what;
    EXPECT_EQ(line.local, c.local) << c.what;
    EXPECT_EQ(line.on_stdio, c.on_stdio) << c.what;
    EXPECT_EQ(line.error, c.error) << c.what;
    // Worked out from the row instead of listed in it: the flag needs a known speed of 0 and a
    // line that was named. The first test keeps an empty speed from being dereferenced.
    EXPECT_EQ(line.speed_zero, c.speed && *c.speed == 0 && line.Named()) << c.what;
  }
}

TEST(CallerLine, TheLineDoor32SysNamesIsKeptForItsWords) {
  LineInputs in;
  in.dorinfo_port = Text("COM2");
  in.door32 = Names(2, 9);
  in.door32_socket = true;
  const CallerLine line = DecideCallerLine(in);
  EXPECT_EQ(line.door32.CommType, 2);
  EXPECT_EQ(line.door32.Handle, 9);
  EXPECT_TRUE(line.door32_socket);
  // Com() counts ports from 0 as the driver does, so COM2 is 1, while `port` keeps the 2.
  EXPECT_EQ(line.Com(), 1);
  EXPECT_TRUE(line.Named());
}

// The driver opens the line decided here and nothing of its own: a line
// named becomes the port's endpoint, with whether VEK_COMn named it (its
// words when it cannot be opened); a local call or no line leaves the
// port's endpoint as it was.
TEST(CallerLine, TheLineTakenIsTheEndpointTheDriverOpens) {
  // No row's own line is `fd:9`, so finding it afterwards proves that the port was left as it was.
  constexpr char kEarlier[] = "fd:9";
  struct Case {
    const char* what;
    const char* port_line;
    const char* environment;
    Door32Reading door32;
    uint8_t com;           // the port looked at, 0 for COM1
    const char* endpoint;  // the driver's endpoint for it afterwards
    // In the rows that keep kEarlier this is true because the port was set up that way, not
    // because VEK_COMn named a line.
    bool from_environment;
  } cases[] = {
      {"VEK_COMn", "COM2", "tcp-listen:127.0.0.1:0", Names(2, 5), 1, "tcp-listen:127.0.0.1:0", true},
      {"DOOR32.SYS", "COM2", "", Names(2, -1), 1, "stdio", false},
      {"DOOR32.SYS's socket", "COM1", "", Names(2, 7), 0, "fd:7,telnet", false},
      {"the serial port", "COM3", "", {}, 2, "/dev/ttyS2", false},
      {"COM0", "COM0", "stdio", {}, 0, kEarlier, true},
      {"a local DOOR32.SYS", "COM2", "", Names(0, 0), 1, kEarlier, true},
      {"a DOOR32.SYS that names no line", "COM2", "", NamesNoLine(), 1, kEarlier, true},
  };
  for (const Case& c : cases) {
    // The endpoints outlive a single row, so all four ports are cleared before the port looked at
    // gets its earlier endpoint.
    for (uint8_t port = 0; port < 4; ++port) platform::ClearPortEndpoint(port);
    platform::SetPortEndpoint(c.com, kEarlier, true);
    LineInputs in;
    in.dorinfo_port = Text(c.port_line);
    in.environment = c.environment;
    in.door32 = c.door32;
    // Stands in for the check of the descriptor: a handle above 0 counts as a socket, so 7 gets
    // telnet, while -1 and 0 do not.
    in.door32_socket = c.door32.line && c.door32.line->Handle > 0;
    // Any speed but 0 will do; 0 would make every call local and hide what the row is about.
    in.speed = 2400;
    // Unlike DecideCallerLine, this also hands the line to the driver, which is what the
    // expectations below look at.
    const CallerLine line = TakeCallerLine(in);
    EXPECT_EQ(platform::FossilEndpointName(c.com), c.endpoint) << c.what;
    EXPECT_EQ(platform::EndpointNamedInEnvironment(c.com), c.from_environment) << c.what;
    // Checks through the line's own Com() that the endpoint went to the port it names; without a
    // named line there is no endpoint to compare.
    if (line.Named()) {
      EXPECT_EQ(platform::FossilEndpointName(line.Com()), line.endpoint) << c.what;
    }
  }
  // Leaves no endpoint behind for other tests in the same process. The loop uses EXPECT, not
  // ASSERT, so this is reached after a failed row too.
  for (uint8_t port = 0; port < 4; ++port) platform::ClearPortEndpoint(port);
}

}  // namespace
}  // namespace vek
