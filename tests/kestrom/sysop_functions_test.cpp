// The sysop's chat, shell, security change and lock-out on the fakes: what
// reaches the caller's line, what the local screen shows, and what comes
// back in EXITINFO.BBS.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "kestrom/chat.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_functions.h"
#include "kestrom/sysop_keys.h"
#include "localterm/screen_save.h"
#include "platform/terminal/command_interpreter.h"
#include "platform/environment.h"
#include "platform/stop_signals.h"
#include "platform/pc/crt.h"
#include "tests/kestrom/door_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text.h"
#include "tests/support/fake_command_interpreter.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace scan = platform::scan;
using testing_support::Repeat;
using testing_support::ScopedEnv;
using testing_support::ScreenRow;

// A scan code no function is bound to: the probe handler below sees it.
constexpr uint8_t kProbeKey = 0x70;

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class SysopFunctions : public testing_support::DoorFixture {
 protected:
  SysopFunctions() : use_shell_(&shell) {}
  ~SysopFunctions() override { SetMoreSysopKeys(nullptr); }

  uint64_t Now() { return clock.MonotonicMs(); }
  // The sysop types at the console, a key per millisecond from `at` on.
  uint64_t SysopTypes(uint64_t at, const std::string& text) {
    for (char c : text) keys.Type(at++, static_cast<uint8_t>(c));
    return at;
  }
  // An extended key at a moment; the moment after it.
  uint64_t Extended(uint64_t at, uint8_t scan_code) {
    keys.TypeExtended(at, scan_code);
    // A key right behind an extended one would be read by the key readers'
    // second look for a sysop key; a second later it is read as itself.
    return at + 1000;
  }
  // GetKey reads the next key and runs its function: the exit code, or -1
  // when the call went on.
  int ReadOneKey() {
    return ExitCodeOf([] { GetKey(); });
  }
  // A sysop key is pressed now (keys are read in the order typed).
  int Press(uint8_t scan_code) {
    Extended(Now(), scan_code);
    return ReadOneKey();
  }
  // A call started on a blank screen, the cursor at the top left.
  void StartCall(bool remote) {
    platform::VideoMemory().Clear(0x07);
    StartLibraryOnBoard(remote);
  }
  int Chat() {
    return ExitCodeOf([] { ChatMode(); });
  }

  platform::FakeCommandInterpreter shell;

 private:
  platform::ScopedCommandInterpreter use_shell_;
};

// --- Chat ------------------------------------------------------------

// What the probe key saw of the door while it was pressed.
struct Probe {
  bool time_frozen = false;
  bool in_chat = false;
  bool security_box = false;
  std::vector<std::string> rows;  // rows 10..14 of the screen
  std::vector<uint8_t> attrs;     // their attributes at columns 30..49
};
Probe g_probe;

bool ProbeKey(uint8_t code) {
  if (code != kProbeKey) return false;
  g_probe.time_frozen = Door().TimeFrozen;
  g_probe.in_chat = Door().InChat;
  g_probe.rows.clear();
  g_probe.attrs.clear();
  for (int row = 10; row <= 14; ++row) {
    g_probe.rows.push_back(ScreenRow(row));
    for (int column = 30; column <= 49; ++column) g_probe.attrs.push_back(platform::VideoMemory().Attr(column, row));
  }
  return true;
}

TEST_F(SysopFunctions, ChatWordWrapMovesOnlyAWordBegunAfterASpacePastColumn60) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    const char* name;
    int space_column;  // where the space before the long word falls
    bool moves;
  } cases[] = {
      {"space at column 40", 40, false},
      {"space at column 60, the last that does not count", 60, false},
      {"space at column 61, the first past 60", 61, true},
      {"space at column 70", 70, true},
  };
  for (bool by_sysop : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (by_sysop ? ", typed by the sysop" : ", typed by the caller"));
      StartCall(true);
      line.ClearSent();
      const std::size_t before = static_cast<std::size_t>(c.space_column - 1);
      const std::size_t on_line = static_cast<std::size_t>(78 - c.space_column);  // word chars up to column 78
      const std::string typed = std::string(before, 'x') + " " + word.substr(0, on_line + 5);
      if (by_sysop) {
        SysopTypes(Now() + 10, typed + "\x1b");
      } else {
        line.Send(Now() + 10, typed);
        keys.Type(Now() + 60000, 27);
      }
      ASSERT_EQ(Chat(), -1);
      // "Start chatmode:" is on row 1; the typing starts on row 2.
      if (c.moves) {
        EXPECT_EQ(ScreenRow(2), Padded(std::string(before, 'x')));
        EXPECT_EQ(ScreenRow(3), Padded(word.substr(0, on_line + 5)));
        // The caller's screen was told the same: the word and the space
        // before it rubbed out, a new line, the word again.
        const std::string moved = Repeat("\b \b", on_line + 1) + "\n\r" + word.substr(0, on_line + 1);
        EXPECT_NE(line.Sent().find(moved), std::string::npos);
      } else {
        EXPECT_EQ(ScreenRow(2), Padded(std::string(before, 'x') + " " + word.substr(0, on_line)));
        EXPECT_EQ(ScreenRow(3), Padded(word.substr(on_line, 5)));
        EXPECT_NE(line.Sent().find(word.substr(0, on_line) + "\n\r" + word.substr(on_line, 5)), std::string::npos);
        EXPECT_EQ(line.Sent().find('\b'), std::string::npos);
      }
    }
  }
}

