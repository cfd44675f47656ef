// The status line pages and fields, the sysop's keys and EndCall, checked
// in video memory and in EXITINFO.BBS.
#include <gtest/gtest.h>

#include <string>

#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"
#include "platform/pc/crt.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace scan = platform::scan;
using testing_support::ScreenRow;

// The text of a status row from a column on.
std::string At(int row, int column, std::size_t n) {
  // Screen columns count from 1 and string positions from 0. A column below 1 or beyond 81 makes
  // substr throw on an 80-character row, while an n that runs past the end is just cut short.
  return ScreenRow(row).substr(static_cast<std::size_t>(column - 1), n);
}

class StatusLine : public testing_support::DoorFixture {};

// The 16-bit baud field holds 115200 as 11520 (RemoteAccess 2.x, EleBBS):
// the sysop reads the caller's real speed; every other speed as it stands.
TEST_F(StatusLine, TheSpeedIsShownAsTheCallerHasIt) {
  const struct {
    uint16_t stored;
    const char* shown;
  } cases[] = {{11520, "at 115200 baud"}, {57600, "at 57600 baud"}, {2400, "at 2400 baud"}};
  for (const auto& c : cases) {
    exit_info.SetBaudRate(c.stored);
    StartLibraryOnBoard(true);
    EXPECT_NE(ScreenRow(24).find(c.shown), std::string::npos) << ScreenRow(24);
    // The conversion is for display only. The record is written back to EXITINFO.BBS when the call
    // ends, so changing the field here would hand the board a different speed.
    EXPECT_EQ(DoorExitInfo().BaudRate(), c.stored) << "the field stays as the board wrote it";
  }
}

TEST_F(StatusLine, MainPageFieldsAndColours) {
  StartLibraryOnBoard(true);
  EXPECT_EQ(At(24, 1, 39), "JOE CALLER of Springfield at 38400 baud");
  EXPECT_EQ(At(24, 71, 9), "[Line: 1]");
  EXPECT_EQ(At(25, 1, 12), "Security: 10");
  EXPECT_EQ(At(25, 18, 13), "Time: 60 mins");
  EXPECT_EQ(At(25, 38, 6), "[Ansi]");
  EXPECT_EQ(At(25, 50, 7), "       ");  // a remote call: no [Local]
  EXPECT_EQ(At(25, 71, 9), "[F9]=Help");
  EXPECT_EQ(platform::VideoMemory().Attr(1, 24), 0x1F);  // white on blue from CONFIG.RA
  // The last field ends in column 79, so column 80 shows that the colour covers the whole row and
  // not just the text.
  EXPECT_EQ(platform::VideoMemory().Attr(80, 25), 0x1F);
  EXPECT_TRUE(line.Sent().empty());  // nothing of it reaches the caller
}

// What the line speaks to the caller, as it was told or found out.
TEST_F(StatusLine, MainPageShowsTheCallersCharset) {
  using platform::CallerTerminal, platform::LineCharset;
  // The question mark needs a terminal that was asked and did not answer, flags true and false;
  // one that was never asked, both false, shows plain CP437. Every text is eight wide, so the
  // shorter ones end in a blank that overwrites a "?" or "]" left from before.
  const struct {
    const char* name;
    CallerTerminal terminal;
    const char* field;
  } cases[] = {
      {"forced or found UTF-8", {LineCharset::Utf8, true, true}, "[UTF-8] "},
      {"answered as CP437", {LineCharset::Cp437, true, true}, "[CP437] "},
      {"not asked (,cp437, a serial line)", {LineCharset::Cp437, false, false}, "[CP437] "},
      {"asked, no answer", {LineCharset::Cp437, true, false}, "[CP437?]"},
  };
  for (const auto& c : cases) {
    line.terminal = c.terminal;
    // Page 0 is on show after the first case, and selecting the page on show draws nothing. 99
    // matches no page selected here, so the start has to draw.
    Door().StatusPage = 99;  // drawn afresh
    StartLibraryOnBoard(true);
    EXPECT_EQ(At(25, 61, 8), c.field) << c.name;
    EXPECT_EQ(At(25, 71, 9), "[F9]=Help") << c.name;
  }
  StartLibraryOnBoard(false);
  EXPECT_EQ(At(25, 61, 8), "        ") << "a local call has no line";
}

