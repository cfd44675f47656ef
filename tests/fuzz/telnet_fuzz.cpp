// The telnet receive path of the real FOSSIL driver: the input arrives from
// the caller's side of a socket pair, in pieces whose sizes the input
// chooses, and is read the way the door reads it. Nothing the caller sends
// may crash the driver or make more text than was sent, and while the line
// is up the door's own text still goes out.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/line/fossil.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace fs = vek::platform::fossil_status;

// What the driver answers (negotiation, echoes) is read and thrown away so
// that the pair never fills.
void DrainPeer(int fd) {
  char buf[4096];
  while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
  testing_support::Input in(data, size);
  const bool telnet = (in.Byte() & 1) == 0;
  const std::string endpoint = "fd:" + std::to_string(pair[0]) + (telnet ? ",telnet" : "");
  setenv("VEK_COM1", endpoint.c_str(), 1);
  platform::FossilDriver& driver = platform::GetFossilDriver();
  VEK_FUZZ_CHECK(driver.Initialise(0).ax == platform::kFossilSignature);

  std::size_t sent = 0, received = 0;
  while (!in.Empty()) {
    const std::string piece = in.Take(1 + in.Byte());
    if (send(pair[1], piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) sent += piece.size();
    // Until the driver has taken everything the peer wrote.
    for (int round = 0; round < 1000; ++round) {
      driver.Wait(-1, 0);
      while (driver.Status() & fs::kInputReady) {
        driver.Receive();
        ++received;
      }
      DrainPeer(pair[1]);
      int unread = 0;
      if (ioctl(pair[0], FIONREAD, &unread) != 0 || unread == 0) break;
    }
    // Only a stream that cannot be read any more (libtelnet's fatal errors,
    // such as compressed data that does not inflate) ends the call.
    if (!(driver.Status() & fs::kCarrier)) break;
  }
  VEK_FUZZ_CHECK(received <= sent);
  if (!(driver.Status() & fs::kCarrier)) {
    driver.Deinitialise();
    close(pair[0]);
    close(pair[1]);
    return 0;
  }
  // Text sent to the caller after all that still goes out.
  driver.Transmit('o');
  driver.Transmit('k');
  for (int i = 0; i < 100 && !(driver.Status() & fs::kOutputEmpty); ++i) {
    driver.Wait(-1, 0);
    DrainPeer(pair[1]);
  }
  VEK_FUZZ_CHECK(driver.Status() & fs::kOutputEmpty);
  driver.Deinitialise();
  close(pair[0]);
  close(pair[1]);
  return 0;
}