TEST_F(SysopFunctions, ChatBackspaceAndReturn) {
  StartCall(true);
  line.ClearSent();
  line.Send(Now() + 10, "abx\bc\rnext");
  keys.Type(Now() + 60000, 27);
  ASSERT_EQ(Chat(), -1);
  EXPECT_EQ(ScreenRow(2), Padded("abc"));
  EXPECT_EQ(ScreenRow(3), Padded("next"));
  EXPECT_NE(line.Sent().find("abx\b \bc\r\nnext"), std::string::npos);
}

// DEL, what most terminals send for their backspace key, rubs out on
// both screens as BS does, whoever types it.
TEST_F(SysopFunctions, ChatDeleteRubsOutAsBackspace) {
  for (bool by_sysop : {false, true}) {
    SCOPED_TRACE(by_sysop ? "the sysop's DEL" : "the caller's DEL");
    StartCall(true);
    line.ClearSent();
    if (by_sysop) {
      SysopTypes(Now() + 10, "abx\x7f" "c\x1b");
    } else {
      line.Send(Now() + 10, "abx\x7f" "c");
      keys.Type(Now() + 60000, 27);
    }
    ASSERT_EQ(Chat(), -1);
    EXPECT_EQ(ScreenRow(2), Padded("abc"));
    EXPECT_NE(line.Sent().find("abx\b \bc"), std::string::npos);
    EXPECT_EQ(line.Sent().find('\x7f'), std::string::npos);
  }
}

TEST_F(SysopFunctions, ChatColoursSwitchOnlyWhenTheTypistChanges) {
  StartCall(true);
  const Text before = AttrColourCode(platform::CrtTextAttr());
  line.ClearSent();
  line.Send(Now() + 10, "ab");
  SysopTypes(Now() + 100, "cd");
  SysopTypes(Now() + 200, "e");
  line.Send(Now() + 300, "f");
  keys.Type(Now() + 400, 27);
  ASSERT_EQ(Chat(), -1);
  const std::string white = ColourCode(15, 0).str(), yellow = ColourCode(14, 0).str(),
                    green = ColourCode(2, 0).str();
  EXPECT_EQ(line.Sent(), white + "Start chatmode:\n\r" + green + "ab" + yellow + "cde" + green + "f" + yellow +
                             "\n\r" + white + "Sysop ended the chat\n\r" + before.str());
  EXPECT_EQ(ScreenRow(2), Padded("abcdef"));
  const uint8_t expected[] = {0x02, 0x02, 0x0E, 0x0E, 0x0E, 0x02};
  for (int column = 1; column <= 6; ++column)
    EXPECT_EQ(platform::VideoMemory().Attr(column, 2), expected[column - 1]) << "column " << column;
  EXPECT_EQ(ScreenRow(3), Padded("Sysop ended the chat"));
  EXPECT_EQ(platform::CrtTextAttr(), 0x07);  // the colour from before the chat
  EXPECT_FALSE(Door().InChat);
}

TEST_F(SysopFunctions, CallersEscIsASpaceOnlyTheSysopsEndsTheChat) {
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw mode" : "lenient input");
    StartCall(true);
    Door().RawMode = raw;
    const uint64_t start = Now();
    line.Send(Now() + 10, "a\x1b" "b");
    keys.Type(Now() + 60000, 27);
    ASSERT_EQ(Chat(), -1);
    EXPECT_EQ(ScreenRow(2), Padded("a b"));
    EXPECT_GE(Now() - start, 60000u);  // the chat lasted until the sysop's ESC
    EXPECT_EQ(line.Sent().find("\x1b" "b"), std::string::npos);
  }
}

