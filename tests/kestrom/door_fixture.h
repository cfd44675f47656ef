// A door call on fakes: a board in a temporary directory (written with the
// project's own record code), a fake clock, keyboard and FOSSIL driver, and
// the door's globals reset for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_files.h"
#include "board/board_records.h"
#include "kestrom/door_board.h"
#include "kestrom/door_library.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/status_line.h"
#include "localterm/local_terminal.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/dos/dos_file.h"
#include "platform/line/fossil.h"
#include "platform/pc/keyboard.h"
#include "platform/program_exit.h"
#include "platform/pc/text_screen.h"
#include "tests/board/ra1x_offsets.h"
#include "tests/support/exit_code.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fake_fossil.h"
#include "tests/support/fake_keyboard.h"

namespace vek::testing_support {

inline void WriteFileBytes(const std::filesystem::path& path, const void* data, std::size_t n) {
  auto file = platform::DosFile::Create(path.string());
  ASSERT_TRUE(file.has_value()) << path;
  ASSERT_TRUE(file->Write(data, n));
  file->Close();
}

inline void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFileBytes(path, text.data(), text.size());
}

// A row of the local screen as text (CP437 bytes).
inline std::string ScreenRow(int row) {
  std::string text;
  for (int column = 1; column <= platform::TextScreen::kColumns; ++column)
    text += static_cast<char>(platform::VideoMemory().Char(column, row));
  return text;
}

inline std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) text += ScreenRow(row) + "\n";
  return text;
}

// The byte ranges where two EXITINFO.BBS records differ, as field names
// where a field lies there ("Security", "TimeLimit"...), else offsets.
inline std::vector<std::string> ChangedFields(const ExitInfo& before, const ExitInfo& after) {
  struct Field {
    const char* name;
    std::size_t offset, size;
  };
  const Field fields[] = {
      {"TimeLimit", exit_field::TimeLimit, 2},
      {"CreationTime", exit_field::CreationTime, 6},
      {"SysopNext", exit_field::SysopNext, 1},
      {"WantChat", exit_field::WantChat, 1},
      {"Security", exit_field::User + user_field::Security, 2},
      {"Elapsed", exit_field::User + user_field::Elapsed, 2},
  };
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < ExitInfo::kSize; ++i) {
    if (before.bytes[i] == after.bytes[i]) continue;
    std::string name = "offset " + std::to_string(i);
    for (const Field& f : fields)
      if (i >= f.offset && i < f.offset + f.size) name = f.name;
    if (changed.empty() || changed.back() != name) changed.push_back(name);
  }
  return changed;
}

// The fake line with an output buffer that empties only at a given moment
// (never, by default), as a slow or stalled caller's does.
class SlowLine final : public platform::FossilDriver {
 public:
  explicit SlowLine(platform::FakeFossil& line) : line_(line) {}
  uint64_t drained_at_ms = UINT64_MAX;
  bool purge_empties = true;
  int polls_while_full = 0;

  void SetParameters(uint8_t p) override { line_.SetParameters(p); }
  void Transmit(uint8_t ch) override { line_.Transmit(ch); }
  uint8_t Receive() override { return line_.Receive(); }
  uint16_t Status() override {
    uint16_t status = line_.Status();
    if (platform::GetClock().MonotonicMs() < drained_at_ms) {
      status &= static_cast<uint16_t>(~platform::fossil_status::kOutputEmpty);
      ++polls_while_full;
    }
    return status;
  }
  platform::FossilInitResult Initialise(uint8_t port) override { return line_.Initialise(port); }
  void Deinitialise() override { line_.Deinitialise(); }
  void SetDtr(bool on) override { line_.SetDtr(on); }
  void PurgeOutput() override {
    line_.PurgeOutput();
    if (purge_empties) drained_at_ms = 0;  // nothing left to send
  }
  void SetFlowControl(uint8_t mask) override { line_.SetFlowControl(mask); }
  void Wait(int fd, uint32_t ms) override { line_.Wait(fd, ms); }

 private:
  platform::FakeFossil& line_;
};

