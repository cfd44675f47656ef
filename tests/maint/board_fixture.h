// Small boards for the maintenance run's tests, written into a temporary
// directory with the project's own record code: CONFIG.RA, USERS.BBS,
// VEK.CTL, MESSAGES.RA and letter templates, in the 1.x layouts or the 2.x ones.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board_records.h"
#include "msgbase/hudson_records.h"
#include "tests/support/temp_dir.h"

namespace vek::testing_support {

struct TestUser {
  std::string name;
  uint16_t security = 10;
  uint16_t uploads_k = 0;
  uint16_t downloads_k = 0;
  std::string location = "Delft";
};

inline UserRecord MakeUser(const TestUser& t, BoardLayout layout = BoardLayout::Ra1x) {
  UserRecord u(layout);
  u.SetName(t.name);
  u.SetLocation(t.location);
  u.SetLastTime("21:15");
  u.SetLastDate("12-20-26");
  u.SetSecurity(t.security);
  u.SetUploadsK(t.uploads_k);
  u.SetDownloadsK(t.downloads_k);
  u.SetTimesCalled(42);
  u.SetUploads(3);
  u.SetDownloads(9);
  u.bytes[u.Size() - 1] = 0xA5;  // a byte nobody uses: it must survive the run
  return u;
}

template <class Record>
std::string BytesOf(const Record& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

inline std::string UsersBytes(const std::vector<TestUser>& users, BoardLayout layout = BoardLayout::Ra1x) {
  std::string s;
  for (const TestUser& t : users) s += BytesOf(MakeUser(t, layout));
  return s;
}

inline std::vector<UserRecord> ReadUsers(const std::filesystem::path& path,
                                         BoardLayout layout = BoardLayout::Ra1x) {
  std::string bytes = ReadFile(path);
  const std::size_t size = UserRecordSize(layout);
  std::vector<UserRecord> users(bytes.size() / size, UserRecord(layout));
  for (std::size_t i = 0; i < users.size(); ++i)
    std::copy_n(bytes.begin() + static_cast<long>(i * size), size, users[i].bytes.begin());
  return users;
}

inline const char kStandardControl[] = "; test board\r\n100\r\n3\r\n10 20 3\r\n";

// A board whose system directory and message base directory are both `dir`
// (USERS.BBS and the Hudson files beside CONFIG.RA) unless `msgbase` names
// a subdirectory.
struct Board {
  std::filesystem::path dir;
  std::string msgbase_sub;  // "" for the board directory itself
  BoardLayout layout = BoardLayout::Ra1x;

  std::filesystem::path MsgBaseDir() const { return msgbase_sub.empty() ? dir : dir / msgbase_sub; }

  void WriteConfig(const std::string& sysop = "Sam Sysop") const {
    SystemConfig c(layout);
    if (layout == BoardLayout::Ra2x) c.SetVersionID(0x0250);
    c.SetSysopName(sysop);
    std::string base = MsgBaseDir().string();
    c.SetMessageBaseDir(base);  // no trailing separator: the run adds one
    WriteFile(dir / "CONFIG.RA", BytesOf(c));
  }
  void WriteUsers(const std::vector<TestUser>& users) const {
    std::filesystem::create_directories(MsgBaseDir());
    WriteFile(MsgBaseDir() / "USERS.BBS", UsersBytes(users, layout));
  }
  void WriteControl(const std::string& text = kStandardControl) const { WriteFile(dir / "VEK.CTL", text); }
  void WriteBoards(const std::vector<std::string>& names) const {
    std::string s;
    uint16_t number = 0;
    for (const std::string& n : names) {
      if (layout == BoardLayout::Ra2x) {
        MessageAreaRecord r;
        r.SetAreaNum(++number);
        r.SetName(n);
        s += BytesOf(r);
        continue;
      }
      BoardRecord r;
      r.SetName(n);
      s += BytesOf(r);
    }
    WriteFile(dir / "MESSAGES.RA", s);
  }
  void WriteTemplates(const std::string& up, const std::string& down, const std::string& base = "VEK_PRG",
                      const char* up_ext = ".UP", const char* down_ext = ".DOW") const {
    WriteFile(dir / (base + up_ext), up);
    WriteFile(dir / (base + down_ext), down);
  }
  // The usual board: config, control file, five boards, the users.
  void WriteAll(const std::vector<TestUser>& users) const {
    WriteConfig();
    WriteControl();
    WriteBoards({"General", "Letters", "Files", "News", "Ratio"});
    WriteUsers(users);
  }
};

}  // namespace vek::testing_support
