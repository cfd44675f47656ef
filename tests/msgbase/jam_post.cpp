// A small JAM poster for the fault tests: opens a base, posts one letter and
// closes it, as the maintenance run does, so that the write fault injector
// can stop it at any write. With --hold it instead takes the base's lock and
// keeps it until its standard input closes, as another message program would.
//
//   jam_post BASE TO TEXT          exit 0, or 1 printing "open|post|close N"
//   jam_post --hold BASE READY     READY is created once the lock is held
#include <cstdio>
#include <fstream>
#include <string>

#include "msgbase/jam_base.h"
#include "platform/dos/dos_file.h"

namespace {

int Hold(const std::string& base, const std::string& ready) {
  namespace om = vek::platform::open_mode;
  auto jhr = vek::platform::DosFile::Open(base + ".jhr", om::kReadWrite | om::kDenyNone);
  if (!jhr || !jhr->LockRange(0, 1, 0)) {
    std::fprintf(stderr, "jam_post: cannot lock %s.jhr\n", base.c_str());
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
  if (argc != 4) {
    std::fputs("usage: jam_post BASE TO TEXT | --hold BASE READY\n", stderr);
    return 2;
  }
  if (int16_t e = vek::OpenJamBase(argv[1]).code) {
    std::printf("open %d\n", e);
    return 1;
  }
  vek::JamLetter letter;
  letter.From = "Sam Sysop";
  letter.To = argv[2];
  letter.Subject = "Your ratio";
  letter.Private = true;
  letter.DateWritten = 1700000000;
  vek::MsgText text;
  const std::string body = argv[3];
  for (std::size_t at = 0; at < body.size(); at += 80) vek::MsgTextAppend(text, body.substr(at, 80));
  if (int16_t e = vek::PostJamMessage(letter, text).code) {
    std::printf("post %d\n", e);
    return 1;
  }
  if (int16_t e = vek::CloseJamBase().code) {
    std::printf("close %d\n", e);
    return 1;
  }
  return 0;
}
