// How the bytes arrive must not change the screen: every case of the case
// table, every display file of the corpus and a set of seeded random
// streams, fed whole, byte by byte and in random pieces, leave the screen
// whose fingerprint is recorded in screen_fingerprints.h. The fingerprints
// were taken from the interpreter before its text and parameter short cuts
// and its state record was split by job; a change that alters any screen
// names the case it altered.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/screen_render.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"
#include "tests/localterm/interpreter_cases.h"
#include "tests/localterm/screen_fingerprints.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fake_speaker.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using platform::VideoMemory;
using testing_support::Case;
using testing_support::InterpreterCases;
using testing_support::PrepareCase;

// FNV-1a over everything the interpreter leaves behind that a later byte or
// a viewer can see.
class Fingerprint {
 public:
  void Add(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

uint64_t ScreenFingerprint(const platform::FakeSpeaker* speaker) {
  Fingerprint f;
  const platform::TextScreen& screen = VideoMemory();
  for (uint16_t cell : screen.Words()) f.Add(cell, 2);
  f.Add(static_cast<uint64_t>(screen.cursor_column), 2);
  f.Add(static_cast<uint64_t>(screen.cursor_row), 2);
  f.Add(screen.video_mode, 1);
  const platform::CrtWindow w = platform::CrtGetWindow();
  for (int v : {w.left, w.top, w.right, w.bottom, platform::CrtScreenColumns()})
    f.Add(static_cast<uint64_t>(v), 2);
  f.Add(platform::CrtTextAttr(), 1);
  f.Add(SavedColumn(), 2);
  f.Add(SavedRow(), 2);
  f.Add(ReverseVideoOn(), 1);
  f.Add(static_cast<uint64_t>(CurrentTerminalState()), 1);
  const TerminalFlags& flags = SharedTerminalFlags();
  f.Add(flags.UseDirectVideo, 1);
  f.Add(flags.UseSnowCheck, 1);
  if (speaker)
    for (const platform::FakeSpeaker::Tone& t : speaker->Events()) {
      f.Add(t.hz, 4);
      f.Add(t.length_ms, 8);
    }
  return f.value();
}

// The three ways of feeding. Pieces are mostly short, sometimes long, so
// that sequences and text runs are cut everywhere.
enum class Feeding { Whole, ByteByByte, RandomPieces };

const char* FeedingName(Feeding how) {
  switch (how) {
    case Feeding::Whole: return "whole";
    case Feeding::ByteByByte: return "byte by byte";
    case Feeding::RandomPieces: return "random pieces";
  }
  return "";
}

void Feed(std::string_view bytes, Feeding how, uint32_t seed) {
  switch (how) {
    case Feeding::Whole:
      EmulateText(bytes);
      return;
    case Feeding::ByteByByte:
      for (char c : bytes) EmulateChar(static_cast<uint8_t>(c));
      return;
    case Feeding::RandomPieces: {
      std::mt19937 gen(seed);
      size_t at = 0;
      while (at < bytes.size()) {
        const size_t n = gen() % 8 == 0 ? 1 + gen() % 600 : 1 + gen() % 24;
        const std::string_view piece = bytes.substr(at, n);
        EmulateText(piece);
        at += piece.size();
      }
      return;
    }
  }
}

constexpr Feeding kFeedings[] = {Feeding::Whole, Feeding::ByteByByte, Feeding::RandomPieces};

// Looks a fingerprint up; a missing one fails with the line to record.
void ExpectFingerprint(const std::map<std::string_view, uint64_t>& table, const std::string& name,
                       uint64_t actual, Feeding how) {
  const auto it = table.find(name);
  char line[64];
  std::snprintf(line, sizeof line, "0x%016llxull", static_cast<unsigned long long>(actual));
  if (it == table.end()) {
    ADD_FAILURE() << "no fingerprint recorded for \"" << name << "\"; the screen now gives {\"" << name
                  << "\", " << line << "},";
    return;
  }
  EXPECT_EQ(it->second, actual) << name << " fed " << FeedingName(how) << " gives " << line;
}

template <class Entries>
std::map<std::string_view, uint64_t> TableOf(const Entries& entries) {
  std::map<std::string_view, uint64_t> table;
  for (const auto& e : entries) table.emplace(e.name, e.fingerprint);
  return table;
}

class ScreenFingerprints : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    platform::SetSpeaker(&speaker_);
  }
  void TearDown() override {
    platform::SetSpeaker(nullptr);
    platform::SetClock(nullptr);
    platform::CrtReset();
    StartLocalTerminal();
    StartMusic();
  }
  void FreshSpeaker() { speaker_ = platform::FakeSpeaker{}; }

