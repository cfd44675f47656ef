// A caller who stops reading: runs the door on one end of a socket pair
// (fd:N, a small send buffer on the door's side), reads until the door's
// prompt, creates the marker file for the test script, and from then on
// keeps the connection open without reading a byte. Ends with the door's
// exit status.
//
//   door_stuck_caller DOOR MARKER
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/line_loopback.h"
#include "tests/support/wait_until.h"

namespace p = vek::platform;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: door_stuck_caller DOOR MARKER\n");
    return 2;
  }
  const std::string door = argv[1], marker = argv[2];
  p::SocketPair pair = p::MakeUnixPair();
  if (pair.a < 0) {
    std::perror("socketpair");
    return 2;
  }
  // Little fits in the kernel, so the door's own queue fills soon.
  p::ShrinkSocketBuffers(pair.a, 16384);
  setenv("VEK_COM1", ("fd:" + std::to_string(pair.a)).c_str(), 1);

  std::thread caller([&] {
    std::string got;
    bool closed = false;
    const bool seen = vek::testing_support::WaitUntil(
        [&] { return closed || got.find("Press [Enter] to continue:") != std::string::npos; },
        [&] { closed = p::ReadWithin(pair.b, got, 100) == p::ReadOutcome::Closed; });
    if (!seen || got.find("Press [Enter] to continue:") == std::string::npos)
      std::fprintf(stderr, "door_stuck_caller: the door's prompt never came%s\n", closed ? " (it hung up)" : "");
    std::ofstream(marker) << "at the prompt\n";
    // And never read again.
  });
  const int status = std::system(("exec '" + door + "'").c_str());
  caller.join();
  p::CloseSocket(pair.b);
  p::CloseSocket(pair.a);
  // The wait status of the shell std::system ran: its exit code in the
  // second byte when it ended by itself.
  return (status & 0x7f) == 0 ? (status >> 8) & 0xff : 128;
}
