// VEK_SPEAKER=wav:FILE: tones and silences land in a WAV file with the
// lengths the clock in use gives them, and sox hears the right pitch; the
// file's head has each field where the RIFF format puts it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "platform/pc/speaker.h"
#include "platform/pc/wav_header.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace vek::platform {
namespace {

namespace fs = std::filesystem;

// Plays tones through the speaker that VEK_SPEAKER selects and examines the WAV file it leaves. A
// fake clock is installed, so the lengths in the file come from WaitMs and not from real time. The
// setting and the clock are in place before a test makes its speaker. The file is first checked
// byte by byte, then measured by sox where that is installed.
class WavSpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek_wav");
    wav_ = dir_ / "tune.wav";
    SetClock(&clock_);
    setenv("VEK_SPEAKER", ("wav:" + wav_.string()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VEK_SPEAKER");
    // The clock is a member of the fixture, so it is taken out of use before the fixture goes
    // away.
    SetClock(nullptr);
    fs::remove_all(dir_);
  }
  std::string Read() {
    return testing_support::ReadFile(wav_);
  }
  static uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    // Works from the highest byte down: 22 56 00 00 in hex gives 0x5622, which is 22050. The cast
    // keeps bytes from 0x80 up from being sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
  }
  fs::path dir_, wav_;
  FakeClock clock_;
};

TEST_F(WavSpeakerTest, SegmentsFollowTheClock) {
  {
    auto speaker = MakeConfiguredSpeaker().speaker;
    EXPECT_TRUE(speaker->Audible()) << "a recording is heard: what sounds is waited for";
    clock_.WaitMs(300);  // silence before the first tone is not written
    speaker->Sound(440);
    clock_.WaitMs(100);
    speaker->NoSound();
    clock_.WaitMs(100);
    speaker->Sound(880);
    clock_.WaitMs(100);
    speaker->NoSound();
    // The header is right before the speaker goes away.
    const std::string bytes = Read();
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    EXPECT_EQ(Le32(bytes, 40), 3u * 2205u * 2u);
  }
  const std::string bytes = Read();
  EXPECT_EQ(bytes.size(), 44u + 3u * 2205u * 2u);
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 24), 22050u);
  // The gap is silent; the tones are not.
  EXPECT_EQ(bytes[44 + 2 * 2205 + 100], 0);
  bool loud = false;
  for (size_t i = 44; i < 44 + 400; ++i) loud |= bytes[i] != 0;
  EXPECT_TRUE(loud);
}

TEST_F(WavSpeakerTest, SoxMeasuresTheTone) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  {
    auto speaker = MakeConfiguredSpeaker().speaker;
    speaker->Sound(523);
    clock_.WaitMs(2000);
    speaker->NoSound();
  }
  const fs::path stat = dir_ / "stat.txt";
  const std::string command = "sox '" + wav_.string() + "' -n stat 2>'" + stat.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(stat);
  std::string line;
  int hz = 0;
  while (std::getline(in, line))
    if (line.rfind("Rough", 0) == 0) hz = std::atoi(line.substr(line.find(':') + 1).c_str());
  EXPECT_NEAR(hz, 523, 523 * 0.02);
}

TEST_F(WavSpeakerTest, AnUnwritablePathIsSilentAndSaysSo) {
  const std::string path = (dir_ / "missing" / "x.wav").string();
  setenv("VEK_SPEAKER", ("wav:" + path).c_str(), 1);
  SpeakerChoice choice = MakeConfiguredSpeaker();
  choice.speaker->Sound(440);  // must simply do nothing
  choice.speaker->NoSound();
  EXPECT_FALSE(choice.speaker->Audible());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_EQ(choice.problem, "VEK_SPEAKER: cannot write " + path + "; the speaker stays silent");
}

// The head as a WAV reader finds it, byte by byte at the offsets the RIFF
// format gives: the table cannot drift from them.
TEST(WavHeader, TableWritesTheRawOffsets) {
  std::array<uint8_t, 44> header{};
  header.fill(0x55);
  StoreWavHeader(header.data(), 22050, 0x01020304);
  const std::array<uint8_t, 44> expected = {
      'R', 'I', 'F', 'F', 0x28, 0x03, 0x02, 0x01,  // 36 + the samples' bytes
      'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0,                                 // the format chunk's size
      1, 0, 1, 0,                                  // PCM, one channel
      0x22, 0x56, 0, 0,                            // 22050 samples a second
      0x44, 0xAC, 0, 0,                            // 44100 bytes a second
      2, 0, 16, 0,                                 // two bytes a sample, 16 bits
      'd', 'a', 't', 'a', 0x04, 0x03, 0x02, 0x01,  // the samples' bytes
  };
  EXPECT_EQ(header, expected) << "every byte of the head is a field";

  const struct {
    const char* name;
    FieldAt field;
    std::size_t at, width;
  } fields[] = {
      {"RIFF", kWavHeader.RiffTag, 0, 4},          {"RIFF size", kWavHeader.RiffSize, 4, 4},
      {"WAVE", kWavHeader.WaveTag, 8, 4},          {"fmt", kWavHeader.FormatTag, 12, 4},
      {"format size", kWavHeader.FormatSize, 16, 4}, {"encoding", kWavHeader.Encoding, 20, 2},
      {"channels", kWavHeader.Channels, 22, 2},    {"sample rate", kWavHeader.SampleRate, 24, 4},
      {"byte rate", kWavHeader.ByteRate, 28, 4},   {"block align", kWavHeader.BlockAlign, 32, 2},
      {"bits per sample", kWavHeader.BitsPerSample, 34, 2}, {"data", kWavHeader.DataTag, 36, 4},
      {"data size", kWavHeader.DataSize, 40, 4},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(f.field.at, f.at) << f.name;
    EXPECT_EQ(f.field.width, f.width) << f.name;
  }
  EXPECT_EQ(kWavHeader.Size, 44u);
}

// The words are given back, for the program to say where its warnings go:
// nothing of the speaker's own reaches standard error.
TEST(SpeakerSelection, NoneAndUnknownAreSilent) {
  testing_support::ScopedEnv speaker_env("VEK_SPEAKER", nullptr);
  struct Row {
    const char* setting;
    std::string problem;
  };
  for (const Row& row : {Row{"none", ""}, Row{"", ""},
                         Row{"beeper", "VEK_SPEAKER: unknown speaker \"beeper\"; the speaker stays silent"},
                         Row{"wav:", "VEK_SPEAKER: unknown speaker \"wav:\"; the speaker stays silent"}}) {
    speaker_env.Set(row.setting);
    testing::internal::CaptureStderr();
    SpeakerChoice choice = MakeConfiguredSpeaker();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << row.setting;
    ASSERT_NE(choice.speaker, nullptr);
    EXPECT_NE(dynamic_cast<SilentSpeaker*>(choice.speaker.get()), nullptr) << row.setting;
    EXPECT_FALSE(choice.speaker->Audible()) << row.setting << ": nothing to wait for";
    EXPECT_EQ(choice.problem, row.problem) << row.setting;
  }
}

}  // namespace
}  // namespace vek::platform