TEST_F(SysopFunctions, SysopKeysInsideTheChat) {
  StartCall(true);
  SetMoreSysopKeys(ProbeKey);
  line.ClearSent();
  uint64_t at = Now() + 10;
  at = Extended(at, scan::kAltC);  // a second chat: nothing
  at = Extended(at, scan::kUp);    // the time keys still work
  at = Extended(at, kProbeKey);
  at = Extended(at, scan::kAltJ);  // and so does the shell
  at = Extended(at, scan::kAltS);  // and the security change
  at = SysopTypes(at, "\b\b55\r") + 1000;
  at = Extended(at, scan::kF1 + 1);  // and the status pages
  SysopTypes(at, "x\x1b");
  ASSERT_EQ(Chat(), -1);
  EXPECT_EQ(DoorExitInfo().User().Security(), 55);
  EXPECT_EQ(line.Sent().find("55"), std::string::npos);
  EXPECT_EQ(Door().StatusPage, 1);
  EXPECT_EQ(Count(line.Sent(), "Start chatmode:"), 1u);
  EXPECT_EQ(Door().MinutesLeft, 61);
  EXPECT_TRUE(g_probe.in_chat);
  EXPECT_EQ(shell.programs.size(), 1u);
  EXPECT_NE(line.Sent().find("Sysop returned from DOS..."), std::string::npos);
}

TEST_F(SysopFunctions, TimeStandsStillDuringTheChat) {
  for (bool frozen_before : {false, true}) {
    SCOPED_TRACE(frozen_before ? "frozen before" : "running before");
    StartCall(true);
    SetMoreSysopKeys(ProbeKey);
    Door().TimeFrozen = frozen_before;
    g_probe = {};
    line.Send(Now() + 3 * 60000, "hello");
    keys.TypeExtended(Now() + 4 * 60000, kProbeKey);
    keys.Type(Now() + 5 * 60000, 27);
    ASSERT_EQ(Chat(), -1);
    EXPECT_TRUE(g_probe.time_frozen);
    EXPECT_EQ(Door().MinutesLeft, 60);
    EXPECT_EQ(Door().TimeFrozen, frozen_before);
    // Time counts again after the chat.
    line.Send(Now() + 61000, "k");
    EXPECT_EQ(GetKey(), 'k');
    EXPECT_EQ(Door().MinutesLeft, frozen_before ? 60 : 59);
  }
}

TEST_F(SysopFunctions, ChatClearsWantChat) {
  exit_info.SetWantChat(true);
  StartCall(false);
  SysopTypes(Now() + 10, "\x1b");
  ASSERT_EQ(Chat(), -1);
  EXPECT_FALSE(DoorExitInfo().WantChat());
}

TEST_F(SysopFunctions, CallerWhoHangsUpInAQuietChatEndsTheCall) {
  StartCall(true);
  line.DropCarrierAt(Now() + 30000);
  EXPECT_EQ(Chat(), 0);
  EXPECT_NE(ReadBackExitInfo().bytes, exit_info.bytes);  // written by EndCall
}

// --- Shell -----------------------------------------------------------

TEST_F(SysopFunctions, ShellProgramIsComspecElseShellElseBinSh) {
  struct {
    const char* comspec;
    const char* shell_var;
    std::string program;
  } cases[] = {
      {"/usr/local/bin/sysop-shell", "/bin/bash", "/usr/local/bin/sysop-shell"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},  // an empty COMSPEC counts as unset
      {nullptr, nullptr, "/bin/sh"},
  };
  ScopedEnv comspec("COMSPEC", nullptr), shell_var("SHELL", nullptr);
  for (auto& c : cases) {
    SCOPED_TRACE(c.program);
    comspec.Set(c.comspec);
    shell_var.Set(c.shell_var);
    EXPECT_EQ(platform::CommandInterpreterName(), c.program);
  }
}

