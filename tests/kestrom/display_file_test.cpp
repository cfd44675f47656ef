// Display files on the door library's fakes: which variant is shown, the
// control characters, the page prompt, the caller's stop and pause keys,
// and a real art file shown to its end. What the caller receives is read
// from the fake line; the local screen gets the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kestrom/display_file.h"
#include "kestrom/door_state.h"
#include "kestrom/output.h"
#include "kestrom/sysop_keys.h"
#include "localterm/local_terminal.h"
#include "platform/pc/keyboard.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace fs = std::filesystem;

const std::string kPrompt = "More ? [Y/n/=] :";
const std::string kMagenta = "\x1b[1;35;40m";
const std::string kCyan = "\x1b[0;36;40m";  // the library's own colour after a display

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// "line 1\r\n" .. "line n\r\n".
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// What was sent before the closing colour reset (in the caller's mode) and
// the fresh line after it.
std::string Body(std::string sent) {
  if (sent.size() >= 2 && sent.compare(sent.size() - 2, 2, "\n\r") == 0) sent.resize(sent.size() - 2);
  const std::string reset = AttrColourCode(3).str();
  if (sent.size() >= reset.size() && sent.compare(sent.size() - reset.size(), reset.size(), reset) == 0)
    sent.resize(sent.size() - reset.size());
  return sent;
}

class DisplayFile : public testing_support::DoorFixture {
 protected:
  DisplayFile() { exit_info.User().SetScreenLength(24); }

  void Start(bool remote = true) {
    config.SetMorePrompt(kPrompt);
    StartLibraryOnBoard(remote);
    line.ClearSent();
  }

  void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    testing_support::WriteFileBytes(path, bytes.data(), bytes.size());
  }

  std::string Show(std::string_view name, bool interpret = true, bool paging = true, bool stop_keys = true,
                   std::string_view abort_keys = "") {
    line.ClearSent();
    EXPECT_TRUE(ShowFile(name, interpret, paging, stop_keys, abort_keys)) << name;
    return line.Sent();
  }
};

// --- Finding the variant ------------------------------------------------------

