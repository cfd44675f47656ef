// The ",utf8" line: the door's CP437 output as the caller's UTF-8 terminal
// needs it (text translated, sequences and AVATAR arguments byte for byte,
// a clear followed by the cursor home, only for a caller who takes ANSI),
// the caller's UTF-8 back as CP437,
// and both through the real driver on a loopback socket.
#include "platform/line/utf8_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/line/fossil.h"
#include "tests/support/line_loopback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

namespace vek::platform {
namespace {

// One encoder takes the whole string, since what a byte means depends on those before it: the same
// 0xC9 is text in one place and a raw argument in another. With vt_clears false it adds no escape
// sequence of its own after a clear.
std::string Encode(const std::string& door_bytes, bool vt_clears = true) {
  Utf8LineEncoder encoder(vt_clears);
  std::string out;
  for (char c : door_bytes) {
    const Utf8Out o = encoder.Encode(static_cast<uint8_t>(c));
    // Appended by count and not as a C string, so a zero byte, such as the length in the empty
    // pattern case, is kept.
    out.append(reinterpret_cast<const char*>(o.bytes), o.count);
  }
  return out;
}

std::string Decode(const std::string& caller_bytes) {
  Utf8LineDecoder decoder;
  std::string out;
  for (char c : caller_bytes) {
    // One byte in can give none, one or two out. The first byte of a character gives none while
    // the rest is awaited, and a byte that cuts a sequence short can give two: after 0xC3 an 'A'
    // yields '?' and 'A'.
    uint8_t got[2];
    const int n = decoder.Decode(static_cast<uint8_t>(c), got);
    out.append(reinterpret_cast<const char*>(got), static_cast<std::size_t>(n));
  }
  return out;
}

// Shared by the three tables below. The name becomes part of the test's name, so it must be
// letters and digits and unique within its table. The strings are std::string so that they can
// hold zero bytes.
struct Case {
  const char* name;
  std::string in;
  std::string out;
};

class EncoderCase : public ::testing::TestWithParam<Case> {};

TEST_P(EncoderCase, SendsWhatTheCallersTerminalNeeds) { EXPECT_EQ(Encode(GetParam().in), GetParam().out); }

// Written out as UTF-8 bytes, so the expected output does not depend on how the compiler reads
// this source.
const std::string kBoxTopLeft = "\xE2\x94\x8C";   // ┌, CP437 218
const std::string kDoubleCorner = "\xE2\x95\x94"; // ╔, CP437 201
const std::string kHorizontal = "\xE2\x94\x80";   // ─, CP437 196
const std::string kFullBlock = "\xE2\x96\x88";    // █, CP437 219

// The AVATAR rows end in a byte that must be text again, which shows that the encoder counted the
// arguments exactly. In "\x16\x19\x02\xC9\xDB\x85\xDB" the length is 2, so 0xC9 and 0xDB are
// translated as the pattern, 0x85 passes raw as the count, and the last 0xDB is text. With length
// 0 the next byte is already the count. Rows with a zero byte give their size, as the literal
// would otherwise end there. Of the ANSI clears, the one with parameter 2 gets the cursor home
// added; an empty one, 0 and 12 do not.
INSTANTIATE_TEST_SUITE_P(
    Utf8Line, EncoderCase,
    ::testing::Values(
        Case{"BoxCharactersBecomeUnicode", "\xDA\xC4\xC4", kBoxTopLeft + kHorizontal + kHorizontal},
        Case{"AccentedLetterBecomesUnicode", "caf\x82", "caf\xC3\xA9"},
        Case{"PlainTextUnchanged", "Free download: 100 K\n\r", "Free download: 100 K\n\r"},
        Case{"ControlCodesStayControlCodes", "\a\b\t\r\n", "\a\b\t\r\n"},
        Case{"AnsiColourUnchanged", "\x1b[1;33;44m", "\x1b[1;33;44m"},
        Case{"AnsiClearHomesTheCursor", "\x1b[2J", "\x1b[2J\x1b[H"},
        Case{"AnsiClearBelowDoesNotHome", "\x1b[J\x1b[12J\x1b[0J", "\x1b[J\x1b[12J\x1b[0J"},
        Case{"AvatarClearClearsAndHomesAVtTerminal", "\f", "\f\x1b[2J\x1b[H"},
        Case{"FormFeedAsAvatarArgumentIsNoClear", "\x16\x01\x0C\x16\x08\x0C\x0C", "\x16\x01\x0C\x16\x08\x0C\x0C"},
        Case{"AvatarAttributeByteRaw", "\x16\x01\xB3\xB3", "\x16\x01\xB3" "\xE2\x94\x82"},
        Case{"AvatarAttributeEscIsNoSequence", "\x16\x01\x1b\xC9", "\x16\x01\x1b" + kDoubleCorner},
        Case{"AvatarLocateArgumentsRaw", "\x16\x08\xC8\xC9\xC9", "\x16\x08\xC8\xC9" + kDoubleCorner},
        Case{"AvatarLocateArgumentsMayBeStarters", "\x16\x08\x16\x19\xC9", "\x16\x08\x16\x19" + kDoubleCorner},
        Case{"RepeatCharacterIsTextCountRaw", "\x19\xC4\xC4\xC4", "\x19" + kHorizontal + "\xC4" + kHorizontal},
        Case{"RepeatOfFormFeedCountRaw", "\x19\x0C\x0C", "\x19\x0C\x0C"},
        Case{"PatternIsTextLengthAndCountRaw", "\x16\x19\x02\xC9\xDB\x85\xDB",
             "\x16\x19\x02" + kDoubleCorner + kFullBlock + "\x85" + kFullBlock},
        Case{"EmptyPatternCountRaw", std::string("\x16\x19\x00\xC9\xC9", 5), std::string("\x16\x19\x00\xC9", 4) + kDoubleCorner},
        Case{"AreaArgumentsRaw", "\x16\x0D\x9F\xDB\x85\x86\xDB", "\x16\x0D\x9F\xDB\x85\x86" + kFullBlock},
        Case{"CommandsWithoutArgumentsTakeNone", "\x16\x07\xDB", "\x16\x07" + kFullBlock},
        Case{"MusicTextPassesAsIs", "\x1b[MT120C\xC9\x0E\xC9", "\x1b[MT120C\xC9\x0E" + kDoubleCorner},
        Case{"ByteAfterLoneEscIsText", "\x1b\xC9", "\x1b" + kDoubleCorner},
        Case{"EscAfterCtrlVStartsAnsi", "\x16\x1b[2J", "\x16\x1b[2J\x1b[H"}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller the board marks without ANSI: text still as UTF-8, but no ESC
// byte the door did not send, so a form feed is the whole clear.
class EncoderWithoutAnsiCase : public ::testing::TestWithParam<Case> {};

TEST_P(EncoderWithoutAnsiCase, AddsNoEscByte) { EXPECT_EQ(Encode(GetParam().in, false), GetParam().out); }

// Arguments are still counted in this mode. In "\x16\x01\x0C\f" the first form feed is the
// attribute and the second a clear, and the 0xDB after the later command must still come out as a
// block.
INSTANTIATE_TEST_SUITE_P(
    Utf8Line, EncoderWithoutAnsiCase,
    ::testing::Values(
        Case{"FormFeedAlone", "\f", "\f"},
        Case{"FormFeedsAmongText", "\f\xDA\xC4\r\n\f\f", "\f" + kBoxTopLeft + kHorizontal + "\r\n\f\f"},
        Case{"AvatarClearAmongCommands", "\x16\x01\x0C\f\x16\x07\xDB", "\x16\x01\x0C\f\x16\x07" + kFullBlock},
        Case{"RepeatOfFormFeedCountRaw", "\x19\x0C\x0C", "\x19\x0C\x0C"},
        Case{"AnsiTheDoorSentPassesWithoutHome", "\x1b[2J\xC9", "\x1b[2J" + kDoubleCorner}),
    [](const auto& info) { return std::string(info.param.name); });

class DecoderCase : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderCase, ArrivesAsCp437) { EXPECT_EQ(Decode(GetParam().in), GetParam().out); }

// A character that is whole but has no CP437 code costs one question mark, whatever its length. A
// broken one also costs one for the part already read, and the byte that broke it is looked at
// afresh: in "\xE2\x94\xC3\xA9" the first two bytes give '?', and 0xC3 starts a new character that
// arrives as 0x82.
INSTANTIATE_TEST_SUITE_P(
    Utf8Line, DecoderCase,
    ::testing::Values(Case{"EAcuteIs130", "\xC3\xA9", "\x82"},
                      Case{"UUmlautIs129", "\xC3\xBC", "\x81"},
                      Case{"BoxCharacterIs196", "\xE2\x94\x80", "\xC4"},
                      Case{"AsciiUnchanged", "yes\r", "yes\r"},
                      Case{"CharacterCp437LacksIsQuestionMark", "\xE2\x82\xAC!", "?!"},
                      Case{"FourByteCharacterIsQuestionMark", "\xF0\x9F\x98\x80x", "?x"},
                      Case{"LoneContinuationIsQuestionMark", "\xA9" "a", "?a"},
                      Case{"CutSequenceKeepsTheNextByte", "\xC3" "A", "?A"},
                      Case{"CutSequenceBeforeAnotherLead", "\xE2\x94\xC3\xA9", "?\x82"},
                      Case{"OverlongFormIsRefused", "\xC0\x80\xE0\x80\x80", "???"},  // C0 and its byte, one E0 form
                      Case{"SurrogateIsRefused", "\xED\xA0\x80", "?"},
                      Case{"NotALeadByte", "\xFF\xFE", "??"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lets the driver move bytes until its output is gone; false past the
// tests' patience.
bool SentAll(FossilDriver& driver) {
  // The second function runs between checks and gives the driver up to 50 ms to work. An empty
  // output says nothing about what the peer has read, so the tests go on to ReadTo.
  return testing_support::WaitUntil([&] { return (driver.Status() & fossil_status::kOutputEmpty) != 0; },
                                    [&] { driver.Wait(-1, 50); });
}

// Reads the peer's end until `last` has come.
bool ReadTo(int fd, std::string& seen, char last) {
  // The bytes may come in several pieces, so they gather in seen across the rounds. The last byte
  // must not occur earlier in what is expected, or the reading could stop too soon; the tests end
  // their output with '!' for this.
  return testing_support::WaitUntil([&] { return seen.find(last) != std::string::npos; },
                                    [&] { ReadWithin(fd, seen, 50); });
}

// The real driver on a loopback socket: the flags in either order, the
// translation on the way out and on the way in.
class Utf8Driver : public ::testing::TestWithParam<const char*> {};

TEST_P(Utf8Driver, TranslatesBothWays) {
  SocketPair pair = MakeTcpPair();
  // The parameter brings its own leading comma, so the endpoint reads like "fd:7,utf8,telnet".
  const std::string endpoint = "fd:" + std::to_string(pair.a) + GetParam();
  testing_support::ScopedEnv com1("VEK_COM1", endpoint);
  // Lets go of a driver left by an earlier case before asking for one here. VEK_COM1 is set first,
  // because each case has a socket of its own.
  SetFossilDriver(nullptr);
  FossilDriver& driver = GetFossilDriver();
  ASSERT_EQ(driver.Initialise(0).ax, kFossilSignature);
  const bool telnet = std::string(GetParam()).find("telnet") != std::string::npos;
  // The first 0xC9 is text and must grow to three bytes. The second is the argument of the AVATAR
  // command 0x16 0x01 and must stay one byte, with telnet as without.
  for (uint8_t b : {uint8_t{0xC9}, uint8_t{0x16}, uint8_t{0x01}, uint8_t{0xC9}, uint8_t{'!'}}) driver.Transmit(b);
  EXPECT_TRUE(SentAll(driver)) << "the driver never sent its output";
  std::string seen;
  EXPECT_TRUE(ReadTo(pair.b, seen, '!')) << "the peer never received it all";
  // 0xE2 opens the UTF-8 form of the door's first byte, so cutting there leaves just what the door
  // sent.
  if (telnet) seen = seen.substr(seen.find("\xE2"));  // past libtelnet's own start
  EXPECT_EQ(seen, kDoubleCorner + "\x16\x01\xC9!");
  SendAll(pair.b, "\xC3\xA9");
  ASSERT_TRUE(testing_support::WaitUntil([&] { return (driver.Status() & fossil_status::kInputReady) != 0; },
                                         [&] { driver.Wait(-1, 50); }))
      << "the caller's character never arrived";
  // 130 is 0x82, the CP437 code of the accented e: the two bytes sent by the peer have become one
  // key.
  EXPECT_EQ(driver.Receive(), 130);
  // The driver is shut down while its socket is still open; the test made both ends and closes
  // them itself afterwards.
  driver.Deinitialise();
  CloseSocket(pair.a);
  CloseSocket(pair.b);
}

INSTANTIATE_TEST_SUITE_P(Utf8Line, Utf8Driver, ::testing::Values(",utf8", ",utf8,telnet", ",telnet,utf8"),
                         [](const auto& info) {
                           // Test names cannot hold commas, so they are dropped: ",utf8,telnet"
                           // becomes utf8telnet and ",telnet,utf8" becomes telnetutf8, which stay
                           // distinct.
                           std::string name = info.param;
                           std::string out;
                           for (char c : name) if (c != ',') out += c;
                           return out;
                         });

// Through the real driver: what the board's record says of ANSI decides the
// clear a ",utf8" line sends for a form feed.
TEST(Utf8Driver, AFormFeedClearsAVtTerminalOnlyForACallerWhoTakesAnsi) {
  struct Row {
    bool ansi;
    std::string seen;
  };
  // Each round builds its own socket pair and driver. The '!' after the form feed marks the end
  // for ReadTo and also shows that the added sequences come before the next text.
  for (const Row& row : {Row{true, "\f\x1b[2J\x1b[H!"}, Row{false, "\f!"}}) {
    SocketPair pair = MakeTcpPair();
    testing_support::ScopedEnv com1("VEK_COM1", "fd:" + std::to_string(pair.a) + ",utf8");
    SetFossilDriver(nullptr);
    // Set before Initialise, so the driver has the answer from its first byte on.
    SetCallerTakesAnsi(row.ansi);
    FossilDriver& driver = GetFossilDriver();
    ASSERT_EQ(driver.Initialise(0).ax, kFossilSignature);
    for (uint8_t b : {uint8_t{'\f'}, uint8_t{'!'}}) driver.Transmit(b);
    EXPECT_TRUE(SentAll(driver)) << "the driver never sent its output";
    std::string seen;
    EXPECT_TRUE(ReadTo(pair.b, seen, '!')) << "the peer never received it all";
    EXPECT_EQ(seen, row.seen) << "ANSI " << row.ansi;
    driver.Deinitialise();
    // The setting lives outside the driver and would outlast it, so it goes back to true for the
    // tests that follow.
    SetCallerTakesAnsi(true);
    CloseSocket(pair.a);
    CloseSocket(pair.b);
  }
}

}  // namespace
}  // namespace vek::platform