TEST_F(SysopFunctions, ShellHandsOverTheScreenAndPutsItBack) {
  StartCall(true);
  ScopedEnv comspec("COMSPEC", "/bin/true");
  WriteBoth("The caller's text");
  const std::string status24 = ScreenRow(24), status25 = ScreenRow(25);
  std::string during_row1;
  bool frozen_during = false;
  shell.during = [&] {
    during_row1 = ScreenRow(1);
    frozen_during = Door().TimeFrozen;
    EXPECT_EQ(ScreenRow(24), Padded(""));
    clock.Advance(3 * 60000);
  };
  // The caller types while the shell runs: read after it.
  line.Send(Now() + 60000, "k");
  line.ClearSent();
  EXPECT_EQ(Press(scan::kAltJ), -1);
  EXPECT_EQ(shell.programs, (std::vector<std::string>{"/bin/true"}));
  EXPECT_EQ(shell.banners, (std::vector<std::string>{"Type \"EXIT\" to return\r\n"}));
  EXPECT_EQ(during_row1, Padded("Type \"EXIT\" to return"));
  EXPECT_TRUE(frozen_during);
  EXPECT_FALSE(Door().TimeFrozen);
  EXPECT_EQ(Door().MinutesLeft, 60);  // three minutes of shell not counted
  EXPECT_EQ(ScreenRow(1), Padded("The caller's text"));
  EXPECT_EQ(ScreenRow(2), Padded("Sysop shelled to DOS..."));
  EXPECT_EQ(ScreenRow(3), Padded("Sysop returned from DOS..."));
  EXPECT_EQ(ScreenRow(24), status24);
  EXPECT_EQ(ScreenRow(25), status25);
  EXPECT_EQ(platform::CrtGetWindow().bottom, 23);
  EXPECT_FALSE(ScreenSaved());
  const std::string white = ColourCode(15, 0).str();
  EXPECT_EQ(line.Sent(), "\n\r" + white + "Sysop shelled to DOS...\n\rSysop returned from DOS...\n\r" +
                             ColourCode(7, 0).str());
  EXPECT_EQ(GetKey(), 'k');
}

// The caller's line does not move while the shell runs, so what is queued
// for the caller (the shelled notice) goes out before the shell starts.
TEST_F(SysopFunctions, CallerIsToldBeforeTheShellStarts) {
  StartCall(true);
  testing_support::SlowLine slow(line);
  slow.drained_at_ms = Now() + 4000;  // the line takes four seconds for it
  platform::SetFossilDriver(&slow);
  uint64_t shell_started = 0;
  bool drained = false;
  shell.during = [&] {
    shell_started = Now();
    drained = (slow.Status() & platform::fossil_status::kOutputEmpty) != 0;
  };
  const uint64_t pressed = Extended(Now(), scan::kAltJ) - 1000;
  EXPECT_EQ(ReadOneKey(), -1);
  platform::SetFossilDriver(&line);
  ASSERT_EQ(shell.programs.size(), 1u);
  EXPECT_TRUE(drained);
  EXPECT_GE(shell_started, pressed + 4000);
}

TEST_F(SysopFunctions, HeadlessDoorStartsNoShell) {
  // No sysop's terminal here (as on a headless node, or with the caller on
  // standard input and output): the real interpreter must not start one.
  StartCall(true);
  const std::string marker = (dir / "shell-ran").string();
  const std::string script = (dir / "shell.sh").string();
  testing_support::WriteTextFile(script, {"#!/bin/sh", "touch '" + marker + "'"});
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ScopedEnv comspec("COMSPEC", script);
  platform::SetCommandInterpreter(nullptr);
  EXPECT_EQ(Press(scan::kAltJ), -1);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_NE(line.Sent().find("Sysop returned from DOS..."), std::string::npos);
}

TEST_F(SysopFunctions, ShellThatCannotStartComesBackAtOnce) {
  StartCall(true);
  shell.starts = false;
  const uint64_t before = Now();
  line.ClearSent();
  EXPECT_EQ(Press(scan::kAltJ), -1);
  EXPECT_EQ(Now(), before);
  EXPECT_NE(line.Sent().find("Sysop returned from DOS..."), std::string::npos);
  EXPECT_EQ(ScreenRow(2), Padded("Sysop returned from DOS..."));
}

TEST_F(SysopFunctions, ShellKeepsTheFullScreenWindowOfHiddenStatusRows) {
  StartCall(true);
  ShowStatusPage(7);  // F10: the caller's output has all 25 rows
  EXPECT_EQ(Press(scan::kAltJ), -1);
  EXPECT_EQ(platform::CrtGetWindow().bottom, 25);
}

// --- Security change -------------------------------------------------

