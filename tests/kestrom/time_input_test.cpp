// Input, time keeping and inactivity on the fake clock, keyboard and line:
// nothing here sleeps.
#include <gtest/gtest.h>

#include <string>

#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/output.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace scan = platform::scan;

// Drives the door library on a fake clock and checks when it warns, when it ends the call and
// which key or line of input it hands back. Keys and carrier loss are queued with a time, and
// GetKey then moves the fake clock on until something arrives or the call ends. Values in config
// and exit_info are set before StartLibraryOnBoard, the flags of Door() after it. Unless a test
// changes them, a call starts at 10:00:00 with 60 minutes left and 5 used.
class TimeAndInput : public testing_support::DoorFixture {
 protected:
  // Runs GetKey; its key, or 1000 + the exit code when the call ended.
  int KeyOrExit() {
    // A negative code means that GetKey returned normally. An end with exit code 0 gives 1000,
    // which no byte can equal, so it cannot be mistaken for the 0 of an extended key.
    int key = -1;
    int code = ExitCodeOf([&] { key = GetKey(); });
    return code >= 0 ? 1000 + code : key;
  }
  uint64_t Elapsed() { return clock.MonotonicMs() - start_ms_; }
  // Call it after StartLibraryOnBoard, so that Elapsed measures the wait alone.
  void MarkStart() { start_ms_ = clock.MonotonicMs(); }
  uint64_t start_ms_ = 0;
};

// Both texts are searched for byte by byte in what was sent, so they must keep the library's exact
// spelling.
const char kWarning[] = "You are about to disconnected for inactivity!";
const char kTimeout[] = "Inactivity timeout - disconnecting...";

TEST_F(TimeAndInput, SilenceIsWarnedAt285AndEndedAt300) {
  StartLibraryOnBoard(true);
  MarkStart();
  EXPECT_EQ(KeyOrExit(), 1000);
  EXPECT_GE(Elapsed(), 300000u);
  EXPECT_LT(Elapsed(), 301000u);
  const std::string sent = line.Sent();
  const std::size_t warning = sent.find(kWarning);
  ASSERT_NE(warning, std::string::npos);
  // The colour sequence in front of the text is ten bytes long, so the three control bytes begin
  // 13 bytes before it.
  EXPECT_EQ(sent.substr(warning - 3 - 10, 3), "\a\n\r");  // BEL LF CR, then the light red
  EXPECT_NE(sent.find(kTimeout, warning), std::string::npos);
  // The end went through EndCall: EXITINFO.BBS was written, with five
  // minutes counted and nothing else changed.
  const ExitInfo back = ReadBackExitInfo();
  EXPECT_EQ(testing_support::ChangedFields(exit_info, back),
            (std::vector<std::string>{"Elapsed", "TimeLimit", "CreationTime"}));
  // Five minute steps passed: 60 - 5 = 55 minutes left, and 5 + 5 = 10 used.
  EXPECT_EQ(back.TimeLimit(), 55);
  EXPECT_EQ(back.User().Elapsed(), 10);
  EXPECT_EQ(back.CreationTime(), "10:05");
}

TEST_F(TimeAndInput, KeyJustBeforeTheWarningComesWithoutOne) {
  StartLibraryOnBoard(true);
  // 100 ms short of the warning at 285 s.
  line.Send(clock.MonotonicMs() + 284900, "k");
  EXPECT_EQ(KeyOrExit(), 'k');
  EXPECT_EQ(line.Sent().find(kWarning), std::string::npos);
}

TEST_F(TimeAndInput, KeyInTheGraceIsReturnedAfterTheColourIsRestored) {
  StartLibraryOnBoard(true);
  WriteBoth("\x1b[1;32;40m");
  // Cleared after the colour is set, so the sequence found at the end can only come from the
  // restore and not from the write above.
  line.ClearSent();
  line.Send(clock.MonotonicMs() + 290000, "k");
  EXPECT_EQ(KeyOrExit(), 'k');
  const std::string sent = line.Sent();
  ASSERT_NE(sent.find(kWarning), std::string::npos);
  // Ten is the length of the sequence. Finding it at the very end also shows that nothing was sent
  // after the restore.
  EXPECT_EQ(sent.substr(sent.size() - 10), "\x1b[1;32;40m");
  EXPECT_EQ(sent.find(kTimeout), std::string::npos);
}

