// The Ctrl-F and Ctrl-K macro codes: every code's text from a caller's record
// with known fields, the date rule, and Ctrl-K X ending the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kestrom/door_state.h"
#include "kestrom/macro_codes.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

class MacroCodes : public testing_support::DoorFixture {
 protected:
  // A caller whose every field shows a different value.
  void StartWithKnownCaller() {
    // user has to be a view into exit_info and not a copy, because the setters below must change
    // the record that StartLibraryOnBoard then takes.
    auto user = exit_info.User();
    user.SetName("JOHN SMITH");
    user.SetFlags(0, 0x81);
    user.SetFlags(1, 0x00);
    user.SetFlags(2, 0xFF);
    // Flags are shown lowest bit first, so 0x02 becomes "-X------". 0x81 reads the same from both
    // ends and could not reveal a reversed order.
    user.SetFlags(3, 0x02);
    user.SetCredit(65535);  // unsigned: never shown as -1
    user.SetMsgsPosted(12);
    user.SetHighRead(345);
    user.SetUploads(3);
    user.SetDownloads(4);
    user.SetScreenLength(23);
    // Bits 1, 3 and 6 are on while 2 and 7 stay off, so that the table below sees both ON and OFF
    // from this byte. The second attribute does the same with bits 0 and 2 on and bit 1 off.
    user.SetAttribute(0x08 | 0x02 | 0x40);  // ANSI, clear screen, bit 6
    user.SetAttribute2(0x01 | 0x04);
    exit_info.SetHandle("Joey");
    exit_info.SetExtraDate("12-25-99");
    exit_info.SetTotalCalls(70000);
    exit_info.SetExtraCount1(7);
    exit_info.SetExtraCount2(8);
    exit_info.SetNextEventTime("23:30");
    StartLibraryOnBoard(true);
    // These are set after the start, because the start fills the time left from the record's time
    // limit and would overwrite them. They are negative to show that the codes print them with a
    // sign.
    Door().MinutesUsed = -3;
    Door().MinutesLeft = -2;
    Door().LineNumber = 3;
  }
};