TEST_F(SysopFunctions, SecurityBoxIsDrawnLocallyInTheWindowColours) {
  StartCall(true);
  SetMoreSysopKeys(ProbeKey);
  WriteBoth("Caller's line");
  const std::string screen_before = testing_support::ScreenText();
  const int column_before = platform::CrtWhereX(), row_before = platform::CrtWhereY();
  line.ClearSent();
  uint64_t at = Extended(Now(), scan::kAltS);
  at = Extended(at, kProbeKey);
  SysopTypes(at, "\b\b100\r");
  EXPECT_EQ(ReadOneKey(), -1);
  const std::string top = "\xC9\xCD\xCD\xCD\xCD Security: \xCD\xCD\xCD\xBB";
  const std::string blank = "\xBA" + std::string(18, ' ') + "\xBA";
  const std::string expected[] = {top, blank, "\xBA" + std::string(7, ' ') + "10" + std::string(9, ' ') + "\xBA",
                                  blank, "\xC8" + std::string(18, '\xCD') + "\xBC"};
  ASSERT_EQ(g_probe.rows.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_probe.rows[i].substr(29, 20), expected[i]) << "row " << 10 + i;
  for (uint8_t attr : g_probe.attrs) EXPECT_EQ(attr, 0x4E);  // yellow on red from CONFIG.RA
  EXPECT_EQ(g_probe.rows[0].substr(0, 29), std::string(29, ' '));  // nothing outside the box
  // Nothing reached the caller, the screen is back, with the new level.
  EXPECT_EQ(line.Sent(), "");
  std::string screen_after = testing_support::ScreenText();
  EXPECT_EQ(screen_after.substr(0, 81 * 23), screen_before.substr(0, 81 * 23));
  EXPECT_EQ(ScreenRow(25).substr(0, 15), "Security: 100  ");
  EXPECT_EQ(platform::CrtWhereX(), column_before);
  EXPECT_EQ(platform::CrtWhereY(), row_before);
  EXPECT_EQ(DoorExitInfo().User().Security(), 100);
  EXPECT_FALSE(Door().LocalMode);
}

TEST_F(SysopFunctions, SecurityAnswersAndTheLevelStored) {
  struct {
    const char* answer;
    uint16_t level;
  } cases[] = {
      {"100", 100},
      {"", 0},           // an empty answer
      {"abc", 0},        // not a number
      {"99999", 65535},  // beyond the level's range: held at its top, not wrapped to 34463
      {"65535", 65535},
      {"40000", 40000},
      {"-5", 0},
      {"12345", 12345},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.answer);
    StartCall(true);
    SysopTypes(Extended(Now(), scan::kAltS), std::string("\b\b") + c.answer + "\r");
    EXPECT_EQ(ReadOneKey(), -1);
    EXPECT_EQ(DoorExitInfo().User().Security(), c.level);
    EXPECT_EQ(SecurityOfAnswer(c.answer), c.level);
  }
  // Six characters typed: the sixth is not taken.
  StartCall(true);
  SysopTypes(Extended(Now(), scan::kAltS), "\b\b123456\r");
  EXPECT_EQ(ReadOneKey(), -1);
  EXPECT_EQ(DoorExitInfo().User().Security(), 12345);
}

// ESC in the box, wherever it is typed and however full the line, leaves
// the caller's level as it was: it does not read as a non-number and set
// level 0, nor as the digits typed before it.
TEST_F(SysopFunctions, EscInTheSecurityBoxKeepsTheLevel) {
  for (const char* typed : {"\x1b\r", "\b\x1b\r", "\b\b\b7\x1b\r", "\b\b\b\x1b" "55\r",
                            "\b\b\b12345\x1b\r",    // a full line: five digits
                            "\b\b\b123456\x1b\r",   // and one more that was not taken
                            "\b\b\b12345\x1b\b\r",  // a rub-out after it takes nothing back
                            "99\x1b\r"}) {            // "10099" is full too
    SCOPED_TRACE(::testing::PrintToString(std::string(typed)));
    exit_info.User().SetSecurity(100);
    StartCall(true);
    SysopTypes(Extended(Now(), scan::kAltS), typed);
    EXPECT_EQ(ReadOneKey(), -1);
    EXPECT_EQ(DoorExitInfo().User().Security(), 100);
    EXPECT_EQ(ScreenRow(10).find("Security:"), std::string::npos);  // the box is gone
  }
}