TEST_F(TimeAndInput, SysopIsSubjectToTheSameTimeOutInALocalCall) {
  StartLibraryOnBoard(false);
  MarkStart();
  EXPECT_EQ(KeyOrExit(), 1000);
  EXPECT_GE(Elapsed(), 300000u);
  EXPECT_NE(ReadBackExitInfo().bytes, exit_info.bytes);  // through EndCall
}

TEST_F(TimeAndInput, TimeOutBelowTheGraceWarnsAtOnceAndEndsFifteenSecondsLater) {
  struct {
    uint16_t timeout, first_wait;
  } waits[] = {{0, 0}, {10, 0}, {15, 0}, {16, 1}, {300, 285}, {65535, 65520}};
  // The first wait is the time-out less the 15 seconds of grace, held at 0 instead of wrapping
  // round: 16 gives 1, while 10 gives 0.
  for (auto& w : waits) EXPECT_EQ(FirstInactivityWait(w.timeout), w.first_wait) << w.timeout;
  config.SetInactivitySeconds(10);
  StartLibraryOnBoard(true);
  MarkStart();
  EXPECT_EQ(KeyOrExit(), 1000);
  // With a time-out of 10 the first wait is 0 and the grace still runs in full, so the end comes
  // after 15 s and not after 10.
  EXPECT_GE(Elapsed(), 15000u);
  EXPECT_LT(Elapsed(), 16000u);
}

// A sysop who sets the time-out to 0 means "off": the caller (or the sysop
// in a local call) may take as long as the call's time allows.
TEST_F(TimeAndInput, TimeOutOfZeroIsNoTimeOut) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    config.SetInactivitySeconds(0);
    StartLibraryOnBoard(remote);
    line.ClearSent();
    // Far beyond the usual 300 s but inside the 60 minutes of the call, so only an inactivity
    // time-out could end it. The minutes go on counting meanwhile: 60 - 50 = 10 are left.
    const uint64_t later = clock.MonotonicMs() + 50 * 60000;  // 50 minutes of silence
    if (remote)
      line.Send(later, "k");
    else
      keys.Type(later, 'k');
    EXPECT_EQ(KeyOrExit(), 'k');
    EXPECT_GE(clock.MonotonicMs(), later);
    EXPECT_EQ(line.Sent().find(kWarning), std::string::npos);
    EXPECT_EQ(line.Sent().find(kTimeout), std::string::npos);
    EXPECT_EQ(Door().MinutesLeft, 10);
  }
  // Without a time-out a caller who hangs up still ends the call.
  StartLibraryOnBoard(true);
  // The time-out is still 0 here, so the loss of carrier is what ends the wait.
  line.DropCarrierAt(clock.MonotonicMs() + 1000);
  EXPECT_EQ(KeyOrExit(), 1000);
}

TEST_F(TimeAndInput, InactivityAcrossMidnightIsNotCutShort) {
  clock.SetTime({23, 58, 0, 0});
  StartLibraryOnBoard(true);
  // 200 s is below the 285 s of the first wait, so a warning here would mean that the fall from
  // 23:59 to 00:00 had been taken for elapsed time.
  line.Send(clock.MonotonicMs() + 200000, "k");  // at 00:01:20
  EXPECT_EQ(KeyOrExit(), 'k');
  EXPECT_EQ(line.Sent().find(kWarning), std::string::npos);
}

TEST_F(TimeAndInput, SetDeadlineAcrossTheHourAndMidnight) {
  struct {
    platform::TimeOfDay now;
    uint16_t minutes, seconds;
    ClockTime at;
  } cases[] = {
      {{10, 59, 45, 0}, 0, 90, {11, 1, 15}},
      {{23, 59, 50, 0}, 0, 20, {0, 0, 10}},
      {{10, 58, 0, 0}, 3, 0, {11, 1, 0}},
      {{23, 30, 0, 0}, 45, 0, {0, 15, 0}},
  };
  for (auto& c : cases) {
    clock.SetTime(c.now);
    // Time keeping is restarted after the clock is set, so each row counts from its own time and
    // not from where the row before left off.
    StartTimeKeeping();
    Deadline d;
    SetDeadline(d, c.minutes, c.seconds);
    EXPECT_EQ(d.At.Hour, c.at.Hour);
    EXPECT_EQ(d.At.Minute, c.at.Minute);
    EXPECT_EQ(d.At.Second, c.at.Second);
    EXPECT_FALSE(DeadlineReached(d));  // an early hour of the next day is not reached yet
    // Stops one millisecond short, 89999 ms for the first row. The deadline counts as reached at
    // its exact moment, not only after it.
    clock.Advance((c.minutes * 60u + c.seconds) * 1000u - 1);
    EXPECT_FALSE(DeadlineReached(d));
    clock.Advance(1);
    EXPECT_TRUE(DeadlineReached(d));
  }
}