// Values that the helper does not set, such as the town and the phone numbers, come from the
// fixture's own record. "ON " is padded to the width of "OFF", and a code without a meaning gives
// an empty text instead of an error.
TEST_F(MacroCodes, EveryUserCode) {
  StartWithKnownCaller();
  const struct {
    char code;
    std::string text;
  } cases[] = {
      {'A', "JOHN SMITH"},
      {'B', "Springfield"},
      {'C', ""},  // the password is never shown
      {'D', "555-9876"},
      {'E', "555-1234"},
      {'F', "29-Feb-91"},
      {'G', "09:15"},
      {'H', "X------X"},
      {'I', "--------"},
      {'J', "XXXXXXXX"},
      {'K', "-X------"},
      {'L', "65535"},
      {'M', "12"},
      {'N', "345"},
      {'O', "10"},
      {'P', "42"},
      {'Q', "3"},
      {'R', "10"},
      {'S', "4"},
      {'T', "120"},
      {'U', "-3"},  // signed
      {'V', "23"},
      {'W', "John"},
      {'X', "ON "},  // bit 3
      {'Y', "OFF"},  // bit 2
      {'Z', "ON "},  // bit 1
      {'0', "ON "},  // bit 6
      {'1', "OFF"},  // bit 7
      {'2', "ON "},  // second attribute, bit 0
      {'3', "Joey"},
      {'4', "15-Jan-90"},
      {'5', "Invalid"},  // 13-01-70: no month 13
      {'6', "25-Dec-99"},
      {'7', ""},
      {'8', "OFF"},  // second attribute, bit 1
      {'9', "3:4"},
      {':', "10:120"},
      {';', "ON "},  // second attribute, bit 2
      {'a', ""},     // codes are upper case
      {'\x1a', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandUserCode(c.code).str(), c.text) << "Ctrl-F " << c.code;
}

// X is not in this table because it ends the call; it has a test of its own below. O and Q both
// show the time left, and 70000 shows that the call count is not cut to 16 bits.
TEST_F(MacroCodes, EverySystemCode) {
  StartWithKnownCaller();  // Monday 4 March 1991, 10:00
  const struct {
    char code;
    std::string text;
  } cases[] = {
      {'A', "70000"},
      {'B', "ANN OTHER"},
      {'C', ""},
      {'F', "7"},
      {'G', "Monday"},
      {'I', "10:00"},
      {'J', "04-Mar-91"},
      {'L', "0"},
      {'N', "0"},
      {'P', "0"},
      {'O', "-2"},  // signed
      {'Q', "-2"},
      {'R', "38400"},
      {'S', "Mon"},
      {'T', "8"},
      {'V', "23:30"},
      {'W', "3"},
      {'Z', ""},
      {'j', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandSystemCode(c.code).str(), c.text) << "Ctrl-K " << c.code;
}

// Ctrl-K R gives the caller's speed as a person reads it: 115200 for the
// 11520 that 2.x boards store.
TEST_F(MacroCodes, TheSpeedCodeGives115200ForTheStored11520) {
  StartWithKnownCaller();
  DoorExitInfo().SetBaudRate(11520);
  EXPECT_EQ(ExpandSystemCode('R').str(), "115200");
  DoorExitInfo().SetBaudRate(19200);
  EXPECT_EQ(ExpandSystemCode('R').str(), "19200");
}

TEST_F(MacroCodes, DaysOfTheWeek) {
  StartLibraryOnBoard(false);
  const char* const full[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const char* const short_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Day 0 is Sunday 3 March and day 6 is Saturday 9 March, so the day of the month stays one digit
  // and the "0" put before it below is right for the whole loop.
  for (uint16_t day = 0; day < 7; ++day) {
    // 3 March 1991 was a Sunday.
    platform::FakeClock on_day{platform::CalendarDate{1991, 3, static_cast<uint16_t>(3 + day), day},
                               platform::TimeOfDay{23, 59, 59, 0}};
    // The clock is replaced for this pass only. on_day is declared first so that it outlives the
    // scope that uses it. At 23:59:59 the time is shown as 23:59: seconds are cut off, not
    // rounded.
    platform::ScopedClock use(on_day);
    EXPECT_EQ(ExpandSystemCode('G').str(), full[day]);
    EXPECT_EQ(ExpandSystemCode('S').str(), short_names[day]);
    EXPECT_EQ(ExpandSystemCode('J').str(), "0" + std::to_string(3 + day) + "-Mar-91");
    EXPECT_EQ(ExpandSystemCode('I').str(), "23:59");
  }
}

// Years from 2000 on would expose a year counted from 1900, which would give 126 for 2026 instead
// of 26.
TEST_F(MacroCodes, TodayInLaterYearsAndMonths) {
  StartLibraryOnBoard(false);
  const struct {
    platform::CalendarDate date;
    std::string text;
  } cases[] = {
      {{2026, 12, 23, 3}, "23-Dec-26"},
      {{2005, 1, 9, 0}, "09-Jan-05"},  // the year's last two digits, with its 0
      {{2000, 10, 31, 2}, "31-Oct-00"},
  };
  for (const auto& c : cases) {
    platform::FakeClock then{c.date, platform::TimeOfDay{8, 5, 0, 0}};
    platform::ScopedClock use(then);
    EXPECT_EQ(ExpandSystemCode('J').str(), c.text);
  }
}

// The record holds month-day-year and the caller sees day-month-year. The day is not checked
// against the calendar: 29 February 1991 did not exist and is still shown.
TEST_F(MacroCodes, LastCallDateByTheDateRule) {
  const struct {
    const char* last_date;
    const char* shown;
  } cases[] = {
      {"02-29-91", "29-Feb-91"},
      {"13-01-91", "Invalid"},  // no month 13
      {"00-10-91", "Invalid"},  // nor a month 0
      {"12-31-99", "31-Dec-99"},
      {"", "Invalid"},          // never called
  };
  StartLibraryOnBoard(false);
  for (const auto& c : cases) {
    // DoorExitInfo() is the running door's record, so a change to it shows in the next expansion
    // and one start serves all the cases.
    DoorExitInfo().User().SetLastDate(c.last_date);
    EXPECT_EQ(ExpandUserCode('F').str(), c.shown) << c.last_date;
  }
}

// The name is cut at the first space, or kept whole if there is none, and then written with one
// capital: "mary" becomes "Mary".
TEST_F(MacroCodes, FirstNameOfTheCaller) {
  const struct {
    const char* name;
    const char* first;
  } cases[] = {
      {"JOHN SMITH", "John"},
      {"mary", "Mary"},
      {"ANNE MARIE LEE", "Anne"},
  };
  StartLibraryOnBoard(false);
  for (const auto& c : cases) {
    DoorExitInfo().User().SetName(c.name);
    EXPECT_EQ(ExpandUserCode('W').str(), c.first) << c.name;
  }
}

TEST_F(MacroCodes, CtrlKXEndsTheCallWithExitInfoWritten) {
  StartLibraryOnBoard(true);
  // 33 differs from the 60 minutes of the start, so finding it in the file as TimeLimit proves
  // that the time left was written when the call ended.
  Door().MinutesLeft = 33;
  EXPECT_EQ(ExitCodeOf([] { ExpandSystemCode('X'); }), 0);  // ErrorExitCode, through EndCall
  EXPECT_EQ(ReadBackExitInfo().TimeLimit(), 33);
  EXPECT_NE(std::find(line.calls.begin(), line.calls.end(), "06h 0"), line.calls.end());  // hung up
}

}  // namespace
}  // namespace vek