TEST_F(SysopFunctions, SecurityBoxReadsOnlyTheLocalKeyboard) {
  StartCall(true);
  line.Send(Now(), "77\r");
  SysopTypes(Extended(Now(), scan::kAltS), "5\r");
  EXPECT_EQ(ReadOneKey(), -1);
  EXPECT_EQ(DoorExitInfo().User().Security(), 105);
  EXPECT_EQ(GetKey(), '7');  // the caller's keys wait for the door
}

TEST_F(SysopFunctions, SecurityBoxPutsBackAPlainCallersTextColour) {
  exit_info.User().SetAttribute(0x02);  // no ANSI
  StartCall(true);
  Door().AnsiMode = false;
  platform::CrtSetTextAttr(0x07);
  SysopTypes(Extended(Now(), scan::kAltS), "\r");
  EXPECT_EQ(ReadOneKey(), -1);
  EXPECT_EQ(platform::CrtTextAttr(), 0x07);
}

TEST_F(SysopFunctions, InsideTheSecurityBoxScreenKeysDoNothingAndHangUpStillHangsUp) {
  StartCall(true);
  uint64_t at = Extended(Now(), scan::kAltS);
  for (uint8_t key : {scan::kAltJ, scan::kAltC, scan::kAltS, scan::kAltL}) at = Extended(at, key);
  SysopTypes(at, "\b\b42\r");
  EXPECT_EQ(ReadOneKey(), -1);
  EXPECT_TRUE(shell.programs.empty());
  EXPECT_EQ(DoorExitInfo().User().Security(), 42);
  EXPECT_EQ(line.Sent().find("Start chatmode:"), std::string::npos);

  line.calls.clear();
  Extended(Extended(Now(), scan::kAltS), scan::kAltH);
  EXPECT_EQ(ReadOneKey(), 0);
  EXPECT_EQ(line.calls, (std::vector<std::string>{"06h 1", "06h 0", "06h 1", "06h 0"}));
}

TEST_F(SysopFunctions, ReturnToTheBoardFromInsideTheSecurityBoxKeepsTheLineUp) {
  StartCall(true);
  Extended(Extended(Now(), scan::kAltS), scan::kAltR);
  EXPECT_EQ(ReadOneKey(), 0);
  EXPECT_TRUE(line.calls.empty());
}

// --- Lock-out --------------------------------------------------------

TEST_F(SysopFunctions, LockOutWritesLevelZeroAndEndsWithErrorExitCode) {
  for (uint8_t exit_code : {0, 3}) {
    SCOPED_TRACE(int(exit_code));
    exit_info.User().SetSecurity(100);
    StartCall(true);
    Door().ErrorExitCode = exit_code;
    line.ClearSent();
    EXPECT_EQ(Press(scan::kAltL), exit_code);
    EXPECT_EQ(ReadBackExitInfo().User().Security(), 0);
    EXPECT_EQ(testing_support::ChangedFields(exit_info, ReadBackExitInfo()),
              (std::vector<std::string>{"Security", "CreationTime"}));
    const std::string red = ColourCode(12, 0).str();
    EXPECT_EQ(line.Sent(), red + "  ** LOCKING OUT USER **\n\r  ** SECURITY LOCK-OUT COMPLETE **\n\r");
    EXPECT_EQ(line.calls, (std::vector<std::string>{"06h 1", "06h 0", "06h 1", "06h 0"}));
  }
}