TEST_F(TimeAndInput, TimeOfDayTextHasLeadingZeros) {
  clock.SetTime({9, 5, 7, 0});
  EXPECT_EQ(TimeOfDayText(), "09:05:07");
}

TEST_F(TimeAndInput, EveryMinuteCountsOnceAndTheStatusShowsIt) {
  StartLibraryOnBoard(true);
  line.Send(clock.MonotonicMs() + 150000, "k");  // 10:02:30
  EXPECT_EQ(KeyOrExit(), 'k');
  // Only the steps at 10:01 and 10:02 count, the half minute after them does not: 60 - 2 = 58 left
  // and 5 + 2 = 7 used.
  EXPECT_EQ(Door().MinutesLeft, 58);
  EXPECT_EQ(Door().MinutesUsed, 7);
  // The trailing blanks are part of the 16 columns compared.
  EXPECT_EQ(testing_support::ScreenRow(25).substr(17, 16), "Time: 58 mins   ");
}

TEST_F(TimeAndInput, MinutesOwedAreAllCountedAtTheNextTick) {
  StartLibraryOnBoard(true);
  clock.Advance(5 * 60000);
  Tick();
  EXPECT_EQ(Door().MinutesLeft, 55);
}

TEST_F(TimeAndInput, AClockSetBackAcrossAMinuteCountsOneMinuteNotFiftyNine) {
  StartLibraryOnBoard(true);  // 10:00:00, 60 minutes left
  clock.Advance(30000);
  Tick();
  // The minute goes from 0 back to 59. Taken as a forward difference within the hour, that would
  // be 59 minutes; it has to count as one step.
  clock.SetTime({9, 59, 58, 0});  // a time correction steps the clock back
  clock.Advance(1000);
  Tick();
  EXPECT_EQ(Door().MinutesLeft, 59) << "the wall clock's minute changed once";
  clock.Advance(61000);  // 10:01:00 again, a minute later
  // From 9:59 to 10:01 the minute changes twice, so 59 becomes 57.
  Tick();
  EXPECT_EQ(Door().MinutesLeft, 57);
}

TEST_F(TimeAndInput, FrozenTimeCountsNothingButStillWarns) {
  exit_info.SetTimeLimit(2);
  StartLibraryOnBoard(true);
  Door().TimeFrozen = true;
  // Drops what the start may have sent, so both warnings below come from the two ticks.
  line.ClearSent();
  clock.Advance(10 * 60000);
  Tick();
  EXPECT_EQ(Door().MinutesLeft, 2);
  EXPECT_EQ(Door().MinutesUsed, 5);
  clock.Advance(60000);
  Tick();
  const std::string sent = line.Sent();
  const std::string warning = "  WARNING -- Only 2 minute(s) remaining for this call!";
  const std::size_t first = sent.find(warning);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(sent.find(warning, first + 1), std::string::npos);  // once per frozen step
}

TEST_F(TimeAndInput, WarningsAtTwoAndOneThenTimeUp) {
  exit_info.SetTimeLimit(3);
  StartLibraryOnBoard(true);
  line.ClearSent();
  clock.Advance(60000);
  Tick();
  clock.Advance(60000);
  Tick();
  clock.Advance(60000);
  // The third step brings the minutes to 0 and ends the call inside Tick, so it must run under
  // ExitCodeOf.
  EXPECT_EQ(ExitCodeOf([] { Tick(); }), 0);
  const std::string sent = line.Sent();
  const std::size_t two = sent.find("Only 2 minute(s)");
  const std::size_t one = sent.find("Only 1 minute(s)");
  const std::size_t up = sent.find("  Sorry, daily time limit exeeded, call back tomorrow!");
  EXPECT_NE(two, std::string::npos);
  // npos is the largest value, so a missing second warning would pass this line, but the next one
  // would then fail. The last text needs its own test against npos.
  EXPECT_GT(one, two);
  EXPECT_GT(up, one);
  EXPECT_NE(up, std::string::npos);
  EXPECT_EQ(ReadBackExitInfo().TimeLimit(), 0);
}