TEST_F(StatusLine, MarksForSysopNextAvatarLocalAndWantChat) {
  exit_info.SetSysopNext(true);
  exit_info.SetWantChat(true);
  exit_info.User().SetAttribute2(0x02);
  StartLibraryOnBoard(false);
  EXPECT_EQ(At(25, 34, 4), "[SN]");
  EXPECT_EQ(At(25, 44, 6), "[Avat]");
  // [Wantchat] takes ten columns from 50 on, and [Local] would take seven from the same column, so
  // none of it is left to see. It ends in column 59, short of the charset field at 61.
  EXPECT_EQ(At(25, 50, 10), "[Wantchat]");  // written over [Local]
}

TEST_F(StatusLine, ReselectingThePageOnShowDrawsNothing) {
  StartLibraryOnBoard(true);
  DoorExitInfo().User().SetSecurity(99);
  // The page is already 0, so this returns without drawing and the old 10 stays, although the
  // record now holds 99. A changed value reaches the screen through the field's own routine, which
  // draws whatever the page selection thinks.
  ShowStatusPage(0);
  EXPECT_EQ(At(25, 1, 12), "Security: 10");
  ShowSecurityField();
  EXPECT_EQ(At(25, 1, 15), "Security: 99   ");
}

TEST_F(StatusLine, ExtendedPages) {
  exit_info.User().SetFlags(0, 0x81);
  exit_info.User().SetUploads(3);
  exit_info.User().SetDownloads(4);
  exit_info.User().SetMsgsPosted(12);
  exit_info.User().SetHighRead(345);
  exit_info.User().SetGroup(2);
  exit_info.User().SetCredit(50);
  exit_info.SetHandle("Joey");
  exit_info.SetExtraText("likes ratios");
  StartLibraryOnBoard(true);
  struct {
    uint8_t page;
    int row, column;
    std::string text;
  } cases[] = {
      {1, 24, 1, "Voice#: 555-1234"},
      {1, 24, 24, "Lastcall     : 09:15 on 29-Feb-91"},
      {1, 24, 58, "First Call : 15-Jan-90"},
      {1, 25, 1, "Data #: 555-9876"},
      {1, 25, 24, "Times called : 42"},
      {1, 25, 58, "Birthdate  : Invalid"},
      {2, 24, 1, "Uploads: 10k, 3 files"},
      {2, 24, 40, "Downloads: 120k, 4 files"},
      {2, 25, 1, "Flags:  (A): X------X  (B): --------  (C): --------  (D): --------"},
      {3, 24, 1, "Lastcaller: ANN OTHER"},
      {3, 24, 68, "[10:00:00]"},
      {3, 25, 1, "Next event: None, Errorlevel: 0"},
      {3, 25, 48, "Total system calls: 1234"},
      {4, 24, 1, "Msgs Posted   : 12"},
      {4, 24, 30, "Highread : 345"},
      {4, 24, 65, "Group : 2"},
      {4, 25, 1, "Netmailcredit : 50"},
      {4, 25, 30, "Handle   : Joey"},
      {5, 24, 1, "likes ratios"},
      {10, 24, 1, "             KESTROM v2.6 - Door/Communication Programming Unit"},
      {10, 25, 1, "             Vekmark door library for Linux"},
      {6, 24, 1, "  ALT: [C]hat [H]angup [J] Shell [S]ecurity [L]ock-out [N]extOn [R]eturn bbs"},
      {6, 25, 1, "  (ArrUp) Increase Time   (ArrDwn) Decrease time     [F1-F7] Extended Info "},
  };
  // Rows with the same page follow each other. The first one draws it; for the next ones the call
  // finds the page on show and draws nothing, so they check the same drawing. Only as many
  // characters as the expected text has are compared.
  for (auto& c : cases) {
    ShowStatusPage(c.page);
    EXPECT_EQ(At(c.row, c.column, c.text.size()), c.text) << "page " << int(c.page);
  }
  // Page 11 shows the door's own two lines. They are set before the page is selected, since
  // selecting is what draws them.
  Door().UserStatusLine1 = "first line";
  Door().UserStatusLine2 = "second line";
  ShowStatusPage(11);
  EXPECT_EQ(At(24, 1, 10), "first line");
  EXPECT_EQ(At(25, 1, 11), "second line");
}

