// A serial port as the caller's line: raw 8N1 at the speed byte, the flow
// control asked for, DTR and the carrier (DCD) on the modem lines.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line/fossil.h"
#include "platform/line/line_endpoint.h"

namespace vek::platform {
namespace {

bool PortCarrier(int fd, bool& carrier) {
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
  carrier = (bits & TIOCM_CD) != 0;
  return true;
}

CarrierReader g_carrier_reader = PortCarrier;

speed_t SpeedFromParameter(uint8_t parameter_byte) {
  switch (parameter_byte >> 5) {
    case 2: return B300;
    case 3: return B600;
    case 4: return B1200;
    case 5: return B2400;
    case 6: return B4800;
    case 7: return B9600;
    case 0: return B19200;
    default: return B38400;
  }
}

class SerialPort final : public LineEndpoint {
 public:
  explicit SerialPort(int fd) {
    in_fd_ = out_fd_ = fd;
    watches_carrier_ = true;
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
      cfmakeraw(&tio);
      tio.c_cflag |= CLOCAL | CREAD;  // the carrier is read from the modem lines
      tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // returning to the board keeps the line up
      tio.c_cc[VMIN] = 1;
      tio.c_cc[VTIME] = 0;
      tcsetattr(fd, TCSANOW, &tio);
    }
  }
  ~SerialPort() override { close(in_fd_); }

  void SetSpeed(uint8_t parameter_byte) override {
    termios tio{};
    if (tcgetattr(in_fd_, &tio) != 0) return;
    cfsetispeed(&tio, SpeedFromParameter(parameter_byte));
    cfsetospeed(&tio, SpeedFromParameter(parameter_byte));
    tcsetattr(in_fd_, TCSANOW, &tio);
  }

  void SetFlowControl(uint8_t mask) override {
    termios tio{};
    if (tcgetattr(in_fd_, &tio) != 0) return;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (mask & 0x01) tio.c_iflag |= IXON;     // XON/XOFF on transmit
    if (mask & 0x08) tio.c_iflag |= IXOFF;    // XON/XOFF on receive
    if (mask & 0x02) tio.c_cflag |= CRTSCTS;  // CTS/RTS
    tcsetattr(in_fd_, TCSANOW, &tio);
  }

  void PurgeOutput() override { tcflush(in_fd_, TCOFLUSH); }

  bool HasDtrWire() const override { return true; }

  bool SetDtr(bool on) override {
    int bits = TIOCM_DTR;
    ioctl(in_fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
    return false;  // the modem hangs up and drops the carrier, which is seen there
  }

  // A port without modem lines (a pty, a plain adapter) counts as carrier present.
  bool CarrierNow() override {
    bool carrier = true;
    if (g_carrier_reader(in_fd_, carrier)) last_ = carrier;
    return last_;
  }

 private:
  bool last_ = true;
};

}  // namespace

void SetCarrierReader(CarrierReader reader) { g_carrier_reader = reader ? reader : PortCarrier; }

std::unique_ptr<LineEndpoint> OpenSerialEndpoint(const std::string& device_path) {
  const int fd = open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  return std::make_unique<SerialPort>(fd);
}

}  // namespace vek::platform