TEST_F(DisplayFile, VariantForTheCallersTerminal) {
  const struct {
    const char* why;
    bool avatar, ansi;
    std::vector<std::string> present;  // file names in the current directory
    std::string name;                  // as ShowFile is asked for it
    std::string shown;                 // the file whose text comes
  } cases[] = {
      {"AVATAR and ANSI caller, no .AVT", true, true, {"NEWS.ANS", "NEWS.ASC"}, "NEWS", "NEWS.ANS"},
      {"AVATAR caller without ANSI", true, false, {"NEWS.ANS", "NEWS.ASC"}, "NEWS", "NEWS.ASC"},
      {"AVATAR first", true, true, {"NEWS.AVT", "NEWS.ANS", "NEWS.ASC"}, "NEWS", "NEWS.AVT"},
      {"ANSI caller", false, true, {"NEWS.AVT", "NEWS.ANS", "NEWS.ASC"}, "NEWS", "NEWS.ANS"},
      {"plain caller", false, false, {"NEWS.AVT", "NEWS.ANS", "NEWS.ASC"}, "NEWS", "NEWS.ASC"},
      {"given extension last", false, true, {"NEWS.TXT", "NEWS.ASC"}, "NEWS.TXT", "NEWS.ASC"},
      {"given extension alone", false, true, {"NEWS.TXT"}, "NEWS.TXT", "NEWS.TXT"},
      {"no extension: the bare name", true, true, {"NEWS"}, "NEWS", "NEWS"},
      {"names are matched without case", false, true, {"news.ans"}, "NEWS", "news.ans"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path here = dir / "node";
    fs::create_directories(here);
    fs::current_path(here);
    for (const std::string& name : c.present) Put(here / name, "text of " + name);
    Start();
    Door().AvatarMode = c.avatar;
    Door().AnsiMode = c.ansi;
    EXPECT_EQ(Body(Show(c.name)), "text of " + c.shown);
    fs::current_path(dir);
    fs::remove_all(here);
  }
}

TEST_F(DisplayFile, CurrentDirectoryFirstThenTextFileDir) {
  const struct {
    const char* why;
    std::string text_dir;  // CONFIG.RA's, with VEK_DRIVE_T set to the board
    bool in_current;
    std::string shown;
  } cases[] = {
      {"text-file directory as a host path", (fs::path("TXT")).string(), false, "from txt"},
      {"text-file directory as a DOS name", "T:\\TXT", false, "from txt"},
      {"current directory wins", "T:\\TXT", true, "from here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    setenv("VEK_DRIVE_T", dir.string().c_str(), 1);
    Put(dir / "txt" / "startcht.asc", "from txt");
    if (c.in_current) Put(dir / "STARTCHT.ASC", "from here");
    else fs::remove(dir / "STARTCHT.ASC");
    config.SetTextFileDir(c.text_dir[0] == 'T' && c.text_dir[1] == ':' ? c.text_dir : (dir / c.text_dir).string());
    Start();
    EXPECT_EQ(Body(Show("STARTCHT")), c.shown);
    unsetenv("VEK_DRIVE_T");
  }
}

TEST_F(DisplayFile, NoVariantReturnsFalseAndWritesNothing) {
  Put(dir / "txt" / "LOCKOUT.TXT", "not a variant of the empty extension");
  Put(dir / "LOCKOUT.BBS", "nor is this");
  config.SetTextFileDir((dir / "txt").string());
  Start();
  Door().AvatarMode = true;
  const std::string screen = testing_support::ScreenText();
  Door().AbortKey = "S";
  EXPECT_FALSE(ShowFile("LOCKOUT", true, true, true, ""));
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(testing_support::ScreenText(), screen);
  EXPECT_EQ(Door().AbortKey.str(), "");  // cleared by every display
}

// --- Control characters -------------------------------------------------------

TEST_F(DisplayFile, ControlCharacters) {
  const struct {
    const char* why;
    std::string file;
    bool interpret;
    std::string sent;
  } cases[] = {
      {"tab as eight spaces", "a\tb", true, "a        b"},
      {"Ctrl-W writes nothing", "a\x17" "b", true, "ab"},
      {"form feed passed on", "a\x0c" "b", true, "a\x0c" "b"},
      {"Ctrl-Z ends the file", "a\x1a" "b", true, "a"},
      {"switches write nothing", "a\x02\x03\x04\x05" "b", true, "ab"},
      {"Ctrl-F code", "Hi \x06" "A!", true, "Hi JOE CALLER!"},
      {"Ctrl-K code", "Line \x0bW.", true, "Line 1."},
      {"Ctrl-F at the end of the file", "a\x06", true, "a"},
      {"unknown codes write nothing", "<\x06" "7\x0b" "C>", true, "<>"},
      {"other control characters passed on", "\x07\x08\x0e\x1b[0m", true, "\x07\x08\x0e\x1b[0m"},
      {"codes not interpreted", "a\tb\x06" "A\x0b" "X\x17", false, "a\tb\x06" "A\x0b" "X\x17"},
      {"Ctrl-Z ends it uninterpreted too", "a\x1a" "b", false, "a"},
      {"Ctrl-F inside an AVATAR colour is the colour", "\x16\x01\x06" "A", true, "\x16\x01\x06" "A"},
      {"Ctrl-Z inside an AVATAR colour is the colour", "\x16\x01\x1a" "after", true, "\x16\x01\x1a" "after"},
      {"tab inside an AVATAR colour", "\x16\x01\x09" "x", true, "\x16\x01\x09" "x"},
      {"Ctrl-K repeated by Ctrl-Y", "\x19\x0b\x03" "W", true, "\x19\x0b\x03" "W"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Put(dir / "CODES.ASC", c.file);
    Start();
    EXPECT_EQ(Body(Show("CODES", c.interpret)), c.sent);
  }
}

TEST_F(DisplayFile, EndsWithTheLibraryColourOnAFreshLine) {
  Put(dir / "END.ASC", "\x1b[1;31mred");
  Start();
  EXPECT_EQ(Show("END"), "\x1b[1;31mred" + kCyan + "\n\r");
}

TEST_F(DisplayFile, FileCutInsideASequenceStillEnds) {
  const struct {
    const char* why;
    std::string file;
  } cases[] = {
      {"AVATAR pattern repeat cut after its command", "text\x16\x19"},
      {"music text never closed", "text\x1b[MT120 cde"},
      {"ANSI parameters cut", "text\x1b[1;3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Put(dir / "CUT.ASC", c.file);
    Start();
    const std::string sent = Show("CUT");
    EXPECT_EQ(sent.substr(0, c.file.size()), c.file);
    // The end pads the sequence with end marks, a bounded number of them.
    EXPECT_LE(Count(sent, "\x1a"), 260u);
  }
}

TEST_F(DisplayFile, CtrlAWaitsForEnter) {
  Put(dir / "WAIT.ASC", "before\x01" "after");
  Start();
  line.Send(1000, "x");   // not Enter: dropped
  line.Send(2000, "\r");
  const std::string sent = Show("WAIT");
  EXPECT_EQ(Body(sent), "beforeafter");
  EXPECT_GE(clock.MonotonicMs(), 2000u);
}

TEST_F(DisplayFile, CtrlKXEndsTheCallWithExitInfoWritten) {
  Put(dir / "BYE.ASC", "Goodbye\x0bXnever shown");
  Start();
  Door().MinutesLeft = 21;
  EXPECT_EQ(ExitCodeOf([] { ShowFile("BYE", true, true, true, ""); }), 0);
  EXPECT_TRUE(Contains(line.Sent(), "Goodbye"));
  EXPECT_FALSE(Contains(line.Sent(), "never"));
  EXPECT_EQ(ReadBackExitInfo().TimeLimit(), 21);
}

// --- The page prompt ----------------------------------------------------------

TEST_F(DisplayFile, PagePromptAtScreenLength24) {
  const struct {
    const char* why;
    std::vector<std::string> answers;  // one per prompt, a second apart
    std::size_t prompts;
    int last_line_shown;
    bool closing_reset;
  } cases[] = {
      {"Enter goes on, page by page", {"\r", "\r"}, 2, 60, true},
      {"= shows the rest without prompts", {"="}, 1, 60, true},
      {"n ends at once", {"n"}, 1, 24, false},
      {"N ends at once", {"N"}, 1, 24, false},
      {"any other key goes on", {"y", " "}, 2, 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Put(dir / "LONG.ASC", Lines(1, 60));
    Start();
    ASSERT_EQ(DoorExitInfo().User().ScreenLength(), 24);
    uint64_t at = clock.MonotonicMs();
    for (const std::string& answer : c.answers) line.Send(at += 1000, answer);
    const std::string sent = Show("LONG");
    EXPECT_EQ(Count(sent, kPrompt), c.prompts);
    // Right after the 24th line, in light magenta, taken back with BS space BS.
    std::string taken_back;
    for (std::size_t i = 0; i < kPrompt.size(); ++i) taken_back += "\b \b";
    EXPECT_TRUE(Contains(sent, "line 24\r\n" + kMagenta + kPrompt + taken_back));
    EXPECT_FALSE(Contains(sent, "line 23\r\n" + kMagenta));
    EXPECT_TRUE(Contains(sent, "line " + std::to_string(c.last_line_shown) + "\r\n"));
    EXPECT_FALSE(Contains(sent, "line " + std::to_string(c.last_line_shown + 1) + "\r\n"));
    EXPECT_EQ(Contains(sent, kCyan), c.closing_reset);
  }
}

TEST_F(DisplayFile, PagePromptRestoresTheColourOfTheText) {
  Put(dir / "RED.ASC", "\x1b[0;31;40m" + Lines(1, 3));
  exit_info.User().SetScreenLength(2);
  Start();
  line.Send(1000, "\r");
  const std::string sent = Show("RED");
  const std::size_t after_prompt = sent.rfind("\b \b") + 3;
  EXPECT_EQ(sent.substr(after_prompt, 10), "\x1b[0;31;40m");  // red again, not magenta
}

TEST_F(DisplayFile, PagingSwitchesAndFormFeed) {
  const struct {
    const char* why;
    std::string file;
    bool paging;
    std::size_t prompts;
    std::string before_prompt;  // what comes right before the first prompt
  } cases[] = {
      {"prompt after the third LF", "1\n2\n3\n4\n", true, 1, "3\n"},
      {"form feed starts the count again", "1\n2\n\x0c" "3\n4\n5\n", true, 1, "5\n"},
      {"Ctrl-E: no prompts", "\x05" "1\n2\n3\n4\n5\n6\n7\n", true, 0, ""},
      {"Ctrl-D cannot page a file shown without paging", "\x04" "1\n2\n3\n4\n5\n6\n7\n", false, 0, ""},
      {"Ctrl-D after a stretch without paging prompts at once", "\x05" "1\n2\n3\n4\n\x04" "5", true, 1, "4\n"},
      {"LFs inside a sequence do not count", "\x16\x01\n\x16\x01\n\x16\x01\n" "1\n2\n", true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Put(dir / "PAGE.ASC", c.file);
    exit_info.User().SetScreenLength(3);
    Start();
    uint64_t at = clock.MonotonicMs();
    for (int i = 0; i < 3; ++i) line.Send(at += 1000, "\r");
    const std::string sent = Show("PAGE", true, c.paging);
    EXPECT_EQ(Count(sent, kPrompt), c.prompts);
    if (c.prompts > 0) {
      const std::size_t prompt = sent.find(kMagenta + kPrompt);
      ASSERT_NE(prompt, std::string::npos);
      EXPECT_EQ(sent.substr(prompt - c.before_prompt.size(), c.before_prompt.size()), c.before_prompt);
    }
  }
}

TEST_F(DisplayFile, ScreenLengthZeroGivesNoPrompts) {
  Put(dir / "LONG.ASC", Lines(1, 30));
  exit_info.User().SetScreenLength(0);
  Start();
  // Nobody answers: a prompt would wait until the inactivity time-out ended the call.
  int code = ExitCodeOf([&] { ShowFile("LONG", true, true, true, ""); });
  EXPECT_EQ(code, -1);
  EXPECT_EQ(Count(line.Sent(), kPrompt), 0u);
  EXPECT_TRUE(Contains(line.Sent(), "line 30\r\n"));
}

// --- The caller's keys --------------------------------------------------------

TEST_F(DisplayFile, StopAndAbortKeys) {
  const struct {
    const char* why;
    std::string file;  // after "line 1", before a wait for Enter
    bool stop_keys;
    std::string abort_keys;
    std::string key;
    bool stopped;
    std::string abort_key;
  } cases[] = {
      {"S stops", "", true, "", "S", true, "S"},
      {"s stops", "", true, "", "s", true, "S"},
      {"Ctrl-B disables S", "\x02", true, "", "S", false, ""},
      {"Ctrl-C enables it again", "\x02\x03", true, "", "S", true, "S"},
      {"stop keys off: Ctrl-C cannot enable S", "\x03", false, "", "S", false, ""},
      {"an abort key stops", "", false, "QX", "x", true, "X"},
      {"an abort key works after Ctrl-B", "\x02", true, "Q", "Q", true, "Q"},
      {"other keys are dropped", "", true, "Q", "A", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Put(dir / "STOP.ASC", "\x1b[1;32mline 1\r\n" + c.file + "\x01" + Lines(2, 200));
    Start();
    line.Send(clock.MonotonicMs() + 1000, "\r" + c.key);
    line.calls.clear();
    const std::string sent = Show("STOP", true, false, c.stop_keys, c.abort_keys);
    const bool purged = std::find(line.calls.begin(), line.calls.end(), "09h") != line.calls.end();
    EXPECT_EQ(purged, c.stopped);
    EXPECT_EQ(Contains(sent, "line 200"), !c.stopped);
    EXPECT_EQ(Door().AbortKey.str(), c.abort_key);
    if (c.stopped) {
      EXPECT_EQ(sent.substr(sent.find("line 1\r\n") + 8, kCyan.size()), kCyan);
    }
  }
}

TEST_F(DisplayFile, LocalCallStopsWithoutTouchingTheLine) {
  Put(dir / "STOP.ASC", Lines(1, 50));
  Start(false);
  platform::CrtClearWindow();
  keys.Type(0, 's');
  line.calls.clear();
  EXPECT_TRUE(ShowFile("STOP", true, true, true, ""));
  EXPECT_EQ(Door().AbortKey.str(), "S");
  EXPECT_TRUE(line.calls.empty());
  EXPECT_EQ(line.Sent(), "");
  EXPECT_FALSE(Contains(testing_support::ScreenText(), "line 2"));
}

TEST_F(DisplayFile, PPausesUntilTheNextKey) {
  Put(dir / "PAUSE.ASC", "line 1\r\n\x01" + Lines(2, 40));
  Start();
  line.Send(1000, "\rp");
  line.Send(9000, "S");  // ends the pause; it is not a stop
  const std::string sent = Show("PAUSE", true, false, true);
  EXPECT_TRUE(Contains(sent, "line 40\r\n"));
  EXPECT_EQ(Door().AbortKey.str(), "");
  EXPECT_GE(clock.MonotonicMs(), 9000u);
}

TEST_F(DisplayFile, SysopKeyDuringAPromptIsHandled) {
  Put(dir / "LONG.ASC", Lines(1, 30));
  Start();
  keys.TypeExtended(1000, platform::scan::kUp);  // one minute more
  line.Send(2000, "=");
  const int16_t before = Door().MinutesLeft;
  const std::string sent = Show("LONG");
  EXPECT_EQ(Door().MinutesLeft, before + 1);
  EXPECT_EQ(Count(sent, kPrompt), 1u);
  EXPECT_TRUE(Contains(sent, "line 30\r\n"));
}

// --- A long display ---------------------------------------------------------

// The runs a display writes at once: every byte in order, none that the
// display acts on inside a run, and a byte taken alone only where it is one.
TEST_F(DisplayFile, RunsStopAtEachByteTheDisplayActsOn) {
  const std::string acts_on("\x01\x02\x03\x04\x05\x06\x09\x0a\x0b\x0c\x17\x1a", 12);
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Mostly text and sequences, control bytes now and then: as dense as
    // one in 4 bytes and as sparse as one in 4000.
    const int spread = round == 0 ? 4 : round == 1 ? 40 : round == 2 ? 400 : 4000;
    std::string file;
    while (file.size() < 30000) {
      const int r = static_cast<int>(random() % static_cast<unsigned>(spread));
      if (r == 0) file += static_cast<char>(random() % 32);
      else if (r == 1) file += "\x1b[1;33m";
      else file += static_cast<char>(32 + random() % 224);
    }
    Put(dir / "RUNS.BIN", file);
    DisplayReader reader;
    ASSERT_TRUE(reader.Open((dir / "RUNS.BIN").string()));
    std::string read;
    while (read.size() < file.size()) {
      const std::string_view run = reader.Run(512);
      ASSERT_LE(run.size(), 512u);
      if (!run.empty()) {
        ASSERT_EQ(run.find_first_of(acts_on), std::string_view::npos);
        read += run;
        continue;
      }
      const char c = static_cast<char>(reader.Next());
      ASSERT_NE(acts_on.find(c), std::string::npos) << "a byte taken alone at " << read.size();
      read += c;
    }
    EXPECT_TRUE(read == file);
    EXPECT_TRUE(reader.Run(512).empty());
    EXPECT_EQ(reader.Next(), DisplayReader::kEndOfText);
  }
}

// The fake line at a line's speed: the clock moves on as bytes are sent.
class TimedLine final : public platform::FossilDriver {
 public:
  TimedLine(platform::FakeFossil& line, platform::FakeClock& clock, uint64_t bytes_per_ms)
      : line_(line), clock_(clock), bytes_per_ms_(bytes_per_ms) {}
  void SetParameters(uint8_t p) override { line_.SetParameters(p); }
  void Transmit(uint8_t ch) override {
    line_.Transmit(ch);
    if (++sent_ % bytes_per_ms_ == 0) clock_.Advance(1);
  }
  uint8_t Receive() override { return line_.Receive(); }
  uint16_t Status() override { return line_.Status(); }
  platform::FossilInitResult Initialise(uint8_t port) override { return line_.Initialise(port); }
  void Deinitialise() override { line_.Deinitialise(); }
  void SetDtr(bool on) override { line_.SetDtr(on); }
  void PurgeOutput() override { line_.PurgeOutput(); }
  void SetFlowControl(uint8_t mask) override { line_.SetFlowControl(mask); }
  void Wait(int fd, uint32_t ms) override { line_.Wait(fd, ms); }

 private:
  platform::FakeFossil& line_;
  platform::FakeClock& clock_;
  uint64_t bytes_per_ms_;
  uint64_t sent_ = 0;
};

// ANSI art's kind of text: colour changes, a cursor move, line ends.
std::string ArtLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "\x1b[1;3" + std::to_string(i % 8) + "m\xDB\xDB\xB2\xB1\xB0 line " + std::to_string(i) +
            "\x1b[0;44m  \x1b[20C\x1b[5;37m*\x1b[0m\r\n";
  return text;
}

uint64_t g_sysop_key_at = 0;

TEST_F(DisplayFile, SysopKeysActWithin50MsDuringALongDisplay) {
  Put(dir / "LONG.ASC", ArtLines(4000) + "the end\r\n");  // about 20 s on the line below
  Start();
  TimedLine timed(line, clock, 11);  // 115200 bps
  platform::SetFossilDriver(&timed);
  const uint64_t start = clock.MonotonicMs();
  keys.TypeExtended(start + 5000, platform::scan::kUp);  // one minute more
  keys.TypeExtended(start + 9000, 45);  // a key the door leaves to the program
  g_sysop_key_at = 0;
  SetMoreSysopKeys([](uint8_t code) {
    if (code == 45) g_sysop_key_at = platform::GetClock().MonotonicMs();
    return code == 45;
  });
  const int16_t before = Door().MinutesLeft;
  ShowFile("LONG", true, false, true, "");
  SetMoreSysopKeys(nullptr);
  platform::SetFossilDriver(&line);
  EXPECT_GT(clock.MonotonicMs() - start, 15000u);  // a long display indeed
  EXPECT_TRUE(Contains(line.Sent(), "the end\r\n"));
  EXPECT_EQ(Door().MinutesLeft, before + 1);
  EXPECT_GE(g_sysop_key_at, start + 9000);
  EXPECT_LE(g_sysop_key_at, start + 9050);
}

// A slow line with a FOSSIL's output buffer of its own: bytes leave it at
// the line's speed as the clock moves, and its status says when it has room
// for a run; a write into a full buffer would wait inside the driver.
class SlowBufferedLine final : public platform::FossilDriver {
 public:
  SlowBufferedLine(platform::FakeFossil& line, platform::FakeClock& clock, std::size_t capacity)
      : line_(line), clock_(clock), capacity_(capacity) {}
  std::size_t most_queued = 0;

  void SetParameters(uint8_t p) override { line_.SetParameters(p); }
  void Transmit(uint8_t ch) override {
    line_.Transmit(ch);
    ++queued_;
    most_queued = std::max(most_queued, Queued());
  }
  uint8_t Receive() override { return line_.Receive(); }
  uint16_t Status() override {
    uint16_t status = line_.Status();
    const std::size_t queued = Queued();
    if (queued != 0) status &= static_cast<uint16_t>(~platform::fossil_status::kOutputEmpty);
    if (capacity_ - std::min(capacity_, queued) < platform::fossil_status::kOutputRoomBytes)
      status &= static_cast<uint16_t>(~platform::fossil_status::kOutputRoom);
    return status;
  }
  platform::FossilInitResult Initialise(uint8_t port) override { return line_.Initialise(port); }
  void Deinitialise() override { line_.Deinitialise(); }
  void SetDtr(bool on) override { line_.SetDtr(on); }
  void PurgeOutput() override {
    line_.PurgeOutput();
    queued_ = Left();
  }
  void SetFlowControl(uint8_t mask) override { line_.SetFlowControl(mask); }
  void Wait(int fd, uint32_t ms) override { line_.Wait(fd, ms); }

 private:
  // 9600 bps: a byte a millisecond leaves the buffer.
  std::size_t Left() const { return static_cast<std::size_t>(clock_.MonotonicMs()); }
  std::size_t Queued() const { return queued_ - std::min(queued_, Left()); }

  platform::FakeFossil& line_;
  platform::FakeClock& clock_;
  std::size_t capacity_;
  std::size_t queued_ = 0;  // every byte ever written, less the purged ones
};

TEST_F(DisplayFile, SysopKeysActWithin50MsDuringADisplayToASlowLine) {
  Put(dir / "LONG.ASC", ArtLines(400) + "the end\r\n");  // about 20 s at 9600 bps
  Start();
  SlowBufferedLine slow(line, clock, 4096);
  platform::SetFossilDriver(&slow);
  const uint64_t start = clock.MonotonicMs();
  keys.TypeExtended(start + 5000, platform::scan::kUp);
  keys.TypeExtended(start + 9000, 45);
  g_sysop_key_at = 0;
  SetMoreSysopKeys([](uint8_t code) {
    if (code == 45) g_sysop_key_at = platform::GetClock().MonotonicMs();
    return code == 45;
  });
  const int16_t before = Door().MinutesLeft;
  ShowFile("LONG", true, false, true, "");
  SetMoreSysopKeys(nullptr);
  platform::SetFossilDriver(&line);
  EXPECT_GT(clock.MonotonicMs() - start, 15000u);
  EXPECT_TRUE(Contains(line.Sent(), "the end\r\n"));
  EXPECT_EQ(Door().MinutesLeft, before + 1);
  EXPECT_GE(g_sysop_key_at, start + 9000);
  EXPECT_LE(g_sysop_key_at, start + 9050);
  // The door waited for room itself, where it watches the keys, and never
  // wrote into a full buffer.
  EXPECT_LE(slow.most_queued, 4096u);
}

platform::TimeOfDay g_minute_step_at;
int g_minute_steps = 0;

TEST_F(DisplayFile, MinuteHandlerRunsOnTheMinuteDuringADisplayOfOverAMinute) {
  Put(dir / "LONG.ASC", ArtLines(21000) + "the end\r\n");  // about 100 s at 115200 bps
  Start();
  TimedLine timed(line, clock, 11);
  platform::SetFossilDriver(&timed);
  const int16_t left = Door().MinutesLeft, used = Door().MinutesUsed;
  g_minute_steps = 0;
  Door().MinuteHandler = [] {
    if (g_minute_steps++ == 0) g_minute_step_at = platform::GetClock().Now();
    MinuteStep();
  };
  const platform::TimeOfDay began = clock.Now();
  ShowFile("LONG", true, false, true, "");
  const platform::TimeOfDay ended = clock.Now();
  platform::SetFossilDriver(&line);
  Door().MinuteHandler = MinuteStep;
  ASSERT_EQ(began.minute, 0);
  ASSERT_GE(ended.minute, 1);  // the display outlasted the minute
  EXPECT_EQ(g_minute_steps, ended.minute - began.minute);
  // On the minute: within 50 ms of its first second.
  EXPECT_EQ(g_minute_step_at.minute, 1);
  EXPECT_EQ(g_minute_step_at.second, 0);
  EXPECT_LE(g_minute_step_at.hundredths, 5);
  EXPECT_EQ(Door().MinutesLeft, left - g_minute_steps);
  EXPECT_EQ(Door().MinutesUsed, used + g_minute_steps);
  EXPECT_TRUE(Contains(line.Sent(), "the end\r\n"));
}

// The minute handler redraws the status line through the interpreter; had
// it run inside a sequence of the file, the sequence's rest would show as
// text. It runs at the sequence's end instead.
TEST_F(DisplayFile, MinuteHandlerWaitsForTheEndOfASequence) {
  Start();
  // Nearly all of it inside sequences, and ending a few lines after the
  // minute (at 115200 bps), so that those lines are still on the screen.
  const std::size_t to_the_minute = (60000 - clock.MonotonicMs() % 60000) * 11;
  std::string file;
  for (int i = 0; file.size() < to_the_minute + 3000; ++i) {
    file += "\x1b[";
    for (int k = 0; k < 700; ++k) file += "1;";
    file += "3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\r\n";
  }
  Put(dir / "LONG.ASC", file);
  TimedLine timed(line, clock, 11);
  platform::SetFossilDriver(&timed);
  const int16_t left = Door().MinutesLeft;
  g_minute_steps = 0;
  Door().MinuteHandler = [] {
    if (SequenceActive()) ++g_minute_steps;  // counted only when run inside a sequence
    MinuteStep();
  };
  ShowFile("LONG", true, false, true, "");
  platform::SetFossilDriver(&line);
  Door().MinuteHandler = MinuteStep;
  ASSERT_EQ(Door().MinutesLeft, left - 1);  // the minute passed during the display
  EXPECT_EQ(g_minute_steps, 0);
  for (int row = 1; row <= 23; ++row) {
    const std::string text = testing_support::ScreenRow(row);
    EXPECT_EQ(text.find(';'), std::string::npos) << "row " << row << ": " << text;
  }
}

TEST_F(DisplayFile, CallerWhoHangsUpDuringALongDisplayEndsTheCallAtOnce) {
  Put(dir / "LONG.ASC", ArtLines(4000));
  Start();
  TimedLine timed(line, clock, 11);
  platform::SetFossilDriver(&timed);
  line.DropCarrierAt(clock.MonotonicMs() + 3000);
  const int code = ExitCodeOf([] { ShowFile("LONG", true, false, true, ""); });
  platform::SetFossilDriver(&line);
  EXPECT_EQ(code, 0);
  // Nothing more went after the carrier was found gone: the bytes of 3 s
  // on the line, and the one on which it was found.
  EXPECT_LE(line.Sent().size(), 3000u * 11 + 11);
  EXPECT_GE(line.Sent().size(), 2999u * 11);
}

// --- The drain at the end and before a prompt ------------------------------

TEST_F(DisplayFile, StopKeyWhileTheOutputDrains) {
  Put(dir / "SHORT.ASC", Lines(1, 3));
  Start();
  testing_support::SlowLine slow(line);
  slow.drained_at_ms = 60000;
  platform::SetFossilDriver(&slow);
  line.Send(1000, "S");
  EXPECT_TRUE(ShowFile("SHORT", true, true, true, ""));
  platform::SetFossilDriver(&line);
  EXPECT_EQ(Door().AbortKey.str(), "S");
  EXPECT_NE(std::find(line.calls.begin(), line.calls.end(), "09h"), line.calls.end());
  EXPECT_LT(clock.MonotonicMs(), 60000u);  // the purge emptied the buffer
}

TEST_F(DisplayFile, StopKeyWhileDrainingBeforeThePromptSkipsIt) {
  Put(dir / "LONG.ASC", Lines(1, 60));
  Start();
  testing_support::SlowLine slow(line);
  slow.drained_at_ms = 60000;
  slow.purge_empties = false;  // what was already on its way still drains
  platform::SetFossilDriver(&slow);
  line.Send(1000, "S");
  line.Send(2000, "x");  // a later key does not undo the stop
  EXPECT_TRUE(ShowFile("LONG", true, true, true, ""));
  platform::SetFossilDriver(&line);
  EXPECT_EQ(Count(line.Sent(), kPrompt), 0u);
  EXPECT_FALSE(Contains(line.Sent(), "line 25\r\n"));
  EXPECT_EQ(Door().AbortKey.str(), "S");
}

TEST_F(DisplayFile, LineThatNeverDrainsIsLeftAfterTheInactivityTime) {
  Put(dir / "SHORT.ASC", Lines(1, 3));
  Start();
  testing_support::SlowLine slow(line);  // never drains, the carrier stays
  platform::SetFossilDriver(&slow);
  const int code = ExitCodeOf([] { ShowFile("SHORT", true, true, true, ""); });
  platform::SetFossilDriver(&line);
  EXPECT_EQ(code, -1);  // returned, the call goes on
  EXPECT_GE(clock.MonotonicMs(), 300000u);  // CONFIG.RA's 300 seconds
  EXPECT_LT(clock.MonotonicMs(), 310000u);
  // Waiting, not spinning: a look at the buffer per slice of the wait.
  EXPECT_LT(slow.polls_while_full, 300000 / 50 * 4);
}

// --- Real art ------------------------------------------------------------------

TEST_F(DisplayFile, RealArtShownToItsEnd) {
  const fs::path corpus = VEK_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no display-file corpus here";
  const struct {
    const char* name;  // as the board names it; the file itself is in mixed case
    bool avatar;
    const char* file;
  } cases[] = {
      // Ctrl-Z as the count of Ctrl-Y repeats: data, not the end.
      {"MEMBERS01", true, "Members01.avt"},
      // A SAUCE record after the Ctrl-Z is never shown.
      {"LD-AF1", false, "LD-AF1.ANS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(corpus / c.file, std::ios::binary);
    if (!in) {
      GTEST_SKIP() << c.file << " absent";
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t sauce = bytes.find("\x1aSAUCE");
    const std::string shown = sauce == std::string::npos ? bytes : bytes.substr(0, sauce);
    config.SetTextFileDir(corpus.string());
    Start();
    Door().AvatarMode = c.avatar;
    const std::string sent = Show(c.name, true, false, true);
    EXPECT_EQ(sent.substr(0, shown.size()), shown);
    const std::string reset = AttrColourCode(3).str();
    EXPECT_EQ(sent.substr(shown.size(), reset.size()), reset);  // then only the closing reset
    EXPECT_FALSE(SequenceActive());
  }
}

}  // namespace
}  // namespace vek