// "3:00" has four characters and counts as no event, just like an empty time. The errorlevel then
// shows as 0 as well, although 9 is stored; only "23:00", with five, shows both.
TEST_F(StatusLine, NextEventNeedsFiveCharacters) {
  struct {
    const char* time;
    uint8_t errorlevel;
    std::string shown;
  } cases[] = {{"", 9, "Next event: None, Errorlevel: 0"},
               {"3:00", 9, "Next event: None, Errorlevel: 0"},
               {"23:00", 9, "Next event: 23:00, Errorlevel: 9"}};
  for (auto& c : cases) {
    exit_info.SetNextEventTime(c.time);
    exit_info.SetNextEventErrorlevel(c.errorlevel);
    StartLibraryOnBoard(true);
    ShowStatusPage(3);
    EXPECT_EQ(At(25, 1, c.shown.size()), c.shown) << c.time;
  }
}

TEST_F(StatusLine, LockedPagesStillUpdateTheTimeField) {
  StartLibraryOnBoard(true);
  Door().StatusPageLocked = true;
  ShowStatusPage(1);
  // The lock refuses the change of page but does not stop fields being drawn, so the time left
  // keeps counting for the sysop.
  EXPECT_EQ(Door().StatusPage, 0);
  Door().MinutesLeft = 7;
  ShowTimeLeftField();
  // The trailing blanks belong to the field. "Time: 7 mins" is one shorter than "Time: 60 mins",
  // and without the padding the old last letter would remain as "minss".
  EXPECT_EQ(At(25, 18, 15), "Time: 7 mins   ");
}

TEST_F(StatusLine, TimeFieldsAreRedrawnEveryFiveSeconds) {
  StartLibraryOnBoard(true);
  ShowStatusPage(3);
  clock.Advance(5000);
  RefreshStatusTimes();
  EXPECT_EQ(At(24, 68, 10), "[10:00:05]");
  clock.Advance(3000);
  RefreshStatusTimes();
  // The clock now stands at 10:00:08, but only 3 seconds have passed since the last redraw, fewer
  // than the 5 needed, so the row still reads 10:00:05.
  EXPECT_EQ(At(24, 68, 10), "[10:00:05]");
}

TEST_F(StatusLine, StatusLineOffDrawsNothing) {
  StartLibraryOnBoard(true);
  // The start has already drawn the status line, so rows 24 and 25 are blanked first; anything
  // found there later was drawn while the line was off. The window then goes back to rows 1 to 23,
  // where the caller's output belongs.
  platform::CrtSetWindow(1, 24, 80, 25);
  platform::CrtClearWindow();
  platform::CrtSetWindow(1, 1, 80, 23);
  Door().StatusLineOff = true;
  // With the page still at 0 the call below would return early as a reselection, and blank rows
  // would say nothing about StatusLineOff.
  Door().StatusPage = 99;
  ShowStatusPage(0);
  ShowTimeLeftField();
  EXPECT_EQ(ScreenRow(24), std::string(80, ' '));
  EXPECT_EQ(ScreenRow(25), std::string(80, ' '));
}

