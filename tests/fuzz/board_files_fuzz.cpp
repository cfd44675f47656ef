// The board's records from any bytes: CONFIG.RA (its VersionID picks the
// 1.x or the 2.x layout), EXITINFO.BBS and USERON.BBS, packed as
// fuzz_input.h says. Each loader either takes the record or gives back its
// error (the door's ends the program with it); an EXITINFO.BBS taken and
// written back reads back as written.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_files.h"
#include "board/board_records.h"
#include "kestrom/door_board.h"
#include "kestrom/door_state.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/program_exit.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vek;

template <class Body>
bool Runs(Body body) {
  try {
    body();
    return true;
  } catch (const platform::ProgramExit&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  platform::SetStderrSink([](std::string_view) {});  // the door's words for the sysop
  testing_support::EmptyTempDir();
  const std::filesystem::path sys = testing_support::TempDir() / "sys", node = testing_support::TempDir() / "node";
  std::filesystem::create_directories(sys);
  std::filesystem::create_directories(node);

  testing_support::Input in(data, size);
  const uint64_t users_size = in.Word() * 7u;
  const std::vector<std::string> files = testing_support::Unpack(in, 3);
  testing_support::WriteFile(sys / "CONFIG.RA", files[0]);
  if (!files[1].empty()) testing_support::WriteFile(node / "EXITINFO.BBS", files[1]);
  testing_support::WriteFile(sys / "USERON.BBS", files[2]);
  setenv("RA", sys.c_str(), 1);
  // The board's files are looked for in the current directory first; the
  // fuzzer's own paths may be relative, so the directory is given back.
  static const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(node);
  struct Home {
    ~Home() { std::filesystem::current_path(home); }
  } back_home;

  Door() = DoorState{};
  SystemConfig config;
  Text dir;
  if (!Runs([&] { LoadDoorSystemConfig(config, dir); })) return 0;
  VEK_FUZZ_CHECK(config.Size() == kConfig1x.Size || config.Size() == kConfig2x.Size);
  if (const std::optional<BoardFileError> error = CheckUsersFileSize("USERS.BBS", users_size, config))
    VEK_FUZZ_CHECK(!BoardErrorLines(*error).empty());
  ExitInfo exit_info;
  if (!Runs([&] { LoadExitInfo(exit_info, config, dir.view()); })) return 0;
  VEK_FUZZ_CHECK(exit_info.Layout() == config.Layout());
  FindLineNumber(config, dir.view(), exit_info);  // 0 when the caller is on no line
  if (!Runs([&] { SaveExitInfo(exit_info); })) return 0;
  ExitInfo again;
  VEK_FUZZ_CHECK(Runs([&] { LoadExitInfo(again, config, dir.view()); }));
  VEK_FUZZ_CHECK(again.Size() == exit_info.Size());
  for (std::size_t i = 0; i < again.Size(); ++i) VEK_FUZZ_CHECK(again.bytes[i] == exit_info.bytes[i]);
  return 0;
}
