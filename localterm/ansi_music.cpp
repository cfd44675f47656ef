// ANSI music on the speaker: the command walker, the note table and the
// durations. Choices of our own:
// - a note with an explicit length of 0 ("C0") plays with the default
//   length MusicLength, as a pause with 0 does;
// - a note whose entry falls outside the table (C flat in octave 0, B sharp
//   in octave 6) plays the nearest end of the table;
// - dots stop lengthening once the base passes a million (any note is then
//   far beyond the longest duration), and every duration is held to 65535
//   ms, the most a tone routine takes.
#include "localterm/ansi_music.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"
#include "platform/pc/speaker.h"

namespace vek {
namespace {

constexpr uint32_t kMaxBase = 1000000;
constexpr double kMaxMs = 65535.0;

// Entry k = round(440 x 2^((k - 34) / 12)), except three entries whose
// frequencies callers' tunes have always been played with.
std::array<uint16_t, 85> BuildNoteTable() {
  std::array<uint16_t, 85> table{};  // [0] unused
  for (int k = 1; k <= 84; ++k)
    table[k] = static_cast<uint16_t>(std::lround(440.0 * std::pow(2.0, (k - 34) / 12.0)));
  table[2] = 70;
  table[7] = 93;
  table[48] = 987;
  return table;
}

const std::array<uint16_t, 85>& NoteTable() {
  static const std::array<uint16_t, 85> table = BuildNoteTable();
  return table;
}

// Walks one music text.
class MusicWalker {
 public:
  explicit MusicWalker(const LenStr<255>& text) : text_(text) {}

  void Play() {
    while (i_ < text_.size()) Step();
    platform::GetSpeaker().NoSound();
  }

 private:
  char Peek() const { return i_ < text_.size() ? Upper(text_[i_]) : '\0'; }
  static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // A run of digits, 16-bit unsigned; no digits give 0.
  uint16_t ReadNumber() {
    uint16_t n = 0;
    while (i_ < text_.size() && IsDigit(text_[i_])) {
      n = static_cast<uint16_t>(n * 10 + (text_[i_] - '0'));
      ++i_;
    }
    return n;
  }

  void ReadDots() {
    while (i_ < text_.size() && (text_[i_] == '.' || text_[i_] == ',')) {
      if (base_ < kMaxBase) base_ += base_ / 2;
      ++i_;
    }
  }

  void Step() {
    MusicSettings& m = Music();
    length_ = m.MusicLength;
    base_ = 1000;
    const char c = Upper(text_[i_]);
    ++i_;
    switch (c) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        Note(c);
        break;
      case 'N': {
        int n = ReadNumber();
        n = n < 1 ? 1 : (n > 84 ? 84 : n);
        ReadDots();
        Sound(NoteFrequency(n));
        break;
      }
      case 'O': {
        const uint16_t n = ReadNumber();
        m.MusicOctave = n > 6 ? 6 : n;
        break;
      }
      case '<':
        if (m.MusicOctave > 0) --m.MusicOctave;
        break;
      case '>':
        if (m.MusicOctave < 6) ++m.MusicOctave;
        break;
      case 'L': {
        const uint16_t n = ReadNumber();
        m.MusicLength = (n == 0 || n > 64) ? 4 : n;
        break;
      }
      case 'T': {
        const uint16_t n = ReadNumber();
        m.MusicTempo = (n < 32 || n > 255) ? 120 : n;
        break;
      }
      case 'P':
        Pause();
        break;
      case 'M':
        Mode();
        break;
      default:
        break;  // anything else is skipped
    }
  }

  void Note(char letter) {
    static constexpr int kPlace[7] = {10, 12, 1, 3, 5, 6, 8};  // A..G in "CcDdEFfGgAaB"
    MusicSettings& m = Music();
    int number = kPlace[letter - 'A'];
    const char sign = Peek();
    if (sign == '#' || sign == '+') {
      ++number;
      ++i_;
    } else if (sign == '-') {
      --number;
      ++i_;
    }
    if (IsDigit(Peek())) {
      const uint16_t n = ReadNumber();
      if (n != 0) length_ = n;
    }
    ReadDots();
    Sound(NoteFrequency(12 * m.MusicOctave + number));
  }

  void Pause() {
    MusicSettings& m = Music();
    platform::GetSpeaker().NoSound();
    uint16_t n = ReadNumber();
    if (n == 0 || n > 64) n = m.MusicLength;
    ReadDots();
    const double ms = static_cast<double>(240 / n) * static_cast<double>(base_ / m.MusicTempo);
    const auto pause = static_cast<uint16_t>(ms > kMaxMs ? kMaxMs : ms);
    if (m.MusicBackground)
      m.ToneHook(0, pause);
    else
      platform::GetClock().WaitMs(pause);
  }

  void Mode() {
    MusicSettings& m = Music();
    if (i_ >= text_.size()) return;
    switch (Upper(text_[i_])) {
      case 'S': m.MusicStyle = 6; break;
      case 'N': m.MusicStyle = 7; break;
      case 'L': m.MusicStyle = 8; break;
      case 'B': m.MusicBackground = true; break;
      case 'F': m.MusicBackground = false; break;
      default: break;
    }
    ++i_;
  }

  // Plays frequency f for the note length and base of this step.
  void Sound(uint16_t f) {
    MusicSettings& m = Music();
    double d = std::round(static_cast<double>(base_) * 240.0 / (m.MusicTempo * static_cast<double>(length_)));
    if (d > kMaxMs) d = kMaxMs;
    const double s = std::round(m.MusicStyle * d / 8.0);
    const auto sounding = static_cast<uint16_t>(s);
    const auto rest = static_cast<uint16_t>(d - s);
    if (m.MusicBackground) {
      m.ToneHook(f, sounding);
      if (rest != 0) m.ToneHook(0, rest);
      return;
    }
    platform::Speaker& speaker = platform::GetSpeaker();
    platform::Clock& clock = platform::GetClock();
    speaker.Sound(f);
    clock.WaitMs(sounding);
    if (rest != 0) {
      speaker.NoSound();
      clock.WaitMs(rest);
    }
  }

  const LenStr<255>& text_;
  size_t i_ = 0;
  uint16_t length_ = 4;
  uint32_t base_ = 1000;
};

}  // namespace

void PlayTone(uint16_t hz, uint16_t ms) {
  platform::Speaker& speaker = platform::GetSpeaker();
  if (hz != 0)
    speaker.Sound(hz);
  else
    speaker.NoSound();
  platform::GetClock().WaitMs(ms);
}

MusicSettings& Music() {
  static MusicSettings settings;
  return settings;
}

void StartMusic() { Music() = MusicSettings{}; }

uint16_t NoteFrequency(int entry) {
  if (entry < 1) entry = 1;
  if (entry > 84) entry = 84;
  return NoteTable()[entry];
}

void PlayMusic(const LenStr<255>& text) { MusicWalker(text).Play(); }

}  // namespace vek
