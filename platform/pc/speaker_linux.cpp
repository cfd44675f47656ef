// The speakers VEK_SPEAKER can name on Linux: "none" (the default),
// "console" (the PC speaker through the Linux console, silently none where
// the machine has none) and "wav:FILE" (tones and silences as a WAV file,
// timed by the clock in use).
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/pc/speaker.h"
#include "platform/pc/wav_header.h"

namespace vek::platform {
namespace {

// The PC's timer runs at 1193180 Hz; the console divides it down as the
// speaker's timer channel did.
constexpr uint32_t kTimerHz = 1193180;

class ConsoleSpeaker final : public Speaker {
 public:
  explicit ConsoleSpeaker(int fd) : fd_(fd) {}
  ~ConsoleSpeaker() override {
    NoSound();
    ::close(fd_);
  }
  void Sound(uint32_t hz) override {
    if (hz == 0) return NoSound();
    ::ioctl(fd_, KIOCSOUND, static_cast<unsigned long>(kTimerHz / hz));
  }
  void NoSound() override { ::ioctl(fd_, KIOCSOUND, 0UL); }
  bool Audible() const override { return true; }

 private:
  int fd_;
};

// Opens the first console that accepts the speaker request.
std::unique_ptr<Speaker> OpenConsoleSpeaker() {
  for (const char* path : {"/dev/console", "/dev/tty0", "/dev/tty"}) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    if (::ioctl(fd, KIOCSOUND, 0UL) == 0) return std::make_unique<ConsoleSpeaker>(fd);
    ::close(fd);
  }
  return std::make_unique<SilentSpeaker>();
}

// Writes 16-bit mono PCM, a sine at the speaker's frequency. Each change of
// the speaker closes the segment before it, whose length comes from the
// clock in use; the header is kept correct after every segment, so the file
// is whole however the program ends.
class WavSpeaker final : public Speaker {
 public:
  static constexpr uint32_t kRate = 22050;

  explicit WavSpeaker(std::FILE* file) : file_(file) {
    last_ms_ = GetClock().MonotonicMs();
    WriteHeader();
  }
  // The clock in use may already be another one at the end of the program,
  // so the open segment is not timed here; a tune ends with a silence,
  // which has closed its last tone.
  ~WavSpeaker() override { std::fclose(file_); }
  void Sound(uint32_t hz) override {
    Flush();
    hz_ = hz;
  }
  void NoSound() override {
    Flush();
    hz_ = 0;
  }
  bool Audible() const override { return true; }

 private:
  void Flush() {
    const uint64_t now = GetClock().MonotonicMs();
    const uint64_t ms = now - last_ms_;
    last_ms_ = now;
    if (ms == 0) return;
    // Nothing is written before the first tone: a leading silence says
    // nothing.
    if (hz_ == 0 && samples_ == 0) return;
    const uint64_t count = ms * kRate / 1000;
    const double step = 2.0 * M_PI * hz_ / kRate;
    int16_t buffer[1024];
    uint64_t done = 0;
    while (done < count) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, 1024));
      for (size_t i = 0; i < n; ++i) {
        buffer[i] = hz_ == 0 ? 0 : static_cast<int16_t>(std::lround(12000.0 * std::sin(phase_)));
        if (hz_ != 0) {
          phase_ += step;
          if (phase_ > 2.0 * M_PI) phase_ -= 2.0 * M_PI;
        }
      }
      uint8_t bytes[sizeof buffer];
      for (size_t i = 0; i < n; ++i) Store16(bytes + 2 * i, static_cast<uint16_t>(buffer[i]));
      std::fwrite(bytes, 2, n, file_);
      done += n;
    }
    samples_ += count;
    WriteHeader();
  }

  void WriteHeader() {
    uint8_t h[kWavHeader.Size];
    StoreWavHeader(h, kRate, static_cast<uint32_t>(samples_ * 2));
    const long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    if (end > static_cast<long>(sizeof h)) std::fseek(file_, end, SEEK_SET);
    std::fflush(file_);
  }

  std::FILE* file_;
  uint64_t last_ms_ = 0;
  uint32_t hz_ = 0;
  uint64_t samples_ = 0;
  double phase_ = 0;
};

SpeakerChoice MakeSpeaker(std::string_view setting) {
  if (setting == "console") return {OpenConsoleSpeaker(), {}};
  std::string problem;
  if (setting.substr(0, 4) == "wav:" && setting.size() > 4) {
    std::string path(setting.substr(4));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) return {std::make_unique<WavSpeaker>(file), {}};
    problem = "VEK_SPEAKER: cannot write " + path + "; the speaker stays silent";
  } else if (!setting.empty() && setting != "none") {
    problem = "VEK_SPEAKER: unknown speaker \"" + std::string(setting) + "\"; the speaker stays silent";
  }
  return {std::make_unique<SilentSpeaker>(), std::move(problem)};
}

}  // namespace

SpeakerChoice MakeConfiguredSpeaker() {
  return MakeSpeaker(GetEnv("VEK_SPEAKER"));
}

}  // namespace vek::platform
