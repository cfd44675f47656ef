// The board's files: records that keep every byte, and the loaders with
// their messages and exit codes, on boards made in a temporary directory.
#include "board/board_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "kestrom/door_board.h"
#include "kestrom/door_state.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/program_exit.h"
#include "tests/board/board_dir_fixture.h"
#include "tests/board/ra1x_offsets.h"
#include "tests/support/board_error_end.h"
#include "tests/support/exit_code.h"
#include "tests/support/random_record.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

using testing_support::EndOnBoardError;
using testing_support::ExitCodeOf;
using testing_support::RandomRecord;
using testing_support::SystemDirOrEnd;

namespace fs = std::filesystem;

TEST(BoardRecords, AChangedFieldChangesOnlyItsOwnBytes) {
  ExitInfo e = RandomRecord(ExitInfo(), 1);
  const ExitInfo before = e;
  e.User().SetSecurity(0x1234);
  for (size_t i = 0; i < e.bytes.size(); ++i) {
    // Security takes two bytes, low byte first, so 0x1234 may touch this offset and the next and
    // nothing else in the record.
    bool own = i == exit_field::User + user_field::Security || i == exit_field::User + user_field::Security + 1;
    if (!own) {
      EXPECT_EQ(e.bytes[i], before.bytes[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(e.bytes[exit_field::User + user_field::Security], 0x34) << "little-endian";
  EXPECT_EQ(e.User().Security(), 0x1234);

  SystemConfig c = RandomRecord(SystemConfig(), 2);
  const SystemConfig c0 = c;
  c.SetTextFileDir("AB");
  // The text is stored as a length byte and its characters, so "AB" owns offsets 0 to 2 of the
  // field. Whatever lay beyond them in the field's room must stay as it was.
  for (size_t i = 0; i < c.bytes.size(); ++i)
    if (i < config_field::TextFileDir || i > config_field::TextFileDir + 2) {
      EXPECT_EQ(c.bytes[i], c0.bytes[i]) << "byte " << i;
    }
  EXPECT_EQ(c.TextFileDir(), "AB");
}

TEST(BoardRecords, FieldsSitAtTheirOffsets) {
  UserRecord u;
  u.SetName("JOHN");
  u.SetUploadsK(10);
  u.SetDownloadsK(120);
  u.SetElapsed(-3);
  // The length byte comes first, 4 for JOHN, and the name starts at the next byte. Plain numbers
  // are used as offsets here so that a wrong constant in the field tables cannot agree with
  // itself.
  EXPECT_EQ(u.bytes[0], 4);
  EXPECT_EQ(u.bytes[1], 'J');
  EXPECT_EQ(u.bytes[140], 10);
  EXPECT_EQ(u.bytes[142], 120);
  // -3 in 16 bits is FFFDh, stored as FD and then FF.
  EXPECT_EQ(u.bytes[146], 0xFD);
  EXPECT_EQ(u.bytes[147], 0xFF);
  ExitInfo e;
  e.SetTimeLimit(-1);
  e.SetTotalCalls(-2);
  EXPECT_EQ(e.bytes[435], 0xFF);
  EXPECT_EQ(e.TotalCalls(), -2);
  e.bytes[exit_field::Handle] = 200;  // a damaged length byte
  EXPECT_EQ(e.Handle().size(), 35u) << "reads no further than the field's room";
}

// A board in a temporary directory, the test run from inside it.
class BoardTest : public BoardDirTest {
 protected:
  // Writes a record as a whole file, replacing one already there. `cut` drops that many bytes from
  // the end to make a short file and must not exceed the record's size. The stream is a temporary,
  // closed at the end of the statement, so the file is complete when a loader opens it.
  template <class Record>
  void Write(const fs::path& path, const Record& r, size_t cut = 0) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size() - cut));
  }
  // The separator is included because the loaders' messages put the file name straight after it.
  std::string Sys() const { return (root_ / "sys").string() + "/"; }
};

TEST_F(BoardTest, SystemDirAlwaysEndsInABackslash) {
  setenv("RA", "C:\\RA", 1);
  EXPECT_EQ(SystemDirOrEnd(), "C:\\RA\\");
  setenv("RA", "C:\\RA\\", 1);
  EXPECT_EQ(SystemDirOrEnd(), "C:\\RA\\");
}

// A file name goes after the directory's own separator: a Linux board's
// messages must not read "/srv/bbs\\CONFIG.RA" or "/srv/bbs/\\CONFIG.RA".
TEST_F(BoardTest, SystemDirEndsInItsOwnSeparator) {
  // Where a path has separators, the last one decides: "C:/RA" gets a slash and "/srv/bbs\\ra" a
  // backslash. Without one, a drive such as "C:" gets a backslash and a plain name such as "bbs" a
  // slash.
  struct Case {
    const char* ra;
    const char* dir;
  } cases[] = {
      {"/srv/bbs", "/srv/bbs/"},   {"/srv/bbs/", "/srv/bbs/"}, {"C:\\RA", "C:\\RA\\"},
      {"C:\\RA\\", "C:\\RA\\"}, {"C:", "C:\\"},              {"bbs", "bbs/"},
      {"/", "/"},                  {"C:/RA", "C:/RA/"},        {"/srv/bbs\\ra", "/srv/bbs\\ra\\"},
  };
  for (const Case& c : cases) {
    setenv("RA", c.ra, 1);
    EXPECT_EQ(SystemDirOrEnd(), c.dir) << c.ra;
  }
  for (const char* ra : {"", "/"}) {
    const std::string sys = (root_ / "sys").string() + ra;
    setenv("RA", sys.c_str(), 1);
    SystemConfig c;
    Text dir;
    EXPECT_EQ(ExitCodeOf([&] { EndOnBoardError(LoadSystemConfig(c, dir)); }), 1);
    ASSERT_GE(lines().size(), 2u);
    // Heard lines pile up over the loop, so the checks count back from the end: the error, then
    // the advice. The space after \xFE matters, because a hex escape would otherwise take the E of
    // ERROR as another digit.
    EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: " + (root_ / "sys").string() + "/CONFIG.RA not found")
        << sys;
    EXPECT_EQ(lines().back(),
              "CONFIG.RA is looked for in the current directory, then in the system directory RA names (" +
                  (root_ / "sys").string() + "/): set RA to the board's system directory, where CONFIG.RA is")
        << "what to do, after the error";
  }
}

TEST_F(BoardTest, MissingRaEndsWithTheProgramsCode) {
  unsetenv("RA");
  EXPECT_EQ(ExitCodeOf([] { SystemDirOrEnd(); }), 1);
  SystemConfig c;
  Text dir;
  // The same missing variable ends the two calls differently: 1 from the plain lookup, 0 through
  // the door's loader.
  EXPECT_EQ(ExitCodeOf([&] { LoadDoorSystemConfig(c, dir); }), 0) << "the door's ErrorExitCode";
  // Both failing calls have added their lines by now; the texts checked below are those of the
  // first.
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[0], "\xFE ERROR: RA environment variable not found");
  EXPECT_EQ(lines()[1], "set RA to the board's system directory, where CONFIG.RA is") << "what to do, after the error";
}

