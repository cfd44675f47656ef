// Turns what a terminal reports (characters and named keys such as F2 or
// Up) into the PC keyboard's byte stream: ordinary keys as their CP437 byte,
// extended keys as 0 and the scan code, ESC quickly followed by a letter or
// digit as that Alt key.
#pragma once

#include <cstdint>
#include <deque>

namespace vek::platform {

enum class NamedKey : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ShiftF1, ShiftF2, ShiftF3, ShiftF4, ShiftF5, ShiftF6, ShiftF7, ShiftF8, ShiftF9, ShiftF10,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  BackTab, Enter, Backspace,
};

class PcKeyDecoder {
 public:
  // How long after ESC a letter still makes it an Alt key: terminals send
  // the pair in one write, a person pressing ESC and then a letter is slower.
  static constexpr uint64_t kAltDelayMs = 50;

  // A character the terminal sent (a Unicode code point).
  void FeedChar(uint32_t code_point, uint64_t now_ms);
  // A key the terminal reported by name.
  void FeedNamed(NamedKey key, uint64_t now_ms);
  // A character with the Meta modifier (terminals that set the eighth bit
  // or report Meta themselves): the Alt key of that character.
  void FeedMeta(uint32_t code_point, uint64_t now_ms);
  // Lets a lone ESC become the ESC key once its time is up.
  void Tick(uint64_t now_ms);

  bool EscapePending() const { return escape_pending_; }
  // The moment a pending ESC turns into the ESC key.
  uint64_t EscapeDeadline() const { return escape_at_ms_ + kAltDelayMs; }

  bool HasByte() const { return !bytes_.empty(); }
  uint8_t TakeByte();
  // The byte TakeByte would give, left in place; 0 when none is there.
  uint8_t PeekByte() const { return bytes_.empty() ? 0 : bytes_.front(); }

 private:
  void Extended(uint8_t scan_code);
  void FlushEscape();
  bool AltOf(uint32_t code_point);

  std::deque<uint8_t> bytes_;
  bool escape_pending_ = false;
  uint64_t escape_at_ms_ = 0;
};

}  // namespace vek::platform