  platform::FakeClock clock_;
  platform::FakeSpeaker speaker_;
};

TEST_F(ScreenFingerprints, EveryCaseOfTheCaseTable) {
  const auto table = TableOf(testing_support::kCaseFingerprints);
  uint32_t seed = 1;
  for (const Case& c : InterpreterCases())
    for (Feeding how : kFeedings) {
      FreshSpeaker();
      PrepareCase(c);
      Feed(c.input, how, seed++);
      ExpectFingerprint(table, c.name, ScreenFingerprint(&speaker_), how);
    }
}

TEST_F(ScreenFingerprints, EveryDisplayFileOfTheCorpus) {
  const fs::path dir(VEK_CORPUS_DIR);
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no display-file corpus at " << dir;
  const auto table = TableOf(testing_support::kCorpusFingerprints);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == ".ans" || ext == ".avt") files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty());
  uint32_t seed = 1;
  for (const fs::path& file : files) {
    const std::string bytes = testing_support::ReadFile(file);
    const std::string name = file.filename().string();
    auto start = [] {
      platform::CrtReset();
      VideoMemory().Clear(0x07);
      StartMusic();
      StartLocalTerminal();
    };
    // The previewer's own feeding, up to the Ctrl-Z that ends the file.
    start();
    const size_t fed = FeedDisplayFile(bytes);
    ExpectFingerprint(table, name, ScreenFingerprint(nullptr), Feeding::ByteByByte);
    for (Feeding how : kFeedings) {
      start();
      platform::CrtSetWindow(1, 1, 80, platform::TextScreen::kRows);
      Feed(std::string_view(bytes).substr(0, fed), how, seed++);
      ExpectFingerprint(table, name, ScreenFingerprint(nullptr), how);
    }
  }
}