TEST_F(StatusLine, F10InRow25ThenF1ScrollsTwoLines) {
  StartLibraryOnBoard(true);
  // Page 7 blanks the status rows and gives them to the caller's output. The 30 line ends that
  // follow are more than the 25 rows, so the cursor is sure to reach row 25.
  ShowStatusPage(7);
  EXPECT_EQ(ScreenRow(24), std::string(80, ' '));
  // The caller's output now uses all 25 rows.
  for (int i = 0; i < 30; ++i) WriteBothLn("");
  WriteBoth("MARK");
  EXPECT_EQ(At(25, 1, 4), "MARK");
  // The status line takes rows 24 and 25 back, so the text moves up two rows, from 25 to 23, and
  // the cursor moves with it. It stays in column 5, right behind "MARK"; if it were left at row
  // 25, the "!" would land in the status line.
  ShowStatusPage(0);
  EXPECT_EQ(At(23, 1, 4), "MARK");
  EXPECT_EQ(At(24, 1, 10), "JOE CALLER");
  EXPECT_EQ(platform::CrtWhereY(), 23);
  EXPECT_EQ(platform::CrtWhereX(), 5);
  WriteBoth("!");
  EXPECT_EQ(At(23, 1, 5), "MARK!");
}

// Dates are month, day, year. The month is checked to be 1 to 12, but the day is not checked
// against the calendar: 1991 had no 29 February and it is still shown. "1-1-91" is refused because
// its fields lack their two digits.
TEST_F(StatusLine, DisplayDates) {
  struct {
    const char* date;
    const char* shown;
  } cases[] = {{"02-29-91", "29-Feb-91"}, {"13-01-91", "Invalid"}, {"00-01-91", "Invalid"},
               {"12-31-99", "31-Dec-99"}, {"1-1-91", "Invalid"},   {"", "Invalid"}};
  for (auto& c : cases) EXPECT_EQ(DisplayDate(c.date), c.shown) << c.date;
}

class SysopKeys : public testing_support::DoorFixture {
 protected:
  // Queues the key as typed now and lets GetKey meet it. The result is the exit code if the key
  // ended the program, or -1 if GetKey returned.
  int Press(uint8_t scan_code) {
    keys.TypeExtended(clock.MonotonicMs(), scan_code);
    return ExitCodeOf([] { GetKey(); });
  }
};

TEST_F(SysopKeys, ReturnToBoardKeepsTheLineUp) {
  StartLibraryOnBoard(true);
  EXPECT_EQ(Press(scan::kAltR), 0);
  // The board takes the call over, so the line must survive the exit. In local mode the closing
  // code makes no driver calls, which is why the list below is empty.
  EXPECT_TRUE(Door().LocalMode);
  EXPECT_TRUE(line.calls.empty());  // no DTR pulse, no deinitialisation
  EXPECT_EQ(testing_support::ChangedFields(exit_info, ReadBackExitInfo()), (std::vector<std::string>{"CreationTime"}));
}

TEST_F(SysopKeys, HangUpDropsTheLineAndWritesExitInfo) {
  clock.SetTime({10, 0, 0, 0});
  StartLibraryOnBoard(true);
  // 61 seconds make one full minute: the time limit goes from 60 to 59, the elapsed time from 5 to
  // 6, and the creation time from 10:00 to 10:01.
  clock.Advance(61000);
  Door().ErrorExitCode = 0;
  EXPECT_EQ(Press(scan::kAltH), 0);
  EXPECT_EQ(line.calls, (std::vector<std::string>{"06h 1", "06h 0", "06h 1", "06h 0"}));
  const ExitInfo back = ReadBackExitInfo();
  EXPECT_EQ(testing_support::ChangedFields(exit_info, back),
            (std::vector<std::string>{"Elapsed", "TimeLimit", "CreationTime"}));
  EXPECT_EQ(back.TimeLimit(), 59);
  EXPECT_EQ(back.User().Elapsed(), 6);
  EXPECT_EQ(back.CreationTime(), "10:01");
}

// How a line ends on each kind of line: the driver calls and the time they
// took on the clock.
struct LineEnd {
  const char* name;
  bool dtr_wire;
  std::vector<std::string> calls;
  uint64_t waited_ms;
};

class LineEnds : public SysopKeys {
 protected:
  // A remote call on a serial line with its modem, or on a line without.
  void StartOnLine(bool dtr_wire) {
    StartLibraryOnBoard(true);
    // Drops the driver calls of the start, so that the lists compared later hold only those that
    // end the line.
    line.calls.clear();
    line.dtr_wire = dtr_wire;
  }
};