TEST_F(BoardTest, ConfigInTheCurrentDirectoryWinsAndMessagesNameSystemDir) {
  SystemConfig here, there;
  here.SetSystemName("Here");
  there.SetSystemName("There");
  Write(root_ / "sys" / "CONFIG.RA", there);
  SystemConfig c;
  Text dir;
  EndOnBoardError(LoadSystemConfig(c, dir));
  EXPECT_EQ(c.SystemName(), "There");
  // The node directory is the current one, set by the fixture. The file is named in lower case
  // here and in capitals in the system directory, and both spellings have to be found.
  Write(root_ / "node" / "config.ra", here);
  EndOnBoardError(LoadSystemConfig(c, dir));
  EXPECT_EQ(c.SystemName(), "Here");

  // The system directory still holds a whole CONFIG.RA, yet the load must fail: a damaged file in
  // the current directory is reported, not passed over for the other. The size said is 3186 - 1 =
  // 3185.
  Write(root_ / "node" / "config.ra", here, 1);  // one byte short
  EXPECT_EQ(ExitCodeOf([&] { EndOnBoardError(LoadSystemConfig(c, dir)); }), 1);
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Cannot read " + Sys() + "CONFIG.RA");
  EXPECT_EQ(lines().back(),
            "\xFE ERROR: config.ra is 3185 bytes, not the 3186 of the RemoteAccess 1.x layout that its version 0000h names")
      << "the file read, its size and its layout";
  // Both copies have to go before "not found" can be reported, since either one would be picked
  // up.
  fs::remove(root_ / "node" / "config.ra");
  fs::remove(root_ / "sys" / "CONFIG.RA");
  EXPECT_EQ(ExitCodeOf([&] { LoadDoorSystemConfig(c, dir); }), 0);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: " + Sys() + "CONFIG.RA not found");
}