class DoorFixture : public ::testing::Test {
 protected:
  DoorFixture() : use_clock_(clock) {
    dir = MakeTempDir("vek-door");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    setenv("RA", dir.string().c_str(), 1);
    platform::SetKeyboard(&keys);
    platform::SetFossilDriver(&line);

    auto user = exit_info.User();
    user.SetName("JOE CALLER");
    user.SetLocation("Springfield");
    user.SetSecurity(10);
    user.SetUploadsK(10);
    user.SetDownloadsK(120);
    user.SetAttribute(0x08 | 0x02);  // ANSI, clear screen allowed
    user.SetElapsed(5);
    user.SetVoicePhone("555-1234");
    user.SetDataPhone("555-9876");
    user.SetLastTime("09:15");
    user.SetLastDate("02-29-91");
    user.SetTimesCalled(42);
    exit_info.SetBaudRate(38400);
    exit_info.SetTimeLimit(60);
    exit_info.SetTotalCalls(1234);
    exit_info.SetLastCaller("ANN OTHER");
    exit_info.SetFirstCallDate("01-15-90");
    exit_info.SetBirthDate("13-01-70");
    // A few bytes no field names, which must come back as they were.
    exit_info.bytes[1400] = 0xA5;
    exit_info.bytes[300] = 0x5A;

    config.SetSystemName("Test Board");
    config.SetInactivitySeconds(300);
    config.SetStatusForeground(15);
    config.SetStatusBackground(1);
    config.SetWindowForeground(14);
    config.SetWindowBackground(4);
    config.SetPagingStart("00:00");
    config.SetPagingEnd("23:59");
  }

  ~DoorFixture() override {
    platform::SetFossilDriver(nullptr);
    platform::SetKeyboard(nullptr);
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    unsetenv("RA");
  }

  // Writes CONFIG.RA, EXITINFO.BBS, DORINFO1.DEF and VEK.CTL as set up.
  void WriteBoard() {
    WriteFileBytes(dir / "CONFIG.RA", config.bytes.data(), config.bytes.size());
    WriteFileBytes(dir / "EXITINFO.BBS", exit_info.bytes.data(), exit_info.bytes.size());
    std::vector<std::string> dorinfo = {"Test Board", "Sam", "Sysop", port_line, "38400 BAUD,N,8,1",
                                        "0", "JOE", "CALLER", "Springfield", "1", "10", "60"};
    if (dorinfo_lines >= 0) dorinfo.resize(static_cast<std::size_t>(dorinfo_lines));
    if (write_dorinfo) WriteTextFile(dir / "DORINFO1.DEF", dorinfo);
    WriteTextFile(dir / "VEK.CTL", ctl_lines);
  }

  // The library started on the board as the door's first six steps leave
  // it: files read, the line open (or a local call), the main page drawn.
  void StartLibraryOnBoard(bool remote) {
    WriteBoard();
    platform::CrtReset();
    StartLocalTerminal();
    StartTimeKeeping();
    StartDoorLibrary();
    LoadDoorSystemConfig(DoorConfig(), DoorSystemDir());
    LoadExitInfo(DoorExitInfo());
    Door().LocalMode = !remote;
    if (remote) FossilOpen(DoorExitInfo().BaudRate());
    ShowStatusPage(0);
    line.calls.clear();
  }

  ExitInfo ReadBackExitInfo() {
    ExitInfo back;
    auto file = platform::DosFile::Open((dir / "EXITINFO.BBS").string(), platform::open_mode::kRead);
    EXPECT_TRUE(file.has_value());
    if (file) {
      EXPECT_TRUE(file->ReadExact(back.bytes.data(), back.bytes.size()));
    }
    return back;
  }

  platform::FakeClock clock{platform::CalendarDate{1991, 3, 4, 1}, platform::TimeOfDay{10, 0, 0, 0}};
  platform::FakeKeyboard keys;
  platform::FakeFossil line;
  ExitInfo exit_info;
  SystemConfig config;
  std::vector<std::string> ctl_lines = {"100", "3", "10 20 3"};
  std::string port_line = "COM1";
  int dorinfo_lines = -1;
  bool write_dorinfo = true;
  std::filesystem::path dir;

 private:
  platform::ScopedClock use_clock_;
  std::filesystem::path old_cwd_;
};

}  // namespace vek::testing_support