// EXITINFO.BBS is written before the line drops, on every line, so that a
// board or a watchdog that acts on the hang-up at once finds it; a line
// without a DTR wire is dropped at once, without the modem's pulse and its
// 750 ms of waits; a serial line keeps them.
TEST_F(LineEnds, HangUpWritesExitInfoBeforeTheLineDrops) {
  const LineEnd cases[] = {
      {"serial line", true, {"06h 1", "06h 0", "06h 1", "06h 0"}, 750},
      {"socket, telnet, stdio or pipe", false, {"06h 0"}, 0},
  };
  for (const LineEnd& c : cases) {
    StartOnLine(c.dtr_wire);
    std::vector<std::string> security_at_drop;
    // Changed in memory only. Reading 42 back from the file therefore proves that the file was
    // written after this point.
    DoorExitInfo().User().SetSecurity(42);
    // Runs at each DTR change and reads the file as it is at that moment. The first entry is the
    // one that counts, since a board may act on the first drop.
    line.on_dtr = [&](bool) { security_at_drop.push_back(std::to_string(ReadBackExitInfo().User().Security())); };
    const uint64_t before = clock.MonotonicMs();
    EXPECT_EQ(Press(scan::kAltH), 0) << c.name;
    EXPECT_EQ(line.calls, c.calls) << c.name;
    EXPECT_EQ(clock.MonotonicMs() - before, c.waited_ms) << c.name;
    // Stops here if DTR was never touched, because front() on an empty vector is undefined.
    ASSERT_FALSE(security_at_drop.empty()) << c.name;
    EXPECT_EQ(security_at_drop.front(), "42") << c.name << ": EXITINFO.BBS written before the line dropped";
    // The lambda refers to security_at_drop, which ends with this iteration, so it must not stay
    // installed.
    line.on_dtr = nullptr;
  }
}

// The normal close after Enter: a serial line waits the modem's 200 ms; a
// line without a DTR wire waits only until what was sent has left (the
// driver's own wait, at most a second), and neither is pulsed.
TEST_F(LineEnds, TheNormalCloseWaitsForAModemOnlyOnASerialLine) {
  const LineEnd cases[] = {
      {"serial line", true, {"05h"}, 200},
      {"socket, telnet, stdio or pipe", false, {"sent? 1000", "05h"}, 0},
  };
  for (const LineEnd& c : cases) {
    StartOnLine(c.dtr_wire);
    const uint64_t before = clock.MonotonicMs();
    FossilClose();
    EXPECT_EQ(line.calls, c.calls) << c.name;
    EXPECT_EQ(clock.MonotonicMs() - before, c.waited_ms) << c.name;
  }
}

TEST_F(SysopKeys, KeepExitTimesLeavesTheTimeFields) {
  StartLibraryOnBoard(true);
  // A minute passes, which would normally change Elapsed and TimeLimit. The new security level
  // shows that the rest of the record is still written.
  clock.Advance(61000);
  Door().KeepExitTimes = true;
  DoorExitInfo().User().SetSecurity(5);
  EXPECT_EQ(Press(scan::kAltH), 0);
  EXPECT_EQ(testing_support::ChangedFields(exit_info, ReadBackExitInfo()),
            (std::vector<std::string>{"Security", "CreationTime"}));
}

TEST_F(SysopKeys, RestrictedKeysRefuseHangUpButNotReturn) {
  StartLibraryOnBoard(true);
  Door().SysopKeysRestricted = true;
  EXPECT_EQ(Press(scan::kAltH), -1);
  EXPECT_EQ(Press(scan::kAltN), -1);
  // Alt-N does not end the program even when it is allowed, so the -1 above cannot show a refusal;
  // the untouched flag does.
  EXPECT_FALSE(DoorExitInfo().SysopNext());
  EXPECT_EQ(Press(scan::kF1 + 2), -1);
  // Choosing a status page is no restricted key. F1 stands for page 0, so F3, two codes on, gives
  // page 2.
  EXPECT_EQ(Door().StatusPage, 2);
  EXPECT_EQ(Press(scan::kAltR), 0);
}

