// A small poster for the fault tests: opens the Hudson base in a directory,
// posts one letter and closes it, as the maintenance run does, so that the
// write fault injector can stop it at any write. With --hold it instead
// takes the base's lock and keeps it until its standard input closes.
//
//   hudson_post DIR BOARD TO TEXT [N] exit 0, or 1 with the error code; with
//                                     N, N letters to "TO 1" .. "TO N" in one
//                                     opening, as a run posts its letters
//   hudson_post --hold DIR READY      READY is created once the lock is held
//
// With VEK_POST_PAUSE=FILE and N letters it stops after the first half with
// the base still open, creates FILE.paused and goes on once FILE exists, so
// that another program can post in between.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "msgbase/hudson_base.h"
#include "platform/dos/dos_file.h"
#include "tests/support/wait_until.h"

namespace {

using vek::testing_support::Rest;
using vek::testing_support::WaitUntil;

int Hold(const std::string& dir, const std::string& ready) {
  auto info = vek::platform::DosFile::Open(dir + "/msginfo.bbs", vek::platform::open_mode::kReadWrite |
                                                                      vek::platform::open_mode::kDenyNone);
  if (!info || !info->LockRange(407, 1, 0)) {
    std::fprintf(stderr, "hudson_post: cannot lock %s/msginfo.bbs\n", dir.c_str());
    return 1;
  }
  std::ofstream(ready) << "locked\n";
  char buffer[256];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--hold") return Hold(argv[2], argv[3]);
  if (argc != 5 && argc != 6) {
    std::fputs("usage: hudson_post DIR BOARD TO TEXT [N] | --hold DIR READY\n", stderr);
    return 2;
  }
  vek::SetHudsonBasePath(argv[1]);
  if (int16_t e = vek::OpenHudsonBase().code) {
    std::printf("open %d\n", e);
    return 1;
  }
  const int letters = argc == 6 ? std::atoi(argv[5]) : 0;
  const std::string body = argv[4];
  const char* pause = std::getenv("VEK_POST_PAUSE");
  for (int i = letters == 0 ? 0 : 1; i <= letters; ++i) {
    if (pause && i == letters / 2 + 1) {
      std::ofstream(std::string(pause) + ".paused") << "paused\n";
      if (!WaitUntil([&] { return std::filesystem::exists(pause); }, Rest)) {
        std::fprintf(stderr, "hudson_post: never told to go on (%s)\n", pause);
        return 1;
      }
    }
    vek::MsgHeader h;
    h.SetMsgNum(static_cast<int16_t>(vek::HudsonBase().Info.HighMsg() + 1));
    h.SetWhoFrom("Sam Sysop");
    h.SetWhoTo(letters == 0 ? std::string(argv[3]) : std::string(argv[3]) + " " + std::to_string(i));
    h.SetSubject("Your ratio");
    h.SetBoard(static_cast<uint8_t>(std::atoi(argv[2])));
    h.SetMsgAttr(vek::MsgHeader::kAttrLocal | vek::MsgHeader::kAttrPrivate);
    vek::MsgText text;
    for (std::size_t at = 0; at < body.size(); at += 80) vek::MsgTextAppend(text, body.substr(at, 80));
    if (int16_t e = vek::PostHudsonMessage(h, text).code) {
      std::printf("post %d\n", e);
      return 1;
    }
  }
  if (int16_t e = vek::CloseHudsonBase().code) {
    std::printf("close %d\n", e);
    return 1;
  }
  return 0;
}