TEST_F(BoardTest, TheDoorsConfigSetsFlagsAndTheTextDirectoryBackslash) {
  SystemConfig cfg;
  cfg.SetMonochrome(1);
  cfg.SetSnowCheck(1);
  cfg.SetPagingStart("08:00");
  cfg.SetPagingEnd("22:00");
  Write(root_ / "sys" / "CONFIG.RA", cfg);
  // One minute before paging opens at 08:00, so QuietMode must come out true whatever the real
  // time is. The clock has to be in place before the load that reads it.
  platform::FakeClock clock({}, {7, 59, 0, 0});
  platform::ScopedClock use(clock);
  SystemConfig c;
  Text dir;
  LoadDoorSystemConfig(c, dir);
  EXPECT_TRUE(SharedTerminalFlags().MonoMode);
  EXPECT_TRUE(SharedTerminalFlags().UseSnowCheck);
  EXPECT_FALSE(SharedTerminalFlags().UseDirectVideo);
  EXPECT_TRUE(SharedTerminalFlags().QuietMode);
  EXPECT_EQ(c.TextFileDir(), "\\") << "an empty directory is the root of the drive";

  SystemConfig m;
  EndOnBoardError(LoadSystemConfig(m, dir));
  EXPECT_EQ(m.TextFileDir(), "") << "the maintenance run stops after the record";
}

TEST(PagingHours, QuietOutsideTheHours) {
  // Both ends belong to the paging hours: 8:00 and 22:00 are not quiet, while 7:59 and 22:01 are.
  // With a start later than the end, 22:00 to 06:00, the expected answer is quiet at 23:00 and at
  // 3:00 alike.
  struct Case {
    const char *start, *end;
    uint16_t h, m;
    bool quiet;
  } cases[] = {
      {"08:00", "22:00", 7, 59, true},  {"08:00", "22:00", 8, 0, false},
      {"08:00", "22:00", 22, 0, false}, {"08:00", "22:00", 22, 1, true},
      {"22:00", "06:00", 23, 0, true},  {"22:00", "06:00", 3, 0, true},
      {"", "", 0, 0, false},            {"", "", 12, 0, true},
  };
  for (auto c : cases)
    EXPECT_EQ(OutsidePagingHours(c.start, c.end, c.h, c.m), c.quiet)
        << c.start << "-" << c.end << " at " << c.h << ":" << c.m;
}

TEST_F(BoardTest, ExitInfoSetsTheCallersModeAndTime) {
  ExitInfo e;
  e.User().SetAttribute(0x08);
  e.User().SetAttribute2(0x02);
  // The time limit and the elapsed time get different values, so that swapping minutes left and
  // minutes used would show.
  e.SetTimeLimit(42);
  e.User().SetElapsed(7);
  Write(root_ / "node" / "EXITINFO.BBS", e);
  ExitInfo got;
  LoadExitInfo(got);
  EXPECT_TRUE(Door().AnsiMode);
  EXPECT_TRUE(Door().AvatarMode);
  EXPECT_EQ(Door().MinutesLeft, 42);
  EXPECT_EQ(Door().MinutesUsed, 7);
}

