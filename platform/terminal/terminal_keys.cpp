// The terminal-to-PC key translation; no terminal is needed to run it.
#include "platform/terminal/terminal_keys.h"

#include "platform/charset.h"

namespace vek::platform {
namespace {

constexpr uint8_t kEsc = 27;

// Alt-letter scan codes, a to z, from the PC keyboard's rows (QWERTY...,
// ASDF..., ZXCV...).
constexpr uint8_t kAltLetter[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

uint8_t ScanOf(NamedKey key) {
  int k = static_cast<int>(key);
  if (key <= NamedKey::F10) return static_cast<uint8_t>(59 + k);
  if (key == NamedKey::F11) return 133;
  if (key == NamedKey::F12) return 134;
  if (key <= NamedKey::ShiftF10) return static_cast<uint8_t>(84 + k - static_cast<int>(NamedKey::ShiftF1));
  switch (key) {
    case NamedKey::Up: return 72;
    case NamedKey::Down: return 80;
    case NamedKey::Left: return 75;
    case NamedKey::Right: return 77;
    case NamedKey::Home: return 71;
    case NamedKey::End: return 79;
    case NamedKey::PageUp: return 73;
    case NamedKey::PageDown: return 81;
    case NamedKey::Insert: return 82;
    case NamedKey::Delete: return 83;
    case NamedKey::BackTab: return 15;
    default: return 0;
  }
}

}  // namespace

void PcKeyDecoder::Extended(uint8_t scan_code) {
  bytes_.push_back(0);
  bytes_.push_back(scan_code);
}

void PcKeyDecoder::FlushEscape() {
  if (!escape_pending_) return;
  escape_pending_ = false;
  bytes_.push_back(kEsc);
}

bool PcKeyDecoder::AltOf(uint32_t code_point) {
  if (code_point >= 'A' && code_point <= 'Z') code_point += 'a' - 'A';
  if (code_point >= 'a' && code_point <= 'z') {
    Extended(kAltLetter[code_point - 'a']);
    return true;
  }
  // Alt-1 .. Alt-9, Alt-0 follow the digit row: 120 .. 129.
  if (code_point >= '1' && code_point <= '9') {
    Extended(static_cast<uint8_t>(120 + code_point - '1'));
    return true;
  }
  if (code_point == '0') {
    Extended(129);
    return true;
  }
  return false;
}

void PcKeyDecoder::Tick(uint64_t now_ms) {
  if (escape_pending_ && now_ms >= EscapeDeadline()) FlushEscape();
}

void PcKeyDecoder::FeedChar(uint32_t code_point, uint64_t now_ms) {
  Tick(now_ms);
  if (escape_pending_) {
    escape_pending_ = false;
    if (AltOf(code_point)) return;
    bytes_.push_back(kEsc);
  }
  if (code_point == kEsc) {
    escape_pending_ = true;
    escape_at_ms_ = now_ms;
    return;
  }
  // Terminals send DEL for the Backspace key; the PC sends BS.
  if (code_point == 0x7F) code_point = 8;
  // Ctrl-@ is NUL on a terminal; a lone 0 in the PC stream would make the
  // next key's byte its scan code. The PC keyboard gives it as 0 and 3.
  if (code_point == 0) {
    Extended(3);
    return;
  }
  uint8_t byte = 0;
  if (Cp437FromUnicode(code_point, &byte)) bytes_.push_back(byte);
}

void PcKeyDecoder::FeedNamed(NamedKey key, uint64_t now_ms) {
  Tick(now_ms);
  FlushEscape();
  if (key == NamedKey::Enter) {
    bytes_.push_back(13);
  } else if (key == NamedKey::Backspace) {
    bytes_.push_back(8);
  } else {
    Extended(ScanOf(key));
  }
}

void PcKeyDecoder::FeedMeta(uint32_t code_point, uint64_t now_ms) {
  Tick(now_ms);
  FlushEscape();
  if (!AltOf(code_point)) FeedChar(code_point, now_ms);
}

uint8_t PcKeyDecoder::TakeByte() {
  if (bytes_.empty()) return 0;
  uint8_t byte = bytes_.front();
  bytes_.pop_front();
  return byte;
}

}  // namespace vek::platform