// A stream that visits every state and every way out of it: text runs,
// sequences with odd parameters, AVATAR commands and their arguments, finals
// after Ctrl-V that read the parameters left behind, music, controls, noise.
std::string RandomStream(uint32_t seed, size_t size) {
  std::mt19937 gen(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(gen() % n); };
  auto byte = [&] { return static_cast<char>(gen() & 0xFF); };
  static constexpr std::string_view kFinals = "mmmmABCDHfJKLMRsuhl@PnpxM?=;\"'\x09\x07";
  std::string out;
  while (out.size() < size) {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2: {  // printable text
        const uint32_t n = pick(4) == 0 ? pick(200) : pick(12);
        for (uint32_t i = 0; i < n; ++i) out += static_cast<char>(33 + pick(223));
        break;
      }
      case 3:
      case 4:
      case 5: {  // ESC [ with parameters
        out += "\x1b[";
        if (pick(6) == 0) out += "=?M;\"'"[pick(6)];
        const uint32_t params = pick(13);
        for (uint32_t i = 0; i < params; ++i) {
          if (i > 0 || pick(4) == 0) out += ';';
          const uint32_t kind = pick(10);
          if (kind < 6) {
            out += std::to_string(pick(50));
          } else if (kind < 8) {
            out += std::to_string(pick(100000));
          } else if (kind == 8) {
            const char quote = pick(2) ? '"' : '\'';
            out += quote;
            for (uint32_t q = pick(6); q > 0; --q) out += static_cast<char>(32 + pick(90));
            if (pick(5)) out += quote;
          }
        }
        if (pick(10)) out += kFinals[pick(kFinals.size())];
        break;
      }
      case 6: {  // Ctrl-V and a command with its arguments
        out += '\x16';
        const uint32_t command = pick(3) == 0 ? "\x01\x08\x0d\x19"[pick(4)] : pick(20);
        out += static_cast<char>(command);
        if (command == 1) out += byte();
        if (command == 8) {
          out += static_cast<char>(pick(30));
          out += static_cast<char>(pick(90));
        }
        if (command == 13) {
          out += byte();
          out += static_cast<char>(33 + pick(200));
          out += static_cast<char>(pick(12));
          out += static_cast<char>(pick(30));
        }
        if (command == 25) {
          const uint32_t length = pick(5) == 0 ? pick(256) : pick(8);
          out += static_cast<char>(length);
          for (uint32_t i = 0; i < length; ++i) out += pick(3) ? static_cast<char>(33 + pick(90)) : byte();
          out += static_cast<char>(pick(6) == 0 ? pick(256) : pick(5));
        }
        // Often a final through Ctrl-V at once, which reads the arguments
        // the command left.
        if (pick(2)) {
          out += '\x16';
          out += "mmmABCDHfJKLMR"[pick(14)];
        }
        break;
      }
      case 7: {  // a final through Ctrl-V, reading what earlier sequences left
        out += '\x16';
        out += "mABCDHfJKLMRsuhl"[pick(16)];
        break;
      }
      case 8: {  // Ctrl-Y repeat
        out += '\x19';
        out += pick(4) ? static_cast<char>(33 + pick(200)) : "\x07\x08\x09\x0c\x0d\x0a\x19"[pick(7)];
        out += static_cast<char>(pick(8) == 0 ? pick(256) : pick(10));
        break;
      }
      case 9: {  // music, ended or not
        out += "\x1b[M";
        for (uint32_t n = pick(20); n > 0; --n) out += "CDEFGAB<>#+-.0123456789TLONMSPB"[pick(31)];
        if (pick(4)) out += pick(2) ? '\x0e' : '\x03';
        break;
      }
      case 10:
      case 11: {  // line ends and controls
        out += "\r\n\r\n\x08\x09\x0c\x07\x00\x1a\x1b"[pick(11)];
        break;
      }
      case 12: {  // a text mode switch, rarely
        if (pick(8) == 0) out += "\x1b[=" + std::to_string(pick(5)) + 'h';
        break;
      }
      default: {  // noise
        for (uint32_t n = pick(6); n > 0; --n) out += byte();
        break;
      }
    }
  }
  return out;
}

TEST_F(ScreenFingerprints, SeededRandomStreams) {
  const auto table = TableOf(testing_support::kRandomStreamFingerprints);
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const std::string bytes = RandomStream(seed, 200 + seed * 37);
    const std::string name = "random stream " + std::to_string(seed);
    for (Feeding how : kFeedings) {
      FreshSpeaker();
      platform::CrtReset();
      VideoMemory().Clear(0x07);
      StartLocalTerminal();
      StartMusic();
      // Windows and flags vary with the seed, as the door's do.
      SharedTerminalFlags().MonoMode = seed % 7 == 0;
      SharedTerminalFlags().QuietMode = seed % 5 == 0;
      if (seed % 3 == 0)
        platform::CrtSetWindow(1 + seed % 11, 1 + seed % 4, 80 - seed % 13, 23);
      else
        platform::CrtSetWindow(1, 1, 80, 23);
      Feed(bytes, how, seed * 7919);
      ExpectFingerprint(table, name, ScreenFingerprint(&speaker_), how);
    }
  }
}

}  // namespace
}  // namespace vek
