// The line over the FOSSIL driver, and output and colour, on the fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrom/door_state.h"
#include "kestrom/line.h"
#include "kestrom/output.h"
#include "kestrom/sysop_keys.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

using Calls = std::vector<std::string>;

class Line : public testing_support::DoorFixture {};

// The top three bits of each byte carry the rate and the low five stay at 00011: 300 gives 0x43
// (010 00011) and 9600 gives 0xE3 (111 00011). 110 and 14400 have no rate of their own here and
// fall back to 0x83, the byte of 1200.
TEST_F(Line, SpeedByteTable) {
  struct {
    uint16_t speed;
    uint8_t byte;
  } cases[] = {{300, 0x43},   {600, 0x63},   {1200, 0x83}, {2400, 0xA3}, {4800, 0xC3},
               {9600, 0xE3},  {19200, 0x03}, {38400, 0x23}, {110, 0x83},  {14400, 0x83}};
  for (auto& c : cases) EXPECT_EQ(SpeedParameter(c.speed), c.byte) << c.speed;
}

TEST_F(Line, SpeedZeroIsLocalWithoutADriverCall) {
  StartLibraryOnBoard(false);
  // Cleared by hand after a local start, so that the true checked below can only come from
  // FossilOpen(0).
  Door().LocalMode = false;
  FossilOpen(0);
  EXPECT_TRUE(Door().LocalMode);
  EXPECT_FALSE(CarrierPresent());
  EXPECT_FALSE(CharReady());
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(Line, OpeningAsksTheDriverThenFlowControlThenSpeed) {
  StartLibraryOnBoard(false);
  Door().ComPort = 2;
  FossilOpen(38400);
  EXPECT_FALSE(Door().LocalMode);
  // The order is the rule: initialise, set flow control, then set the speed. The 23 is the byte
  // SpeedParameter gives for 38400.
  EXPECT_EQ(line.calls, (Calls{"04h", "0Fh FB", "00h 23"}));
  EXPECT_EQ(line.initialised_port, 2);
}

TEST_F(Line, DriverThatDoesNotAnswerEndsWithErrorExitCode) {
  struct {
    const char* name;
    uint16_t ax;
    uint8_t revision;
    // How far the opening gets tells which check failed: a wrong AX stops it right after 04h,
    // while revision 0 is refused only once the flow control call has been made.
    Calls calls;
  } cases[] = {{"no signature", 0x0000, 5, {"04h"}},
               {"revision 0", 0x1954, 0, {"04h", "0Fh FB"}}};
  for (auto& c : cases) {
    StartLibraryOnBoard(false);
    line.answer_ax = c.ax;
    line.answer_revision = c.revision;
    // 7 differs from 0 and from the -1 that ExitCodeOf gives when nothing exits, so the code
    // checked must have come from this field.
    Door().ErrorExitCode = 7;
    EXPECT_EQ(ExitCodeOf([] { FossilOpen(2400); }), 7) << c.name;
    EXPECT_EQ(line.calls, c.calls) << c.name;
    EXPECT_NE(testing_support::ScreenText().find("\xFE Fossil driver not found or not compatible"), std::string::npos);
    EXPECT_TRUE(line.Sent().empty());
  }
}

TEST_F(Line, DropLinePulsesDtrAndLeavesItLow) {
  StartLibraryOnBoard(true);
  const uint64_t before = clock.MonotonicMs();
  DropLine();
  EXPECT_EQ(line.calls, (Calls{"06h 1", "06h 0", "06h 1", "06h 0"}));
  // The clock is the fake one, so 750 is exactly the sum of the waits DropLine asks for between
  // its DTR changes.
  EXPECT_EQ(clock.MonotonicMs() - before, 750u);
}

TEST_F(Line, CloseDrainsThenDeinitialises) {
  StartLibraryOnBoard(true);
  FossilClose();
  EXPECT_EQ(line.calls, (Calls{"05h"}));
  line.calls.clear();
  Door().LocalMode = true;
  FossilClose();
  EXPECT_TRUE(line.calls.empty());
}

// A caller's output that drains slowly is waited for; one that never
// drains (a peer that stopped reading, its carrier still up) is left after
// the board's inactivity time, on each path that waits for it.
TEST_F(Line, EveryDrainOfTheOutputEndsAfterTheInactivityTime) {
  enum class Path { Close, EndCall, WaitEachChar };
  struct {
    const char* name;
    Path path;
    // Seconds, as set in the board's configuration. With 0 there the drain is still bounded: the
    // third case expects it to give up after 300 seconds.
    uint16_t inactivity;
    uint64_t drained_at_ms;  // after the start; UINT64_MAX: never
    // The time taken must lie in [least_ms, most_ms). The end of call gets 3000 ms of room instead
    // of 1000, because that path does more than drain, the hang-up's own waits included.
    uint64_t least_ms, most_ms;
  } cases[] = {
      {"close, stuck", Path::Close, 60, UINT64_MAX, 60000, 61000},
      {"close, slow", Path::Close, 60, 5000, 5000, 6000},
      {"close, no time in CONFIG.RA", Path::Close, 0, UINT64_MAX, 300000, 301000},
      {"end of call, stuck", Path::EndCall, 60, UINT64_MAX, 60000, 63000},
      {"end of call, slow", Path::EndCall, 60, 5000, 5000, 8000},
      {"each character waited for, stuck", Path::WaitEachChar, 60, UINT64_MAX, 60000, 61000},
  };
  for (auto& c : cases) {
    config.SetInactivitySeconds(c.inactivity);
    StartLibraryOnBoard(true);
    testing_support::SlowLine slow(line);
    const uint64_t start = clock.MonotonicMs();
    // "Never" is passed on unchanged, because adding the start would wrap around: with a start of
    // 1000 the sum would be 999, a moment already past, and the stuck line would count as drained.
    slow.drained_at_ms = c.drained_at_ms == UINT64_MAX ? UINT64_MAX : start + c.drained_at_ms;
    platform::SetFossilDriver(&slow);
    int code = -1;
    switch (c.path) {
      case Path::Close: FossilClose(); break;
      case Path::EndCall: code = ExitCodeOf([] { EndCall(); }); break;
      case Path::WaitEachChar:
        Door().WaitEachChar = true;
        WriteBoth("x");
        Door().WaitEachChar = false;
        break;
    }
    // The driver pointer is global and slow dies at the end of this iteration, so the fixture's
    // line has to be put back before then.
    platform::SetFossilDriver(&line);
    const uint64_t took = clock.MonotonicMs() - start;
    EXPECT_GE(took, c.least_ms) << c.name;
    EXPECT_LT(took, c.most_ms) << c.name;
    if (c.path == Path::EndCall) {
      EXPECT_EQ(code, Door().ErrorExitCode) << c.name;
    }
    if (c.path == Path::Close) {
      EXPECT_EQ(line.calls.back(), "05h") << c.name;
    }
    // The bound allows four polls for each 50 ms: with most_ms at 6000 that is 6000 / 50 * 4 = 480
    // polls.
    EXPECT_LT(slow.polls_while_full, static_cast<int>(c.most_ms / 50 * 4)) << c.name;  // waiting, not spinning
    line.calls.clear();
  }
}

TEST_F(Line, ReceiveCharWithNothingComingGivesFalse) {
  StartLibraryOnBoard(true);
  line.DropCarrierAt(clock.MonotonicMs() + 10000);
  // Starts as neither 0 nor a received character, so the 0 checked after the false return shows
  // that ReceiveChar clears its result when it fails.
  uint8_t ch = 99;
  EXPECT_FALSE(ReceiveChar(ch));
  EXPECT_EQ(ch, 0);
  line.Send(clock.MonotonicMs(), "x");
  EXPECT_TRUE(ReceiveChar(ch));
  EXPECT_EQ(ch, 'x');
}

class Output : public testing_support::DoorFixture {};

// ANSI numbers colours in another order than the PC attribute: 12 is bright red and gives 1;31, 6
// gives 0;33 and background 3 gives 46. Avatar sends the attribute itself, 7 * 16 + 15 = 0x7F, and
// wins when both modes are on. Foreground 16 leaves the foreground out, so only the background is
// sent.
TEST_F(Output, ColourCodesPerTerminalMode) {
  struct {
    bool ansi, avatar;
    uint8_t fg, bg;
    std::string code;
  } cases[] = {
      {true, false, 15, 7, "\x1b[1;37;47m"},   {false, true, 15, 7, std::string("\x16\x01\x7F", 3)},
      {true, true, 15, 7, "\x16\x01\x7F"},     {true, false, 12, 0, "\x1b[1;31;40m"},
      {true, false, 0, 0, "\x1b[0;30;40m"},    {true, false, 6, 3, "\x1b[0;33;46m"},
      {true, false, 16, 1, "\x1b[44m"},        {false, false, 12, 0, ""},
      {false, true, 2, 0, std::string("\x16\x01\x02", 3)},
  };
  for (auto& c : cases) {
    Door().AnsiMode = c.ansi;
    Door().AvatarMode = c.avatar;
    EXPECT_EQ(ColourCode(c.fg, c.bg).str(), c.code) << int(c.fg) << "," << int(c.bg);
  }
  Door().AnsiMode = true;
  Door().AvatarMode = false;
  // 0x9E is 1001 1110: the low four bits give 14 (bright, 33), the next three give 1 (44), and the
  // top bit is the blink.
  EXPECT_EQ(AttrColourCode(0x9E).str(), "\x1b[1;33;44m");  // blink is dropped
}

TEST_F(Output, ClearScreenByTheCallersSettings) {
  struct {
    const char* name;
    // In the first byte 0x02 allows clearing and 0x08 means ANSI; in the second 0x02 means Avatar.
    // Without the clear bit the caller gets just a line end, even with ANSI on. With it, Avatar is
    // preferred to ANSI, and a caller with neither gets a form feed.
    uint8_t attribute, attribute2;
    std::string sent;
  } cases[] = {
      {"no clear attribute", 0x08, 0x00, "\n\r"},
      {"ansi", 0x0A, 0x00, "\x1b[2J"},
      {"avatar and ansi", 0x0A, 0x02, "\f"},
      {"plain", 0x02, 0x00, "\f"},
  };
  for (auto& c : cases) {
    exit_info.User().SetAttribute(c.attribute);
    exit_info.User().SetAttribute2(c.attribute2);
    StartLibraryOnBoard(true);
    line.ClearSent();
    SendClearScreen();
    EXPECT_EQ(line.Sent(), c.sent) << c.name;
  }
}

TEST_F(Output, LocalCallNeverTouchesTheDriver) {
  StartLibraryOnBoard(false);
  WriteBoth("hello");
  WriteBothLn(" there");
  EXPECT_TRUE(line.Sent().empty());
  EXPECT_TRUE(line.calls.empty());
  EXPECT_EQ(testing_support::ScreenRow(1).substr(0, 11), "hello there");
}

TEST_F(Output, LineEndIsLfCr) {
  StartLibraryOnBoard(true);
  line.ClearSent();
  WriteBothLn("abc");
  EXPECT_EQ(line.Sent(), "abc\n\r");
}

TEST_F(Output, LostCarrierWhileWritingEndsTheCallAfterThatCharacter) {
  StartLibraryOnBoard(true);
  line.ClearSent();
  line.DropCarrierAt(clock.MonotonicMs());
  EXPECT_EQ(ExitCodeOf([] { WriteBoth("abc"); }), 0);
  // The carrier is already gone when "a" is written, so it is tested after a character is sent and
  // not before: "a" goes out, the call ends, and "b" and "c" never follow.
  EXPECT_EQ(line.Sent(), "a");
  EXPECT_EQ(line.calls, (Calls{"06h 1", "06h 0", "06h 1", "06h 0"}));  // a remote end hangs up
  // EXITINFO.BBS is written through EndCall; only the time fields and the
  // creation time may differ.
  for (const std::string& f : testing_support::ChangedFields(exit_info, ReadBackExitInfo()))
    EXPECT_TRUE(f == "CreationTime" || f == "TimeLimit" || f == "Elapsed") << f;
}

TEST_F(Output, FreshLineSendsNothingInColumnOne) {
  StartLibraryOnBoard(true);
  // Brings the cursor to column one, and the ClearSent after it drops this line end, so that what
  // is sent later comes from FreshLine alone.
  WriteBothLn("");
  line.ClearSent();
  FreshLine();
  EXPECT_TRUE(line.Sent().empty());
  WriteBoth("x");
  FreshLine();
  EXPECT_EQ(line.Sent(), "x\n\r");
}

TEST_F(Output, RememberColourTakesTheLocalAttribute) {
  StartLibraryOnBoard(true);
  WriteBoth("\x1b[1;33;44m");
  RememberColour();
  // The escape sequence has been applied to the local screen: 33 is colour 6, and the bright flag
  // adds 8 to make 14; 44 is background 1.
  EXPECT_EQ(Door().SavedColour.Foreground, 14);
  EXPECT_EQ(Door().SavedColour.Background, 1);
  line.ClearSent();
  ResetColour();
  // ResetColour goes to its own colour, cyan on black, and not to the one just remembered.
  EXPECT_EQ(line.Sent(), "\x1b[0;36;40m");
}

}  // namespace
}  // namespace vek