TEST_F(SysopKeys, SysopNextTogglesAndShowsItsMark) {
  StartLibraryOnBoard(true);
  Press(scan::kAltN);
  EXPECT_TRUE(DoorExitInfo().SysopNext());
  EXPECT_EQ(At(25, 34, 4), "[SN]");
  Press(scan::kAltN);
  EXPECT_EQ(At(25, 34, 4), "    ");
}

TEST_F(SysopKeys, ArrowsChangeTheTime) {
  StartLibraryOnBoard(true);
  // Leaves the main page, so that the return to page 0 below must be the arrow key's doing; the
  // time field it redraws is on that page.
  ShowStatusPage(1);
  Press(scan::kUp);
  EXPECT_EQ(Door().StatusPage, 0);  // the main page first
  EXPECT_EQ(Door().MinutesLeft, 61);
  // Each minute given is also taken off the minutes used, 60 + 5 becoming 61 + 4, so their sum
  // stays the same.
  EXPECT_EQ(Door().MinutesUsed, 4);
  EXPECT_EQ(At(25, 18, 15), "Time: 61 mins  ");
  Door().RawMode = true;
  Press(scan::kDown);
  // In raw mode the arrow does not act as a time key, so the 61 from before stands.
  EXPECT_EQ(Door().MinutesLeft, 61);
}

TEST_F(SysopKeys, UpFromOneWarnsOfTwoMinutes) {
  exit_info.SetTimeLimit(1);
  StartLibraryOnBoard(true);
  line.ClearSent();
  EXPECT_EQ(Press(scan::kUp), -1);
  EXPECT_EQ(Door().MinutesLeft, 2);
  // The warning goes by the minutes left after the change, so reaching 2 from below sets it off
  // too.
  EXPECT_NE(line.Sent().find("  WARNING -- Only 2 minute(s) remaining for this call!"), std::string::npos);
}

TEST_F(SysopKeys, DownFromOneEndsTheCall) {
  exit_info.SetTimeLimit(1);
  StartLibraryOnBoard(true);
  EXPECT_EQ(Press(scan::kDown), 0);
  EXPECT_NE(line.Sent().find("  Sorry, daily time limit exeeded, call back tomorrow!"), std::string::npos);
  // Going from 1 to 0 ends the call through the same path as time running out, and the 0 is what
  // the board reads back.
  EXPECT_EQ(ReadBackExitInfo().TimeLimit(), 0);
}

TEST_F(SysopKeys, DisabledKeysAreNotRead) {
  StartLibraryOnBoard(true);
  Door().SysopKeysEnabled = false;
  keys.TypeExtended(clock.MonotonicMs(), scan::kAltH);
  EXPECT_EQ(DispatchSysopKey(), ' ');
  // The key is not consumed while the sysop's keys are off. It stays queued, and the same
  // keystroke hangs up as soon as they are enabled again.
  EXPECT_TRUE(keys.KeyWaiting());
  Door().SysopKeysEnabled = true;
  EXPECT_EQ(ExitCodeOf([] { DispatchSysopKey(); }), 0);
}

TEST_F(SysopKeys, OtherKeysGoToTheInstalledHandler) {
  // Static, because the handler is a plain function pointer: a lambda that captured a local could
  // not be converted to one.
  static uint8_t seen = 0;
  SetMoreSysopKeys([](uint8_t code) {
    seen = code;
    return true;
  });
  StartLibraryOnBoard(true);
  Press(scan::kAltC);
  // The handler is not part of the fixture, so it is taken out again before later tests press
  // keys.
  SetMoreSysopKeys(nullptr);
  EXPECT_EQ(seen, scan::kAltC);
}

TEST_F(SysopKeys, EndCallDrawsTheBoxThenClears) {
  StartLibraryOnBoard(true);
  EXPECT_EQ(ExitCodeOf([] { EndCall(); }), 0);
  EXPECT_EQ(platform::CrtTextAttr(), 7);
  EXPECT_EQ(ScreenRow(12), std::string(80, ' '));  // the window was cleared after the box
}

}  // namespace
}  // namespace vek