TEST_F(TimeAndInput, NoMinutesLeftAtStartEndsAtTheFirstMinuteStep) {
  exit_info.SetTimeLimit(0);
  StartLibraryOnBoard(true);
  // The key is due at 120 s, but the step at 60 s takes 0 minutes to -1 and ends the call first.
  // The 6 minutes used below show that just one step was counted.
  line.Send(clock.MonotonicMs() + 120000, "k");
  EXPECT_EQ(KeyOrExit(), 1000);
  EXPECT_NE(line.Sent().find("Sorry, daily time limit exeeded"), std::string::npos);
  const ExitInfo back = ReadBackExitInfo();
  EXPECT_EQ(back.TimeLimit(), -1);
  EXPECT_EQ(back.User().Elapsed(), 6);
}

TEST_F(TimeAndInput, NoTimeLimitNeitherWarnsNorEnds) {
  exit_info.SetTimeLimit(1);
  StartLibraryOnBoard(true);
  Door().NoTimeLimit = true;
  line.ClearSent();
  clock.Advance(3 * 60000);
  Tick();
  // Counting goes on below zero, 1 - 3 = -2; the flag holds back only the warnings and the end.
  EXPECT_EQ(Door().MinutesLeft, -2);
  EXPECT_TRUE(line.Sent().empty());
}

TEST_F(TimeAndInput, RemoteInputFilters) {
  // A refused byte becomes a blank and is not dropped, so GetKey still returns. Lenient input lets
  // 200 and the backslash through but not ESC or TAB; raw mode lets ESC through.
  struct {
    uint8_t in;
    bool lenient, raw;
    uint8_t out;
  } cases[] = {
      {27, true, false, ' '},   {27, false, false, ' '},   {200, true, false, 200},
      {200, false, false, ' '}, {'\\', true, false, '\\'}, {'\\', false, false, ' '},
      {13, true, false, 13},    {8, true, false, 8},       {10, true, false, 10},
      {9, true, false, ' '},    {13, false, false, ' '},   {27, true, true, 27},
      {'a', false, false, 'a'}, {127, false, false, 127},
  };
  StartLibraryOnBoard(true);
  for (auto& c : cases) {
    Door().LenientInput = c.lenient;
    Door().RawMode = c.raw;
    line.Send(clock.MonotonicMs(), std::string(1, static_cast<char>(c.in)));
    // Compared as numbers, so 200 has to come back as 200 and not as a negative char.
    EXPECT_EQ(KeyOrExit(), c.out) << int(c.in) << " lenient " << c.lenient << " raw " << c.raw;
  }
}

TEST_F(TimeAndInput, LocalExtendedKeyIsDispatchedAndGivesZero) {
  StartLibraryOnBoard(true);
  keys.TypeExtended(clock.MonotonicMs() + 1000, scan::kF1 + 1);
  // The zero tells the caller that there is no character to use; the key's effect shows in the
  // status lines instead.
  EXPECT_EQ(KeyOrExit(), 0);
  EXPECT_EQ(Door().StatusPage, 1);
  EXPECT_EQ(testing_support::ScreenRow(24).substr(0, 16), "Voice#: 555-1234");
  keys.Type(clock.MonotonicMs(), 'L');
  EXPECT_EQ(KeyOrExit(), 'L');  // an ordinary local key is the caller's key
}

TEST_F(TimeAndInput, ReadLineEditsWithinItsMaximum) {
  StartLibraryOnBoard(true);
  line.ClearSent();
  const uint64_t t = clock.MonotonicMs();
  line.Send(t, std::string("\b\x7f\b") + "abcdefg\r");
  Text result;
  ReadLine(result, 5, "10");
  EXPECT_EQ(result, "abcde");
  // The preset "10" is shown first, and two erasures of backspace, blank, backspace remove it. The
  // third erase key finds an empty line and sends nothing, and "f" and "g" are past the maximum of
  // 5 and are not echoed.
  EXPECT_EQ(line.Sent(), "10\b \b\b \babcde\n\r");
}

}  // namespace
}  // namespace vek
