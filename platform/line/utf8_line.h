// The caller's side of a ",utf8" line: CP437 text goes out as UTF-8 and
// UTF-8 comes back in as CP437. Only text is translated: ANSI sequences and
// the argument bytes of AVATAR commands (attributes, counts, positions) pass
// byte for byte, so the encoder follows the door's output the way the local
// interpreter does, with the same sequence starters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vek::platform {

// Up to three bytes of UTF-8 for one byte the door sends, and for a clear
// what VT-family terminals need after it: the cursor home, and for a form
// feed the clear itself (ESC [2J ESC [H after the form feed: 8 bytes). Those
// are ESC sequences, so only a caller who takes ANSI gets them.
struct Utf8Out {
  uint8_t bytes[8];
  uint8_t count = 0;
  void Put(uint8_t b) { bytes[count++] = b; }
};

class Utf8LineEncoder {
 public:
  // vt_clears: whether a clear gets the VT terminal's clear and home after
  // it; false for a caller the board marks without ANSI, who gets no ESC
  // byte the door did not send.
  explicit Utf8LineEncoder(bool vt_clears = true) : vt_clears_(vt_clears) {}
  // The bytes to send for one byte of the door's output.
  Utf8Out Encode(uint8_t ch);

 private:
  enum class State : uint8_t {
    Normal, EscSeen, Csi, Music, AvtCommand,
    AvtRepeatChar,   // Ctrl-Y: the character (text), then the count
    AvtRepeatCount,
    AvtRaw,          // argument bytes that are never text: `raw_left` of them
    AvtPatternLength,
    AvtPattern,      // `raw_left` pattern bytes (text), then the count
    AvtPatternCount,
  };
  void Text(Utf8Out& out, uint8_t ch) const;
  bool vt_clears_;
  State state_ = State::Normal;
  uint8_t raw_left_ = 0;
  bool csi_two_ = false;  // the parameters so far are exactly "2"
  bool csi_digits_ = false;
};

// Turns the caller's UTF-8 back into CP437, byte by byte. A character that
// CP437 lacks, and a byte that is not UTF-8, arrive as "?".
class Utf8LineDecoder {
 public:
  // Feeds one byte; returns how many CP437 bytes are ready in `out` (0 to 2:
  // a broken sequence gives its "?" and then the byte that broke it).
  int Decode(uint8_t b, uint8_t out[2]);

 private:
  uint32_t code_point_ = 0;
  uint8_t needed_ = 0;
  uint32_t minimum_ = 0;
};

// The UTF-8 layer of a line, over any endpoint: blocks of the door's bytes
// on the way out, blocks of the caller's on the way in, each handed on to
// `put(const uint8_t*, std::size_t)` in runs.
class Utf8LineFilter {
 public:
  explicit Utf8LineFilter(bool vt_clears = true) : encoder_(vt_clears) {}
  // The most bytes one byte of the door's can become (a form feed).
  static constexpr std::size_t kMostBytesPerByte = sizeof(Utf8Out::bytes);

  template <class Put>
  void Send(const uint8_t* bytes, std::size_t n, Put&& put) {
    uint8_t run[kRun];
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Utf8Out out = encoder_.Encode(bytes[i]);
      if (used + out.count > kRun) {
        put(run, used);
        used = 0;
      }
      std::memcpy(run + used, out.bytes, out.count);
      used += out.count;
    }
    if (used > 0) put(run, used);
  }

  template <class Put>
  void Receive(const uint8_t* bytes, std::size_t n, Put&& put) {
    uint8_t run[kRun];
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (used + 2 > kRun) {
        put(run, used);
        used = 0;
      }
      used += static_cast<std::size_t>(decoder_.Decode(bytes[i], run + used));
    }
    if (used > 0) put(run, used);
  }

 private:
  static constexpr std::size_t kRun = 256;
  Utf8LineEncoder encoder_;
  Utf8LineDecoder decoder_;
};

}  // namespace vek::platform
