// The Ctrl-F and Ctrl-K macro codes.
//
// Ctrl-K A and B show the board's own call count and last caller as
// EXITINFO.BBS carries them: the library keeps no system-information block of
// its own, so these are the figures the board itself wrote for this call.
#include "kestrom/macro_codes.h"

#include "board/board_records.h"
#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"
#include "platform/clock.h"

namespace vek {
namespace {

// Indexed by the clock's day_of_week, so Sunday has to stay at 0; DayName checks the range before
// it looks in here.
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// "ON " keeps its blank so that both answers take three columns.
Text OnOff(bool on) { return on ? Text("ON ") : Text("OFF"); }

// Joins the figures without padding: 12 and 340 become "12:340".
Text Pair(int32_t a, int32_t b) { return NumberText(a) + ":" + NumberText(b); }

// Today as DD-Mon-YY, through the same date rule as the board's dates.
Text TodayText() {
  // DisplayDate reads MM-DD-YY, so the date is first put in that order with the year cut to two
  // digits: 5 March 2024 goes in as "03-05-24" and comes out as "05-Mar-24".
  const platform::CalendarDate today = platform::GetClock().Today();
  const Text board_date = TwoDigits(today.month) + "-" + TwoDigits(today.day) + "-" + RightPart(NumberText(today.year), 2);
  return DisplayDate(board_date.view());
}

// The short form is the first three letters, "Wed" for Wednesday; a day number above 6 gives an
// empty text instead of reading past the table.
Text DayName(bool in_full) {
  const uint16_t day = platform::GetClock().Today().day_of_week;
  if (day > 6) return Text();
  const Text name(kDayNames[day]);
  return in_full ? name : LeftPart(name, 3);
}

}  // namespace

// The lowest bit comes out leftmost, the reverse of how a binary number is written: 0x05 gives
// "X-X-----".
Text FlagSetText(uint8_t bits) {
  Text t;
  for (int bit = 0; bit < 8; ++bit) t += (bits & (1u << bit)) ? 'X' : '-';
  return t;
}

// The text is built afresh from the exit information on each call, so a changed record shows at
// the next expansion. Dates pass through DisplayDate and may therefore read "Invalid".
Text ExpandUserCode(char code) {
  const ExitInfo& exit_info = DoorExitInfo();
  const ConstUserRef user = exit_info.User();
  const uint8_t attr = user.Attribute();
  const uint8_t attr2 = user.Attribute2();
  switch (code) {
    case 'A': return user.Name();
    case 'B': return user.Location();
    case 'C': return Text();  // the password is never shown
    case 'D': return user.DataPhone();
    case 'E': return user.VoicePhone();
    case 'F': return DisplayDate(user.LastDate().view());
    case 'G': return user.LastTime();
    case 'H': return FlagSetText(user.Flags(0));
    case 'I': return FlagSetText(user.Flags(1));
    case 'J': return FlagSetText(user.Flags(2));
    case 'K': return FlagSetText(user.Flags(3));
    case 'L': return NumberText(static_cast<int32_t>(user.Credit()));
    case 'M': return NumberText(static_cast<int32_t>(user.MsgsPosted()));
    case 'N': return NumberText(static_cast<int32_t>(user.HighRead()));
    case 'O': return NumberText(static_cast<int32_t>(user.Security()));
    case 'P': return NumberText(static_cast<int32_t>(user.TimesCalled()));
    case 'Q': return NumberText(static_cast<int32_t>(user.Uploads()));
    case 'R': return NumberText(static_cast<int32_t>(user.UploadsK()));
    case 'S': return NumberText(static_cast<int32_t>(user.Downloads()));
    case 'T': return NumberText(static_cast<int32_t>(user.DownloadsK()));
    // Comes from the door's running state, not from the user record as its neighbours do.
    case 'U': return NumberText(Door().MinutesUsed);
    case 'V': return NumberText(static_cast<int32_t>(user.ScreenLength()));
    // Only the first word of the name, with its capitals put right.
    case 'W': return CapitalizeWords(Words(user.Name().view(), 1, 1).view());
    // From here the on/off answers each test one bit of the two attribute bytes; Z tests the same
    // bit that SendClearScreen obeys.
    case 'X': return OnOff((attr & 0x08) != 0);
    case 'Y': return OnOff((attr & 0x04) != 0);
    case 'Z': return OnOff((attr & 0x02) != 0);
    case '0': return OnOff((attr & 0x40) != 0);
    case '1': return OnOff((attr & 0x80) != 0);
    case '2': return OnOff((attr2 & 0x01) != 0);
    case '3': return exit_info.Handle();
    case '4': return DisplayDate(exit_info.FirstCallDate().view());
    case '5': return DisplayDate(exit_info.BirthDate().view());
    case '6': return DisplayDate(exit_info.ExtraDate().view());
    case '8': return OnOff((attr2 & 0x02) != 0);
    case '9': return Pair(static_cast<int32_t>(user.Uploads()), static_cast<int32_t>(user.Downloads()));
    case ':': return Pair(static_cast<int32_t>(user.UploadsK()), static_cast<int32_t>(user.DownloadsK()));
    case ';': return OnOff((attr2 & 0x04) != 0);
    // Codes without a case, '7' among them, expand to nothing, so a display file that uses one
    // just shows no text there.
    default: return Text();
  }
}

// Mixes figures stored in the exit information with live ones: the clock and the door state are
// read at the moment of the call, so the same code can give another text later.
Text ExpandSystemCode(char code) {
  const ExitInfo& exit_info = DoorExitInfo();
  const DoorState& door = Door();
  switch (code) {
    case 'A': return NumberText(exit_info.TotalCalls());
    case 'B': return exit_info.LastCaller();
    case 'F': return NumberText(static_cast<int32_t>(exit_info.ExtraCount1()));
    case 'G': return DayName(true);
    // Only the first five characters of the time are kept.
    case 'I': return LeftPart(TimeOfDayText().view(), 5);
    case 'J': return TodayText();
    // These three codes share a fixed answer; no counter stands behind them.
    case 'L':
    case 'N':
    case 'P': return Text("0");
    case 'O':
    case 'Q': return NumberText(door.MinutesLeft);
    // Goes through CallerBaud, as the main status page does, so the caller and the sysop are shown
    // the same speed.
    case 'R': return NumberText(static_cast<int32_t>(CallerBaud(exit_info.BaudRate())));
    case 'S': return DayName(false);
    case 'T': return NumberText(static_cast<int32_t>(exit_info.ExtraCount2()));
    case 'V': return exit_info.NextEventTime();
    case 'W': return NumberText(static_cast<int32_t>(door.LineNumber));
    // Needs no return or break, because EndCall does not come back; were it ever to return,
    // control would run on into the default case.
    case 'X': EndCall("a display file ended it (Ctrl-K X)");
    default: return Text();
  }
}

}  // namespace vek