// The speed read ahead of CONFIG.RA, from the file the call would read:
// the node's, else the system directory's; none when there is neither or it
// is too short, and nothing reported.
TEST_F(BoardTest, TheSpeedIsReadAheadFromTheExitInfoTheCallReads) {
  struct Case {
    const char* name;
    int node_speed;  // -1: no node file; -2: a node file of one byte
    int sys_speed;   // -1: no system directory file
    std::optional<uint16_t> want;
  } cases[] = {
      {"node, local", 0, -1, 0},
      {"node, 38400", 38400, -1, 38400},
      {"node, 11520 as stored", 11520, -1, 11520},
      {"node first", 2400, 0, 2400},
      {"system directory's", -1, 0, 0},
      {"neither", -1, -1, std::nullopt},
      {"node file cut", -2, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Files of the previous case must not linger: an old node file would win over the system
    // directory's. Removing a file that is not there is no error.
    fs::remove(root_ / "node" / "EXITINFO.BBS");
    fs::remove(root_ / "sys" / "EXITINFO.BBS");
    for (const auto& [speed, dir] : {std::pair{c.node_speed, "node"}, std::pair{c.sys_speed, "sys"}}) {
      if (speed == -1) continue;
      ExitInfo e(BoardLayout::Ra2x);
      e.SetBaudRate(static_cast<uint16_t>(speed < 0 ? 0 : speed));
      // Cutting Size() - 1 bytes leaves a single byte. The case that does so also has a good file
      // in the system directory and still wants no speed, so a short node file does not fall back
      // to it.
      Write(root_ / dir / "EXITINFO.BBS", e, speed == -2 ? e.Size() - 1 : 0);
    }
    EXPECT_EQ(ReadExitInfoSpeed(Sys()), c.want) << c.name;
  }
  fs::remove(root_ / "node" / "EXITINFO.BBS");
  EXPECT_EQ(ReadExitInfoSpeed(""), std::nullopt) << "no system directory, no node file";
  EXPECT_TRUE(lines().empty()) << "nothing is reported";
}

TEST_F(BoardTest, ExitInfoErrorsEndWithCodeOne) {
  ExitInfo e;
  EXPECT_EQ(ExitCodeOf([&] { LoadExitInfo(e); }), 1);
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Could not open exitinfo.bbs");
  EXPECT_EQ(lines().back(), "run vek_door in the caller's node directory, where the board left EXITINFO.BBS")
      << "what to do, after the error";
  // Put back to 0 so that the 1 expected next has to come from the call itself and cannot be left
  // over from the failure before.
  Door().ErrorExitCode = 0;
  Write(root_ / "node" / "EXITINFO.BBS", e, 10);
  EXPECT_EQ(ExitCodeOf([&] { LoadExitInfo(e); }), 1);
  EXPECT_EQ(lines().back(), "\xFE ERROR: Could not read exitinfo.bbs");
  fs::remove(root_ / "node" / "EXITINFO.BBS");
  Door().ErrorExitCode = 0;
  // The record in memory is usable but the file is gone. Saving must report that and leave the
  // directory without an EXITINFO.BBS, which the last check confirms.
  EXPECT_EQ(ExitCodeOf([&] { SaveExitInfo(e); }), 1) << "the file must exist to be written";
  ASSERT_GE(lines().size(), 2u);
  // The file's words, then the system's.
  EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Problems writing exitinfo.bbs: No such file or directory");
  EXPECT_FALSE(fs::exists(root_ / "node" / "EXITINFO.BBS")) << "never created again";
}

// A board that logs the caller off at the hang-up removes EXITINFO.BBS
// without waiting for the door: the sysop is told that the board ended the
// session first and what of the call did not reach it.
TEST_F(BoardTest, AnExitInfoTheBoardRemovedIsSaidWithWhatTheCallLost) {
  const fs::path file = root_ / "node" / "EXITINFO.BBS";
  struct Case {
    const char* name;
    uint16_t raised_to;  // 0: the level left as read
    const char* said;    // after the file's path
  } cases[] = {
      {"raised", 20,
       " is no longer there: the board ended the session first and removed it, so nothing of this call reached "
       "the board, the level raised in this call (from 10 to 20) among it; the next vek_prg run gives it if the "
       "ratio still holds. The file is not created again"},
      {"unchanged", 0,
       " is no longer there: the board ended the session first and removed it, so nothing of this call reached "
       "the board; the caller's level was not changed in this call. The file is not created again"},
  };
  for (const Case& c : cases) {
    ExitInfo e;
    e.User().SetSecurity(10);
    Write(file, e);
    // The order is the point of the case: the level is 10 when loaded, changes only afterwards,
    // and the file vanishes before the save. The message's "from 10 to 20" depends on the level
    // known from the load.
    LoadExitInfo(e);
    if (c.raised_to != 0) e.User().SetSecurity(c.raised_to);
    fs::remove(file);
    Door().ErrorExitCode = 0;
    EXPECT_EQ(ExitCodeOf([&] { SaveExitInfo(e); }), 1) << c.name;
    ASSERT_GE(lines().size(), 2u);
    EXPECT_EQ(lines()[lines().size() - 2], "\xFE ERROR: Problems writing exitinfo.bbs: No such file or directory")
        << c.name;
    // The full path comes from the test's own directory, so the text is put together here instead
    // of standing whole in the table.
    EXPECT_EQ(lines().back(), file.string() + c.said) << c.name;
    EXPECT_FALSE(fs::exists(file)) << c.name;
  }
}

TEST_F(BoardTest, SaveWritesBackEveryByteAndOnlyTheNamedFieldsChange) {
  ExitInfo e = RandomRecord(ExitInfo(), 7);
  std::string tail = "tail bytes the board keeps";
  {
    // The inner block closes the stream, so the record and its tail are on disk before
    // LoadExitInfo opens the file.
    std::ofstream f(root_ / "node" / "EXITINFO.BBS", std::ios::binary);
    f.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
    f << tail;
  }
  platform::FakeClock clock({}, {13, 7, 0, 0});
  platform::ScopedClock use(clock);
  ExitInfo got;
  LoadExitInfo(got);
  // Set after the load, because loading fills both from the record. The save is expected to carry
  // them back as the time limit and the elapsed time.
  Door().MinutesLeft = 3;
  Door().MinutesUsed = 99;
  got.User().SetSecurity(20);
  SaveExitInfo(got);

  const std::string all = testing_support::ReadFile(root_ / "node" / "EXITINFO.BBS");
  // A save that truncated or rebuilt the file would lose the tail; the size shows this before the
  // contents are compared.
  ASSERT_EQ(all.size(), ExitInfo::kSize + tail.size());
  EXPECT_EQ(all.substr(ExitInfo::kSize), tail);
  ExitInfo back;
  // Only the record's own length is copied, as the file is longer than the array by the tail.
  std::copy(all.begin(), all.begin() + ExitInfo::kSize, back.bytes.begin());
  EXPECT_EQ(back.TimeLimit(), 3);
  EXPECT_EQ(back.User().Elapsed(), 99);
  EXPECT_EQ(back.User().Security(), 20);
  EXPECT_EQ(back.CreationTime(), "13:07");
  auto changed = [](size_t i) {
    // Ranges are half open, from off up to but not including off + n. CreationTime counts 6 bytes:
    // the length byte and the five characters of "13:07".
    auto in = [i](size_t off, size_t n) { return i >= off && i < off + n; };
    return in(exit_field::TimeLimit, 2) || in(exit_field::User + user_field::Elapsed, 2) ||
           in(exit_field::User + user_field::Security, 2) || in(exit_field::CreationTime, 6);
  };
  for (size_t i = 0; i < ExitInfo::kSize; ++i)
    if (!changed(i)) {
      // ASSERT ends the test at the first stray byte; EXPECT could print a line for each byte of
      // the record.
      ASSERT_EQ(back.bytes[i], e.bytes[i]) << "byte " << i;
    }
}

TEST_F(BoardTest, KeepExitTimesLeavesTheTimeFieldsAsRead) {
  ExitInfo e;
  e.SetTimeLimit(30);
  e.User().SetElapsed(4);
  Write(root_ / "node" / "EXITINFO.BBS", e);
  ExitInfo got;
  LoadExitInfo(got);
  // The minutes set below differ from the 30 and 4 in the file, so either would show if it were
  // written. The level changes as well, to prove that the save took place and only the times were
  // held back.
  Door().KeepExitTimes = true;
  Door().MinutesLeft = 1;
  Door().MinutesUsed = 33;
  got.User().SetSecurity(5);
  SaveExitInfo(got);
  ExitInfo back;
  LoadExitInfo(back);
  EXPECT_EQ(back.TimeLimit(), 30);
  EXPECT_EQ(back.User().Elapsed(), 4);
  EXPECT_EQ(back.User().Security(), 5);
}

TEST_F(BoardTest, LineNumberFromUseron) {
  SystemConfig cfg;
  ExitInfo e;
  e.User().SetName("John Smith");
  // Records are laid end to end, so a name's place in the list, counted from 1, is the line number
  // expected. `cut` shortens the whole file, which damages only the last record as long as it is
  // smaller than one record.
  auto write_useron = [&](std::vector<std::string> names, size_t cut) {
    std::string bytes;
    for (auto& n : names) {
      UseronRecord r;
      r.SetName(n);
      bytes.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    }
    bytes.resize(bytes.size() - cut);
    std::ofstream(root_ / "sys" / "USERON.BBS", std::ios::binary) << bytes;
  };
  EXPECT_EQ(FindLineNumber(cfg, Sys(), e), 1) << "single-line board";
  cfg.SetMultiLine(1);
  EXPECT_EQ(FindLineNumber(cfg, Sys(), e), 1) << "no USERON.BBS";
  // The name stands in records 2 and 5 and matches in any letter case; the answer of 5 shows that
  // the last match wins.
  write_useron({"a", "JOHN SMITH", "b", "c", "john smith"}, 0);
  EXPECT_EQ(FindLineNumber(cfg, Sys(), e), 5);
  // A readable file without the caller gives 0, unlike the 1 expected when the file is absent.
  write_useron({"a", "b"}, 0);
  EXPECT_EQ(FindLineNumber(cfg, Sys(), e), 0);
  // The match is in the first, whole record, so the 10 bytes missing from the second must not
  // spoil the answer.
  write_useron({"john smith", "b"}, 10);
  EXPECT_EQ(FindLineNumber(cfg, Sys(), e), 1) << "a cut last record";
}

}  // namespace
}  // namespace vek
