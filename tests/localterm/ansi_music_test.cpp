// ANSI music on the fake clock and the recording speaker: what sounds, for
// how long, and which settings one tune leaves for the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "localterm/ansi_music.h"
#include "platform/clock.h"
#include "platform/pc/speaker.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fake_speaker.h"

namespace vek {
namespace {

// A pitch and its length, without the start time. A pitch of 0 is a rest, as in the {0, 62} that
// the hook test expects after a note.
struct Tone {
  uint32_t hz;
  uint64_t ms;
  bool operator==(const Tone&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tone& t) { return os << t.hz << "Hz/" << t.ms << "ms"; }

class MusicTest : public ::testing::Test {
 protected:
  // The fakes go in before StartMusic. That call also undoes what the last test left, since tempo,
  // octave, length and style carry over from tune to tune.
  void SetUp() override {
    platform::SetClock(&clock_);
    platform::SetSpeaker(&speaker_);
    StartMusic();
  }
  // Both globals point into this fixture, so they are cleared before its clock and speaker are
  // destroyed.
  void TearDown() override {
    StartMusic();
    platform::SetSpeaker(nullptr);
    platform::SetClock(nullptr);
  }
  // Drops start times and keeps only sounding parts: C gives one entry here but three in Events().
  std::vector<Tone> Tones() {
    std::vector<Tone> out;
    for (const auto& t : speaker_.Tones()) out.push_back({t.hz, t.length_ms});
    return out;
  }
  platform::FakeClock clock_;
  platform::FakeSpeaker speaker_;
};

// Entry = 12 * octave + note, with C as 1 and B as 12: A of octave 2 is 24 + 10 = 34, 440 Hz.
TEST_F(MusicTest, NoteTable) {
  const struct {
    int entry;
    uint16_t hz;
  } rows[] = {
      {1, 65}, {2, 70},  {7, 93},    {34, 440}, {37, 523}, {48, 987}, {49, 1047},
      {84, 7902}, {0, 65},  // below the table: its first entry
      {85, 7902},           // above it: its last
  };
  for (const auto& row : rows) EXPECT_EQ(NoteFrequency(row.entry), row.hz) << "entry " << row.entry;
}

struct MusicCase {
  const char* name;
  const char* text;
  std::vector<Tone> tones;  // sounding parts, silences left out
  // Sounding time plus rests: 438 + 62 = 500 for a plain C.
  uint64_t total_ms;
};

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

class MusicCases : public MusicTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicCases, Plays) {
  const MusicCase& c = GetParam();
  PlayMusic(LenStr<255>(c.text));
  EXPECT_EQ(Tones(), c.tones);
  EXPECT_EQ(clock_.TotalWaitedMs(), c.total_ms);
  // back() on an empty container is undefined, so an empty list must end the test here.
  ASSERT_FALSE(speaker_.Events().empty());
  EXPECT_EQ(speaker_.Events().back().hz, 0u);  // silent afterwards
}

// A whole note takes 240000 / tempo ms, divided by the length; the start values are tempo 120,
// length 4, octave 3 and 7/8 sounding. So C lasts 240000 / 480 = 500 ms and sounds 437.5, rounded
// to 438. Each dot or comma multiplies by 1.5: C,, lasts 1125 and sounds 984. A pause differs: P4
// waits 480 ms, not 500.
const MusicCase kMusicCases[] = {
    {"empty", "", {}, 0},
    {"one_C", "C", {{523, 438}}, 500},
    {"staccato", "MSC", {{523, 375}}, 500},
    {"legato", "MLC", {{523, 500}}, 500},
    {"pause_4", "P4", {}, 480},
    {"pause_default_length", "P", {}, 480},
    {"pause_dotted", "P4.", {}, 720},
    {"tempo_without_digits", "T200TC", {{523, 438}}, 500},
    {"length_without_digits", "L8LC", {{523, 438}}, 500},
    {"octave_without_digits", "O4OC", {{65, 438}}, 500},
    {"up_at_octave_6", "O6>C", {{4186, 438}}, 500},
    {"down_at_octave_0", "O0<C", {{65, 438}}, 500},
    {"octave_above_6_is_6", "O9C", {{4186, 438}}, 500},
    {"sharp", "C#", {{554, 438}}, 500},
    {"plus", "C+", {{554, 438}}, 500},
    {"flat_C_in_octave_3", "C-", {{494, 438}}, 500},
    {"N0_plays_entry_1", "N0", {{65, 438}}, 500},
    {"N99_plays_entry_84", "N99", {{7902, 438}}, 500},
    {"N ignores the octave", "O0N37", {{523, 438}}, 500},
    {"eighth", "C8", {{523, 219}}, 250},
    {"dotted_quarter", "C.", {{523, 656}}, 750},
    {"comma_dots", "C,,", {{523, 984}}, 1125},
    {"length_0_plays_the_default", "C0", {{523, 438}}, 500},
    {"flat_C_in_octave_0", "O0C-", {{65, 438}}, 500},
    {"sharp_B_in_octave_6", "O6B#", {{7902, 438}}, 500},
    {"lower_case", "o4c", {{1047, 438}}, 500},
    {"M_at_the_end", "CM", {{523, 438}}, 500},
    {"unknown_mode_is_skipped_with_its_letter", "MXC", {{523, 438}}, 500},
    {"separators_skipped", " C ; D ", {{523, 438}, {587, 438}}, 1000},
    {"tempo_and_length", "T240L8C", {{523, 109}}, 125},
    {"third_note", "C3", {{523, 584}}, 667},
};

INSTANTIATE_TEST_SUITE_P(Commands, MusicCases, ::testing::ValuesIn(kMusicCases),
                         [](const auto& info) {
                           std::string name;
                           // gtest allows only letters, digits and underscores in a parameter
                           // name, and the results must stay unique.
                           for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                           return name;
                         });

TEST_F(MusicTest, OneCSoundsThenRests) {
  PlayMusic("C");
  const auto& events = speaker_.Events();
  // The note, its rest, and a closing silence that adds no time to the tune.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].hz, 523u);
  EXPECT_EQ(events[0].length_ms, 438u);
  EXPECT_EQ(events[1].hz, 0u);
  EXPECT_EQ(events[1].length_ms, 62u);
}

TEST_F(MusicTest, LegatoRunsIntoTheNextNote) {
  PlayMusic("MLCD");
  const auto& events = speaker_.Events();
  ASSERT_EQ(events.size(), 3u);  // C, D, the final silence
  EXPECT_EQ(events[0].hz, 523u);
  EXPECT_EQ(events[1].hz, 587u);
  // Legato fills the whole 500 ms, so no rest comes between C and D.
  EXPECT_EQ(events[1].start_ms, 500u);
}

TEST_F(MusicTest, SettingsPersistBetweenTunes) {
  // No note here: this tune only sets tempo 200, staccato, octave 4 and eighths for the next call.
  PlayMusic("T200MSO4L8");
  PlayMusic("C");
  // tempo 200, eighth: round(1000 * 240 / 1600) = 150 ms, staccato 6/8.
  EXPECT_EQ(Tones(), (std::vector<Tone>{{1047, 113}}));
  EXPECT_EQ(Music().MusicTempo, 200);
  EXPECT_EQ(Music().MusicStyle, 6);
}

TEST_F(MusicTest, OutOfRangeSettingsComeBack) {
  PlayMusic("T300L65");
  EXPECT_EQ(Music().MusicTempo, 120);
  EXPECT_EQ(Music().MusicLength, 4);
  PlayMusic("T31");
  EXPECT_EQ(Music().MusicTempo, 120);
}

// RecordTone is a plain function and cannot reach the fixture, so it records here; the test clears
// the list first.
std::vector<Tone> g_hooked;
void RecordTone(uint16_t hz, uint16_t ms) { g_hooked.push_back({hz, ms}); }

TEST_F(MusicTest, BackgroundGoesThroughTheToneHook) {
  g_hooked.clear();
  Music().ToneHook = RecordTone;
  PlayMusic("mb o4 c p4 mlc");
  EXPECT_EQ(g_hooked, (std::vector<Tone>{{1047, 438}, {0, 62}, {0, 480}, {1047, 500}}));
  EXPECT_TRUE(speaker_.Tones().empty());
  EXPECT_EQ(clock_.TotalWaitedMs(), 0u);  // the hook did the waiting
  // MF returns to the foreground: the hook's list stays at 4 and the speaker gets the note.
  PlayMusic("MFC");
  EXPECT_EQ(g_hooked.size(), 4u);
  EXPECT_EQ(Tones().size(), 1u);
}

TEST_F(MusicTest, TheDefaultHookSoundsAsTheForegroundDoes) {
  PlayMusic("MBC");
  EXPECT_EQ(Tones(), (std::vector<Tone>{{523, 438}}));
  EXPECT_EQ(clock_.TotalWaitedMs(), 500u);
}

// A whole note at tempo 32 lasts 7500 ms. Five dots give 56953, a sixth would give 85430 and pass
// 65535, so growth must stop well before the 240th.
TEST_F(MusicTest, ManyDotsNeitherOverflowNorStall) {
  std::string text = "T32L1C";
  text += std::string(240, '.');
  PlayMusic(LenStr<255>(text));
  const auto tones = Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_GT(tones[0].ms, 0u);
  EXPECT_LE(clock_.TotalWaitedMs(), 65535u);
}

TEST_F(MusicTest, WavSpeakerRecordsTheNotesPitch) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  namespace fs = std::filesystem;
  const fs::path dir = testing_support::MakeTempDir("vek_music_wav");
  const fs::path wav = dir / "a.wav";
  {
    testing_support::ScopedEnv use_wav("VEK_SPEAKER", "wav:" + wav.string());
    std::unique_ptr<platform::Speaker> recorder = platform::MakeConfiguredSpeaker().speaker;
    platform::SetSpeaker(recorder.get());
    PlayMusic("MLO2L1A");  // a whole A of octave 2, held: 2000 ms of 440 Hz
    // The recorder is destroyed at the closing brace, so the global speaker must point elsewhere
    // first.
    platform::SetSpeaker(&speaker_);
  }
  const fs::path stat = dir / "stat.txt";
  // sox writes its stat report to stderr, hence the 2> redirection.
  ASSERT_EQ(std::system(("sox '" + wav.string() + "' -n stat 2>'" + stat.string() + "'").c_str()), 0);
  std::ifstream in(stat);
  std::string line;
  int hz = 0;
  double seconds = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Rough", 0) == 0) hz = std::atoi(line.substr(line.find(':') + 1).c_str());
    if (line.rfind("Length", 0) == 0) seconds = std::atof(line.substr(line.find(':') + 1).c_str());
  }
  fs::remove_all(dir);
  EXPECT_NEAR(hz, 440, 440 * 0.02);
  EXPECT_NEAR(seconds, 2.0, 0.01);
}

}  // namespace
}  // namespace vek
