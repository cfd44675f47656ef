// Throughput of the local interpreter on large streams (an ANSI animation
// repeated, concatenated static art, a generated mix), each also fed to
// libvterm's screen layer at 80 x 25 for comparison. Both get the stream in
// the same 4 KB blocks; ours is also fed one byte a call, the last column.
// Each figure is the median of the rounds, the runs taking turns so that a
// busy machine slows all alike; the ratio is the median of each round's
// own, ours taken on both sides of libvterm's run.
// Usage: localterm_bench [MB] [--rounds N] [--only WORD] [--ours-only]
// (--only keeps the streams whose name holds WORD)
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"

namespace fs = std::filesystem;

namespace {

std::string ReadArt(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t sauce = bytes.rfind('\x1a');
  if (sauce != std::string::npos && bytes.size() - sauce <= 1024) bytes.resize(sauce);
  return bytes;
}

std::string RepeatTo(const std::string& piece, size_t size) {
  std::string out;
  if (piece.empty()) return out;
  out.reserve(size + piece.size());
  while (out.size() < size) out += piece;
  return out;
}

// Text, colours, cursor moves and clears, as a door's screens mix them.
std::string GeneratedMix(size_t size) {
  std::mt19937 gen(4711);
  auto pick = [&](int n) { return static_cast<int>(gen() % n); };
  static const char* words[] = {"Ratio", "kilobytes", "uploaded", "Still available", "Level upgraded",
                                "Press Enter", "Free download", "\xb0\xb1\xb2\xdb", "\xc4\xc4\xc4\xc4"};
  std::string out;
  out.reserve(size + 64);
  char buf[48];
  while (out.size() < size) {
    switch (pick(10)) {
      case 0: case 1: case 2: case 3:
        out += words[pick(9)];
        out += ' ';
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "\x1b[%d;%d;%dm", pick(2), 30 + pick(8), 40 + pick(8));
        out += buf;
        break;
      case 5:
        std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", 1 + pick(25), 1 + pick(80));
        out += buf;
        break;
      case 6:
        std::snprintf(buf, sizeof buf, "\x1b[%d%c", 1 + pick(5), "ABCD"[pick(4)]);
        out += buf;
        break;
      case 7:
        out += pick(20) == 0 ? "\x1b[2J" : "\x1b[K";
        break;
      default:
        out += "\r\n";
        break;
    }
  }
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr size_t kChunk = 4096;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// In blocks (EmulateText), or one byte a call (EmulateChar) as the door's
// writers still hand most output over.
double OurSpeed(const std::string& stream, bool byte_by_byte) {
  vek::platform::CrtReset();
  vek::platform::VideoMemory().Clear(0x07);
  vek::StartLocalTerminal();
  vek::StartMusic();
  const auto start = std::chrono::steady_clock::now();
  if (byte_by_byte)
    for (char c : stream) vek::EmulateChar(static_cast<uint8_t>(c));
  else
    for (size_t at = 0; at < stream.size(); at += kChunk)
      vek::EmulateText(std::string_view(stream).substr(at, kChunk));
  const double s = Seconds(std::chrono::steady_clock::now() - start);
  return stream.size() / 1e6 / s;
}

double VtermSpeed(const std::string& stream) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);  // the art is CP437 bytes, not UTF-8
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < stream.size(); at += kChunk)
    vterm_input_write(vt, stream.data() + at, std::min(kChunk, stream.size() - at));
  vterm_screen_flush_damage(screen);
  const double s = Seconds(std::chrono::steady_clock::now() - start);
  vterm_free(vt);
  return stream.size() / 1e6 / s;
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 32;
  int rounds = 5;
  std::string only;
  bool ours_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--ours-only")
      ours_only = true;
    else if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--only" && i + 1 < argc)
      only = argv[++i];
    else
      megabytes = std::strtoul(argv[i], nullptr, 10);
  }
  const size_t size = megabytes * 1000 * 1000;
  const fs::path corpus = VEK_CORPUS_DIR;

  // No waits and no sound: bells and music would measure the clock.
  vek::platform::FakeClock clock;
  vek::platform::SilentSpeaker speaker;
  vek::platform::SetClock(&clock);
  vek::platform::SetSpeaker(&speaker);

  struct Stream {
    std::string name;
    std::string bytes;
  };
  std::vector<Stream> streams;
  if (fs::exists(corpus / "JD-CH01.ANS"))
    streams.push_back({"JD-CH01.ANS repeated", RepeatTo(ReadArt(corpus / "JD-CH01.ANS"), size)});
  std::string art;
  if (fs::is_directory(corpus))
    for (const auto& entry : fs::directory_iterator(corpus)) {
      const std::string ext = entry.path().extension().string();
      if ((ext == ".ans" || ext == ".ANS") && entry.path().filename() != "JD-CH01.ANS")
        art += ReadArt(entry.path());
    }
  if (!art.empty()) streams.push_back({"static ANSI art concatenated", RepeatTo(art, size)});
  streams.push_back({"generated mix", GeneratedMix(size)});

  std::printf("%-30s %8s %12s %12s %7s %14s\n", "stream", "MB", "ours MB/s", "vterm MB/s", "ratio",
              "ours 1-byte");
  for (const Stream& s : streams) {
    if (s.name.find(only) == std::string::npos) continue;
    std::vector<double> our_rounds, their_rounds, ratios, byte_rounds;
    for (int r = 0; r < rounds; ++r) {
      // Ours just before and just after libvterm's run: this machine's
      // speed drifts over seconds, and a ratio of two medians taken at
      // different moments says as much of the drift as of the code.
      const double before = OurSpeed(s.bytes, false);
      if (!ours_only) their_rounds.push_back(VtermSpeed(s.bytes));
      const double after = OurSpeed(s.bytes, false);
      our_rounds.push_back(before);
      our_rounds.push_back(after);
      if (!ours_only) ratios.push_back((before + after) / 2 / their_rounds.back());
      byte_rounds.push_back(OurSpeed(s.bytes, true));
    }
    std::printf("%-30s %8.1f %12.1f %12.1f %7.2f %14.1f\n", s.name.c_str(), s.bytes.size() / 1e6,
                Median(our_rounds), Median(their_rounds), Median(ratios), Median(byte_rounds));
  }
  vek::platform::SetSpeaker(nullptr);
  vek::platform::SetClock(nullptr);
  return 0;
}
