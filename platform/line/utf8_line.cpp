// The ",utf8" line's translation, following the output as the local
// interpreter reads it: the same three starters (ESC, Ctrl-V, Ctrl-Y outside
// the argument states), the same argument counts. Where it differs: the
// bytes of a sequence are only classified, never acted on.
#include "platform/line/utf8_line.h"

#include "platform/charset.h"

namespace vek::platform {
namespace {

constexpr uint8_t kEsc = 27, kCtrlV = 22, kCtrlY = 25, kFormFeed = 12;

void PutUtf8(Utf8Out& out, uint32_t cp) {
  if (cp < 0x80) {
    out.Put(static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    out.Put(static_cast<uint8_t>(0xC0 | (cp >> 6)));
    out.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    out.Put(static_cast<uint8_t>(0xE0 | (cp >> 12)));
    out.Put(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  }
}

// VT terminals clear without homing the cursor; BBS terminals home it.
void PutHome(Utf8Out& out) {
  out.Put(kEsc);
  out.Put('[');
  out.Put('H');
}

// The AVATAR and plain clear, a form feed, is only a line feed to a VT
// terminal: the old screen would stay under the new one. The form feed
// still goes first, for a terminal that does clear on it.
void PutVtClear(Utf8Out& out) {
  out.Put(kEsc);
  out.Put('[');
  out.Put('2');
  out.Put('J');
  PutHome(out);
}

bool IsCsiParameter(uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == ';' || ch == '=' || ch == '?'; }

}  // namespace

// Control codes stay control codes; only the upper half is a glyph to the
// caller's terminal.
void Utf8LineEncoder::Text(Utf8Out& out, uint8_t ch) const {
  if (ch < 0x80) out.Put(ch);
  else PutUtf8(out, Cp437Glyph(ch));
}

Utf8Out Utf8LineEncoder::Encode(uint8_t ch) {
  Utf8Out out;
  const bool argument_state = state_ == State::AvtRepeatChar || state_ == State::AvtRepeatCount ||
                              state_ == State::AvtRaw || state_ == State::AvtPatternLength ||
                              state_ == State::AvtPattern || state_ == State::AvtPatternCount;
  if (!argument_state) {
    if (ch == kEsc) {
      state_ = State::EscSeen;
      out.Put(ch);
      return out;
    }
    if (state_ != State::AvtCommand && (ch == kCtrlV || ch == kCtrlY)) {
      state_ = ch == kCtrlV ? State::AvtCommand : State::AvtRepeatChar;
      out.Put(ch);
      return out;
    }
  }
  switch (state_) {
    case State::Normal:
      Text(out, ch);
      if (ch == kFormFeed && vt_clears_) PutVtClear(out);
      return out;
    case State::EscSeen:
      if (ch == '[') {
        state_ = State::Csi;
        csi_two_ = false;
        csi_digits_ = false;
        out.Put(ch);
        return out;
      }
      state_ = State::Normal;
      return Encode(ch);
    case State::Csi:
      if (ch == 'M' && !csi_digits_ && !csi_two_) {
        state_ = State::Music;
        out.Put(ch);
        return out;
      }
      if (IsCsiParameter(ch)) {
        // Only a lone "2" makes ESC [2J the full clear.
        csi_two_ = !csi_digits_ && ch == '2';
        csi_digits_ = true;
        out.Put(ch);
        return out;
      }
      state_ = State::Normal;
      Text(out, ch);  // a final character, or text where the table has none
      if (ch == 'J' && csi_two_ && vt_clears_) PutHome(out);
      return out;
    case State::Music:
      if (ch == 3 || ch == 14) state_ = State::Normal;
      out.Put(ch);
      return out;
    case State::AvtCommand:
      state_ = State::Normal;
      switch (ch) {
        case 1: state_ = State::AvtRaw; raw_left_ = 1; break;   // attribute
        case 8: state_ = State::AvtRaw; raw_left_ = 2; break;   // row, column
        case 13: state_ = State::AvtRaw; raw_left_ = 4; break;  // attribute, fill, lines, columns
        case kCtrlY: state_ = State::AvtPatternLength; break;
        default: break;  // no argument bytes
      }
      Text(out, ch);
      return out;
    case State::AvtRepeatChar:
      state_ = State::AvtRepeatCount;
      Text(out, ch);
      return out;
    case State::AvtRepeatCount:
      state_ = State::Normal;
      out.Put(ch);
      return out;
    case State::AvtRaw:
      if (--raw_left_ == 0) state_ = State::Normal;
      out.Put(ch);
      return out;
    case State::AvtPatternLength:
      raw_left_ = ch;
      state_ = ch == 0 ? State::AvtPatternCount : State::AvtPattern;
      out.Put(ch);
      return out;
    case State::AvtPattern:
      if (--raw_left_ == 0) state_ = State::AvtPatternCount;
      Text(out, ch);
      return out;
    case State::AvtPatternCount:
      state_ = State::Normal;
      out.Put(ch);
      return out;
  }
  return out;
}

int Utf8LineDecoder::Decode(uint8_t b, uint8_t out[2]) {
  int n = 0;
  if (needed_ > 0 && (b & 0xC0) == 0x80) {
    code_point_ = (code_point_ << 6) | (b & 0x3F);
    if (--needed_ > 0) return 0;
    const uint32_t cp = code_point_;
    const bool valid = cp >= minimum_ && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    uint8_t byte = '?';
    if (!valid || !Cp437FromUnicode(cp, &byte)) byte = '?';
    out[0] = byte;
    return 1;
  }
  if (needed_ > 0) {
    out[n++] = '?';  // a sequence cut short
    needed_ = 0;
  }
  if (b < 0x80) {
    out[n++] = b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    needed_ = 1, minimum_ = 0x80, code_point_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed_ = 2, minimum_ = 0x800, code_point_ = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed_ = 3, minimum_ = 0x10000, code_point_ = b & 0x07;
  } else {
    out[n++] = '?';  // not a UTF-8 lead byte
  }
  return n;
}

}  // namespace vek::platform