// However the call ends once the sysop has locked the caller out, it ends
// at level 0: the caller cannot keep the level by hanging up while LOCKOUT
// is still being shown.
TEST_F(SysopFunctions, LockOutHoldsHoweverTheCallEndsDuringIt) {
  std::vector<std::string> long_file;
  for (int i = 1; i <= 30; ++i) long_file.push_back("line " + std::to_string(i));
  struct {
    const char* name;
    std::vector<std::string> lockout;  // LOCKOUT.ASC
    bool hang_up;                      // the caller leaves 5 s into the lock-out
  } cases[] = {
      {"hangs up at the page prompt", long_file, true},
      {"nobody answers the page prompt", long_file, false},
      {"Ctrl-K X in the file", {"You are out", "\x0bX", "never shown"}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    exit_info.User().SetSecurity(100);
    StartCall(true);
    testing_support::WriteTextFile(dir / "LOCKOUT.ASC", c.lockout);
    if (c.hang_up) line.DropCarrierAt(Now() + 5000);
    EXPECT_EQ(Press(scan::kAltL), Door().ErrorExitCode);
    EXPECT_EQ(ReadBackExitInfo().User().Security(), 0);
    line.DropCarrierAt(UINT64_MAX);
  }
}

// --- The sysop's terminal gone, a stop from the board --------------

// Where the door waits for a key when the sysop's terminal goes away (a
// closed terminal window, a killed tmux session): each wait ends the call
// as a hang-up does, at once, with EXITINFO.BBS written and the level as
// it was before any box; none waits on for the inactivity time-out.
TEST_F(SysopFunctions, TheSysopsTerminalGoneEndsTheCallFromEveryWait) {
  struct {
    const char* name;
    bool remote;
    std::function<void()> wait;
  } cases[] = {
      {"security box, remote call", true, [] { ChangeSecurity(); }},
      {"security box, local call", false, [] { ChangeSecurity(); }},
      {"chat, remote call", true, [] { ChatMode(); }},
      {"chat, local call", false, [] { ChatMode(); }},
      {"a prompt, local call", false, [] { GetKey(); }},
      {"a line read, remote call", true, [] { Text line; ReadLine(line, 5, ""); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCall(c.remote);
    line.calls.clear();
    const uint64_t gone = Now() + 5000;
    keys.LoseAt(gone);
    EXPECT_EQ(ExitCodeOf(c.wait), 0);
    EXPECT_LT(Now(), gone + 1000) << "waited on after the terminal had gone";
    const ExitInfo back = ReadBackExitInfo();
    EXPECT_NE(back.bytes, exit_info.bytes) << "EXITINFO.BBS not written";
    EXPECT_EQ(back.User().Security(), 10);
    EXPECT_EQ(line.Sent().find("Inactivity timeout"), std::string::npos);
    if (c.remote) {
      EXPECT_EQ(line.calls, (std::vector<std::string>{"06h 1", "06h 0", "06h 1", "06h 0"}));
    }
    EXPECT_FALSE(ScreenSaved());
    keys.LoseAt(UINT64_MAX);
  }
}

// The terminal goes while the sysop is in the shell (the shell dies with
// it): the call ends at the first wait after the shell.
TEST_F(SysopFunctions, TheSysopsTerminalGoneDuringTheShellEndsTheCallAfterIt) {
  StartCall(true);
  shell.during = [&] { keys.LoseAt(Now()); };
  EXPECT_EQ(Press(scan::kAltJ), -1);
  EXPECT_NE(line.Sent().find("Sysop returned from DOS..."), std::string::npos);
  const uint64_t back_from_shell = Now();
  EXPECT_EQ(ReadOneKey(), 0);
  EXPECT_LT(Now(), back_from_shell + 1000);
  EXPECT_NE(ReadBackExitInfo().bytes, exit_info.bytes);
}

// The caller hangs up while the sysop is in the shell, the sysop's
// terminal still there: the shell is not cut off; the call ends when it is
// left, at the first wait after it, EXITINFO.BBS written then.
TEST_F(SysopFunctions, ACallerWhoHangsUpDuringTheShellEndsTheCallWhenTheShellIsLeft) {
  StartCall(true);
  bool shell_ran_to_its_end = false;
  shell.during = [&] {
    line.DropCarrierAt(Now());
    clock.Advance(5000);  // the sysop works on in the shell
    shell_ran_to_its_end = true;
  };
  const int code = ExitCodeOf([] {
    HandleSysopScanCode(scan::kAltJ);
    for (;;) GetKey();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(shell_ran_to_its_end);
  EXPECT_NE(ReadBackExitInfo().bytes, exit_info.bytes) << "EXITINFO.BBS written after the shell";
}

bool StopKey(uint8_t code) {
  if (code != kProbeKey) return false;
  platform::RequestStop(SIGTERM);
  return true;
}

// SIGTERM or SIGINT from the board (and SIGHUP of a local call), caught as
// a stop asked for: the wait ends the call as a hang-up does, the time up
// to then counted and written back with everything else, exit code 0.
TEST_F(SysopFunctions, AStopFromTheBoardEndsTheCallAsAHangUp) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote call" : "local call");
    StartCall(remote);
    line.calls.clear();
    SetMoreSysopKeys(StopKey);
    keys.TypeExtended(Now() + 3 * 60000 + 500, kProbeKey);  // the stop comes three minutes in
    const int code = ExitCodeOf([] {
      for (;;) GetKey();
    });
    platform::ClearStopRequest();
    EXPECT_EQ(code, 0);
    const ExitInfo back = ReadBackExitInfo();
    EXPECT_EQ(back.User().Elapsed(), 5 + 3);
    EXPECT_EQ(back.TimeLimit(), 60 - 3);
    EXPECT_EQ(back.User().Security(), 10);
    if (remote) {
      EXPECT_EQ(line.calls, (std::vector<std::string>{"06h 1", "06h 0", "06h 1", "06h 0"}));
    }
  }
}

// A caller who hangs up while the sysop has the security box open ends the
// call there and then, not when the sysop closes the box; the level is the
// one before the box.
TEST_F(SysopFunctions, CallerWhoHangsUpWhileTheSecurityBoxIsOpenEndsTheCall) {
  exit_info.User().SetSecurity(100);
  StartCall(true);
  const uint64_t hung_up = Now() + 10000;
  line.DropCarrierAt(hung_up);
  SysopTypes(Extended(Now(), scan::kAltS), "\b\b\b5");  // a new level begun, never Entered
  EXPECT_EQ(ReadOneKey(), 0);
  EXPECT_LT(Now(), hung_up + 1000);
  EXPECT_EQ(ReadBackExitInfo().User().Security(), 100);
  EXPECT_FALSE(ScreenSaved());
  // A box closed before the caller leaves still stores the level.
  line.DropCarrierAt(UINT64_MAX);
  StartCall(true);
  line.DropCarrierAt(Now() + 10000);
  SysopTypes(Extended(Now(), scan::kAltS), "\b\b\b7\r");
  EXPECT_EQ(ReadOneKey(), -1);
  EXPECT_EQ(ReadOneKey(), 0);
  EXPECT_EQ(ReadBackExitInfo().User().Security(), 7);
  line.DropCarrierAt(UINT64_MAX);
}

// --- The board's display files ------------------------------------

TEST_F(SysopFunctions, BoardsDisplayFilesTakeThePlaceOfTheFixedTexts) {
  StartCall(true);
  testing_support::WriteTextFile(dir / "STARTCHT.ASC", {"Chat with \x06W"});
  testing_support::WriteTextFile(dir / "ENDCHT.ASC", {"Bye \x06W"});
  testing_support::WriteTextFile(dir / "LOCKOUT.ASC", {"Locked out at \x06O"});
  line.ClearSent();
  SysopTypes(Now() + 10, "\x1b");
  ASSERT_EQ(Chat(), -1);
  EXPECT_NE(line.Sent().find("Chat with Joe"), std::string::npos);
  EXPECT_NE(line.Sent().find("Bye Joe"), std::string::npos);
  EXPECT_EQ(line.Sent().find("Start chatmode:"), std::string::npos);
  EXPECT_EQ(line.Sent().find("Sysop ended the chat"), std::string::npos);
  line.ClearSent();
  EXPECT_EQ(Press(scan::kAltL), 0);
  EXPECT_NE(line.Sent().find("Locked out at 10"), std::string::npos);
  EXPECT_EQ(line.Sent().find("LOCKING OUT USER"), std::string::npos);
  EXPECT_EQ(ReadBackExitInfo().User().Security(), 0);
}

// --- Refusals --------------------------------------------------------

TEST_F(SysopFunctions, RestrictedKeysRefuseChatShellSecurityAndLockOut) {
  exit_info.User().SetSecurity(100);
  StartCall(true);
  Door().SysopKeysRestricted = true;
  line.ClearSent();
  for (uint8_t key : {scan::kAltC, scan::kAltJ, scan::kAltS, scan::kAltL}) {
    SCOPED_TRACE(int(key));
    EXPECT_EQ(Press(key), -1);
  }
  EXPECT_TRUE(shell.programs.empty());
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(DoorExitInfo().User().Security(), 100);
  EXPECT_FALSE(ScreenSaved());
}

TEST_F(SysopFunctions, DisabledSysopKeysAreNotRead) {
  exit_info.User().SetSecurity(100);
  StartCall(true);
  Door().SysopKeysEnabled = false;
  line.ClearSent();
  for (uint8_t key : {scan::kAltC, scan::kAltJ, scan::kAltS, scan::kAltL}) {
    SCOPED_TRACE(int(key));
    keys.TypeExtended(Now(), key);
    EXPECT_EQ(ExitCodeOf([] { EXPECT_EQ(DispatchSysopKey(), ' '); }), -1);
    EXPECT_TRUE(keys.KeyWaiting());  // not read at all
    keys.ReadKey();
    keys.ReadKey();
  }
  EXPECT_TRUE(shell.programs.empty());
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(DoorExitInfo().User().Security(), 100);
}

}  // namespace
}  // namespace vek
