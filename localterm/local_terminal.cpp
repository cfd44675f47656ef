// The local ANSI and AVATAR interpreter: a byte-driven state machine over the
// CRT. The three sequence starters are handled once, before the per-state
// code; each final character has its own handler.
//
// Where this interpreter makes its own choices:
// - "m" parameter 24 (underline off) undoes parameter 4: a foreground of
//   blue (the colour screen's stand-in for underline) goes back to light
//   grey, the bright bit kept; any other foreground is left alone.
// - Ctrl-V Ctrl-M fills the area that starts at the cursor, the given lines
//   down and columns across (cut at the window), with the fill character in
//   the current attribute; the cursor does not move.
// - A tab whose next stop lies beyond the window's right edge stops in the
//   window's last column.
// - Pattern expansions nest at most kMaxPatternNesting deep, and a pattern
//   begun inside an expansion ends with that expansion.
#include "localterm/local_terminal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/lenstr.h"
#include "localterm/ansi_music.h"
#include "localterm/terminal_flags.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

using platform::CrtGetWindow;
using platform::CrtGotoXY;
using platform::CrtTextAttr;
using platform::CrtWhereX;
using platform::CrtWhereY;
using platform::CrtWrite;
using platform::CrtSetTextAttr;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlV = 22;
constexpr uint8_t kCtrlY = 25;
constexpr uint16_t kMaxParams = 10;

// The parameters a final character reads: those of the last ESC "["
// sequence, or what a later AVATAR command left in their place (see
// LeaveParams). They outlive the sequence, since a final after Ctrl-V reads
// them too.
struct CsiPart {
  std::array<uint16_t, kMaxParams + 1> params{};  // 1..10; [0] unused
  uint16_t index = 0;  // the parameter being collected; a final reads 1..index
  uint8_t quote = 0;   // the quote character of a quoted parameter under way
};

// The arguments of the AVATAR command under way (Ctrl-Y, Ctrl-V Ctrl-H,
// Ctrl-V Ctrl-M, Ctrl-V Ctrl-Y); each command reads only its own.
struct AvatarPart {
  uint8_t taken = 0;              // argument bytes taken so far
  std::array<uint8_t, 3> args{};  // those bytes; the last one acts at once
  uint8_t pattern_length = 0;     // of Ctrl-V Ctrl-Y
  LenStr<255> pattern;            // the Ctrl-V Ctrl-Y pattern as gathered
  int expansion_depth = 0;        // how deep in pattern expansions we are
};

// The text of ESC [M, up to its Ctrl-C or Ctrl-N.
struct MusicPart {
  LenStr<255> text;
};

// The interpreter's state: where it stands, the scratch of each kind of
// sequence, and what outlives every sequence.
struct LocalTerminalState {
  TerminalState state = TerminalState::Normal;
  CsiPart csi;
  AvatarPart avatar;
  MusicPart music;
  bool ReverseVideo = false;
  uint16_t SavedColumn = 0;
  uint16_t SavedRow = 0;
  uint8_t StartAttr = 0x07;  // the CRT's attribute at start-up
};

LocalTerminalState g_term;

bool IsArgumentState(TerminalState s) { return s >= TerminalState::AvtRepeat; }

// Parameter i (1..10) as given; 0 when left out.
uint16_t Param(int i) { return g_term.csi.params[i]; }

// A parameter with its default: 0 (left out) gives the default.
int Param(int i, int default_value) {
  const uint16_t v = Param(i);
  return v == 0 ? default_value : v;
}

// How many parameters a final reads. A Ctrl-V final can meet the length an
// AVATAR pattern left; only ten parameters exist.
int ParamCount() { return std::min<int>(g_term.csi.index, kMaxParams); }

// A final character after Ctrl-V reads the parameters that earlier
// sequences left, and the AVATAR commands that take a row, a line count or
// a pattern length leave theirs there as parameter 1 and the count: Ctrl-V
// Ctrl-H its row and 0, Ctrl-V Ctrl-M its lines and 4, Ctrl-V Ctrl-Y its
// length. The door has always drawn such bytes by this rule, so it is kept.
void LeaveParams(uint16_t first, uint16_t count) {
  g_term.csi.params[1] = first;
  g_term.csi.index = count;
}
void LeaveParamCount(uint16_t count) { g_term.csi.index = count; }

int WindowColumns() {
  const platform::CrtWindow w = CrtGetWindow();
  return w.right - w.left + 1;
}

int WindowRows() {
  const platform::CrtWindow w = CrtGetWindow();
  return w.bottom - w.top + 1;
}

// The cursor in screen coordinates.
int ScreenColumn() { return CrtGetWindow().left + CrtWhereX() - 1; }
int ScreenRow() { return CrtGetWindow().top + CrtWhereY() - 1; }

uint8_t SwapNibbles(uint8_t a) { return static_cast<uint8_t>((a << 4) | (a >> 4)); }

void WriteOrControl(uint8_t c) {
  if (c > 32)
    CrtWrite(c);
  else
    ControlChar(c);
}

void NextParam() {
  if (g_term.csi.index < kMaxParams) ++g_term.csi.index;
}

// ---- graphic rendition ----------------------------------------------------

constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// One "m" parameter applied to the logical attribute.
uint8_t ApplyRendition(uint8_t a, uint16_t p) {
  // The colours first: most parameters are colours.
  if (static_cast<uint16_t>(p - 30) < 8) return static_cast<uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
  if (static_cast<uint16_t>(p - 40) < 8) return static_cast<uint8_t>((a & 0x8F) | (kAnsiToPc[p - 40] << 4));
  switch (p) {
    case 0:
      g_term.ReverseVideo = false;
      return 0x07;
    case 1: return a | 0x08;
    case 2:
    case 22: return a & 0xF7;
    case 4: return static_cast<uint8_t>((a & 0xF8) | 0x01);
    case 5: return a | 0x80;
    case 7:
      g_term.ReverseVideo = true;
      return a;
    case 24: return (a & 0x07) == 0x01 ? static_cast<uint8_t>((a & 0xF8) | 0x07) : a;
    case 25: return a & 0x7F;
    case 27:
      g_term.ReverseVideo = false;
      return a;
    default: return a;
  }
}

void SelectGraphicRendition() {
  if (SharedTerminalFlags().MonoMode) return;
  uint8_t a = CrtTextAttr();
  const int count = ParamCount();
  for (int i = 1; i <= count; ++i) {
    if (g_term.ReverseVideo) a = SwapNibbles(a);
    a = ApplyRendition(a, Param(i));
    if (g_term.ReverseVideo) a = SwapNibbles(a);
  }
  CrtSetTextAttr(a);
}

// ---- final characters -----------------------------------------------------

void CursorUp() { CrtGotoXY(CrtWhereX(), std::max(1, CrtWhereY() - Param(1, 1))); }
void CursorDown() { CrtGotoXY(CrtWhereX(), std::min(WindowRows(), CrtWhereY() + Param(1, 1))); }
void CursorRight() { CrtGotoXY(std::min(WindowColumns(), CrtWhereX() + Param(1, 1)), CrtWhereY()); }
void CursorLeft() { CrtGotoXY(std::max(1, CrtWhereX() - Param(1, 1)), CrtWhereY()); }
void CursorPosition() { CrtGotoXY(Param(2, 1), Param(1, 1)); }

[[gnu::noinline]] void EraseInDisplay() {
  const platform::CrtWindow w = CrtGetWindow();
  const int row = ScreenRow();
  switch (Param(1)) {
    case 0:
      platform::CrtClearToEndOfLine();
      ClearRegion(w.left, row + 1, w.right, w.bottom);
      break;
    case 1:
      ClearRegion(w.left, w.top, w.right, row - 1);
      ClearRegion(w.left, row, ScreenColumn(), row);
      break;
    case 2:
      platform::CrtClearWindow();
      break;
    default:
      break;
  }
}

[[gnu::noinline]] void EraseInLine() {
  const platform::CrtWindow w = CrtGetWindow();
  const int row = ScreenRow();
  switch (Param(1)) {
    case 0: platform::CrtClearToEndOfLine(); break;
    case 1: ClearRegion(w.left, row, ScreenColumn() - 1, row); break;
    case 2: ClearRegion(w.left, row, w.right, row); break;
    default: break;
  }
}

void InsertRows() { platform::CrtInsertRows(Param(1)); }
void DeleteRows() { platform::CrtDeleteRows(Param(1)); }

void CursorReport() {
  g_term.SavedRow = Param(1);
  g_term.SavedColumn = Param(2);
}

void SaveCursor() {
  g_term.SavedColumn = static_cast<uint16_t>(CrtWhereX());
  g_term.SavedRow = static_cast<uint16_t>(CrtWhereY());
}

void RestoreCursor() { CrtGotoXY(g_term.SavedColumn, g_term.SavedRow); }

[[gnu::noinline]] void SetTextMode() {
  const uint16_t mode = Param(1);
  if (mode > 3) return;
  platform::CrtSetTextMode(mode);
  CrtSetTextAttr(g_term.StartAttr);
  TerminalFlags& flags = SharedTerminalFlags();
  flags.UseDirectVideo = true;
  // Snow comes only from a plain colour adapter; ours is a VGA or a
  // monochrome adapter.
  flags.UseSnowCheck = false;
}

// A byte that ends an ESC "[" sequence, or an unknown Ctrl-V command.
void FinalCharacter(uint8_t c) {
  g_term.state = TerminalState::Normal;
  // The finals of animations and colour art, tested first: a chain of
  // compares is foreseen better than the switch's one jump through a table.
  if (c == 'm') return SelectGraphicRendition();
  if (c == 'H') return CursorPosition();
  if (c == 's') return SaveCursor();
  if (c == 'C') return CursorRight();
  if (c == 'u') return RestoreCursor();
  switch (c) {
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'D': CursorLeft(); break;
    case 'f': CursorPosition(); break;
    case 'J': EraseInDisplay(); break;
    case 'K': EraseInLine(); break;
    case 'L': InsertRows(); break;
    case 'M': DeleteRows(); break;
    case 'R': CursorReport(); break;
    case 'h':
    case 'l': SetTextMode(); break;
    case '@':
    case 'P':
    case 'n':
    case 'p': break;
    default: WriteOrControl(c); break;
  }
}

// ---- AVATAR -----------------------------------------------------------

[[gnu::noinline]] void AvtCommandByte(uint8_t c) {
  TerminalFlags& flags = SharedTerminalFlags();
  switch (c) {
    case 1:
      g_term.state = TerminalState::AvtAttribute;
      return;
    case 2:
      if (!flags.MonoMode) CrtSetTextAttr(CrtTextAttr() | 0x80);
      break;
    case 3:
      if (CrtWhereY() > 1) CrtGotoXY(CrtWhereX(), CrtWhereY() - 1);
      break;
    case 4:
      if (CrtWhereY() < WindowRows()) CrtGotoXY(CrtWhereX(), CrtWhereY() + 1);
      break;
    case 5:
      if (CrtWhereX() > 1) CrtGotoXY(CrtWhereX() - 1, CrtWhereY());
      break;
    case 6:
      if (CrtWhereX() < WindowColumns()) CrtGotoXY(CrtWhereX() + 1, CrtWhereY());
      break;
    case 7:
      platform::CrtClearToEndOfLine();
      break;
    case 8:
      g_term.avatar.taken = 0;
      g_term.state = TerminalState::AvtGoto;
      return;
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
      // Known commands this screen does not carry out; they take no
      // argument bytes.
      break;
    case 13:
      g_term.avatar.taken = 0;
      g_term.state = TerminalState::AvtArea;
      return;
    case kCtrlY:
      g_term.avatar.pattern.Truncate(0);
      g_term.state = TerminalState::AvtPatternLength;
      return;
    default:
      FinalCharacter(c);
      return;
  }
  g_term.state = TerminalState::Normal;
}

// The character, then the count of a Ctrl-Y repeat.
[[gnu::noinline]] void AvtRepeatByte(uint8_t c) {
  AvatarPart& avt = g_term.avatar;
  if (avt.taken == 0) {
    avt.args[0] = c;
    avt.taken = 1;
    return;
  }
  g_term.state = TerminalState::Normal;
  for (int i = 0; i < c; ++i) ControlChar(avt.args[0]);
}

// The row, then the column of Ctrl-V Ctrl-H.
void AvtGotoByte(uint8_t c) {
  AvatarPart& avt = g_term.avatar;
  if (avt.taken == 0) {
    avt.args[0] = c;
    avt.taken = 1;
    return;
  }
  g_term.state = TerminalState::Normal;
  LeaveParams(avt.args[0], 0);
  CrtGotoXY(c, avt.args[0]);
}

// Keeps the nesting count right however the expansion ends.
struct DepthGuard {
  DepthGuard() { ++g_term.avatar.expansion_depth; }
  ~DepthGuard() { --g_term.avatar.expansion_depth; }
};

void AvtPatternLengthByte(uint8_t c) {
  g_term.avatar.pattern_length = c;
  LeaveParamCount(c);
  g_term.state = TerminalState::AvtPattern;
}

// The pattern bytes, then the repeat count, after which the expansion is
// interpreted as if it had been written here.
[[gnu::noinline]] void AvtPatternByte(uint8_t c) {
  AvatarPart& avt = g_term.avatar;
  if (avt.pattern.size() < avt.pattern_length) {
    avt.pattern += static_cast<char>(c);
    return;
  }
  g_term.state = TerminalState::Normal;
  if (avt.expansion_depth >= kMaxPatternNesting) return;
  // The expansion is a copy: the bytes fed back may start patterns of their
  // own, which gather into the same part.
  LenStr<255> expansion;
  if (!avt.pattern.empty())
    for (int i = 0; i < c && expansion.size() < expansion.kCapacity; ++i) expansion += avt.pattern.view();
  DepthGuard guard;
  EmulateText(expansion.view());
  // A pattern begun inside the expansion ends with it. Left open, it would
  // take the caller's next bytes as its data, and its own expansion could
  // begin the next such pattern, so the screen would never get back to
  // plain text.
  if (g_term.state == TerminalState::AvtPatternLength || g_term.state == TerminalState::AvtPattern) {
    avt.pattern.Truncate(0);
    g_term.state = TerminalState::Normal;
  }
}

// Fills lines x columns from the cursor, cut at the window.
void InitialiseArea(uint8_t fill, int lines, int columns) {
  const platform::CrtWindow w = CrtGetWindow();
  const int left = ScreenColumn();
  const int top = ScreenRow();
  const int right = std::min(w.right, left + columns - 1);
  const int bottom = std::min(w.bottom, top + lines - 1);
  platform::TextScreen& screen = platform::VideoMemory();
  const uint8_t attr = CrtTextAttr();
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col) screen.SetCell(col, r, fill, attr);
}

// The attribute (at once), the fill character, the lines, then the columns
// of Ctrl-V Ctrl-M.
[[gnu::noinline]] void AvtAreaByte(uint8_t c) {
  AvatarPart& avt = g_term.avatar;
  if (avt.taken < 3) {
    if (avt.taken == 0 && !SharedTerminalFlags().MonoMode) CrtSetTextAttr(c);
    avt.args[avt.taken++] = c;
    return;
  }
  g_term.state = TerminalState::Normal;
  LeaveParams(avt.args[2], 4);
  InitialiseArea(avt.args[1], avt.args[2], c);
}

// ---- ANSI -------------------------------------------------------------

void CsiNextByte(uint8_t c) {
  if (c >= '0' && c <= '9') {
    g_term.csi.params[g_term.csi.index] = static_cast<uint16_t>(c - '0');
    g_term.state = TerminalState::CsiNumber;
  } else if (c == ';') {
    NextParam();
  } else if (c == '"' || c == '\'') {
    // The quoted text has no effect; only its end is looked for.
    g_term.csi.quote = c;
    g_term.state = TerminalState::CsiQuoted;
  } else {
    FinalCharacter(c);
  }
}

void CsiNumberByte(uint8_t c) {
  if (c >= '0' && c <= '9') {
    uint16_t& p = g_term.csi.params[g_term.csi.index];
    p = static_cast<uint16_t>(p * 10 + (c - '0'));
  } else if (c == ';') {
    NextParam();
    g_term.state = TerminalState::CsiNext;
  } else {
    FinalCharacter(c);
  }
}

[[gnu::noinline]] void MusicTextByte(uint8_t c) {
  if (c == 3 || c == 14) {
    g_term.state = TerminalState::Normal;
    if (!SharedTerminalFlags().QuietMode) PlayMusic(g_term.music.text);
    return;
  }
  g_term.music.text += static_cast<char>(c);
}

bool IsDigit(uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; }

// The first byte below the space from p on, or end: eight bytes a look.
// A byte below 20h borrows in the subtraction and has its top bit clear;
// a borrow can only mark bytes above a true one, so the lowest mark is
// exact.
const uint8_t* TextRunEnd(const uint8_t* p, const uint8_t* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t below_space = (word - kOnes * ' ') & ~word & kTops;
    if (below_space != 0) return p + (std::countr_zero(below_space) >> 3);
    p += 8;
  }
  while (p < end && *p >= ' ') ++p;
  return p;
}

// ESC "[" seen: the parameters start afresh.
void StartCsi() {
  g_term.csi = CsiPart{};
  g_term.csi.index = 1;
  g_term.state = TerminalState::CsiStart;
}

// Digits and separators from p on, taken as CsiNext and CsiNumber take them;
// returns the first byte that is neither.
[[gnu::always_inline]] inline const uint8_t* CsiParameterBytes(const uint8_t* p, const uint8_t* end) {
  CsiPart& csi = g_term.csi;
  bool in_number = g_term.state == TerminalState::CsiNumber;
  uint16_t index = csi.index;
  uint16_t value = csi.params[index];
  for (; p < end; ++p) {
    const uint8_t digit = static_cast<uint8_t>(*p - '0');
    if (digit < 10) {
      // A digit after a separator replaces what the parameter held: the
      // eleventh parameter replaces the tenth.
      value = static_cast<uint16_t>((in_number ? value * 10 : 0) + digit);
      in_number = true;
    } else if (*p == ';') {
      csi.params[index] = value;
      if (index < kMaxParams) ++index;
      value = csi.params[index];
      in_number = false;
    } else {
      break;
    }
  }
  csi.params[index] = value;
  csi.index = index;
  g_term.state = in_number ? TerminalState::CsiNumber : TerminalState::CsiNext;
  return p;
}

// Text, CR, LF and whole ESC "[" sequences of numbers with a final from '@'
// up (never a starter, a quote or a parameter), from p on, while the
// interpreter stays in Normal between them; returns the first byte that
// needs the byte-driven path: another control, ESC not followed by a
// sequence of that kind, or a sequence the text cuts short, which is then
// read again from its ESC.
const uint8_t* TextAndSequences(const uint8_t* p, const uint8_t* end) {
  CsiPart& csi = g_term.csi;
  while (p < end) {
    // Every byte from the space up is written as it is (the space goes
    // through ControlChar only to be written).
    const uint8_t* const run = p;
    p = TextRunEnd(p, end);
    if (p != run) {
      platform::CrtWriteGlyphs(run, static_cast<size_t>(p - run));
      if (p == end) break;
    }
    // ESC first: it comes far more often than a line end.
    if (*p != kEsc) {
      if (*p != '\r' && *p != '\n') break;
      platform::CrtWrite(*p++);  // as ControlChar writes them
      continue;
    }
    // ESC "[" and a first byte that means nothing special there ('=' and
    // '?' are the two bytes that are '?' with bit 1 set).
    if (end - p < 3 || p[1] != '[' || p[2] == 'M' || (p[2] | 2) == '?') break;
    csi.params = {};
    uint16_t index = 1;
    uint16_t value = 0;
    const uint8_t* q = p + 2;
    for (;;) {
      // A number replaces what its parameter held: the eleventh parameter
      // replaces the tenth.
      if (q < end && IsDigit(*q)) {
        value = static_cast<uint16_t>(*q++ - '0');
        while (q < end && IsDigit(*q)) value = static_cast<uint16_t>(value * 10 + (*q++ - '0'));
      }
      if (q == end || *q != ';') break;
      ++q;
      csi.params[index] = value;
      if (index < kMaxParams) ++index;
      value = csi.params[index];
    }
    if (q == end || *q < '@') break;
    csi.params[index] = value;
    csi.index = index;
    p = q + 1;
    FinalCharacter(*q);
  }
  return p;
}

}  // namespace

void StartLocalTerminal() {
  g_term = LocalTerminalState{};
  g_term.StartAttr = CrtTextAttr();
  SharedTerminalFlags() = TerminalFlags{};
  // Ctrl-Break has no meaning on the sysop's Linux terminal: the terminal
  // layer reads keys raw, so there is nothing to switch off here.
}

void EmulateChar(uint8_t c) {
  LocalTerminalState& t = g_term;
  // Plain text is most of every stream.
  if (t.state == TerminalState::Normal && c > 32) {
    CrtWrite(c);
    return;
  }
  // So are the digits of parameters.
  if (t.state == TerminalState::CsiNumber && IsDigit(c)) {
    uint16_t& p = t.csi.params[t.csi.index];
    p = static_cast<uint16_t>(p * 10 + (c - '0'));
    return;
  }

  if (!IsArgumentState(t.state)) {
    if (c == kEsc) {
      t.state = TerminalState::EscSeen;
      return;
    }
    if (t.state != TerminalState::AvtCommand) {
      if (c == kCtrlV) {
        t.state = TerminalState::AvtCommand;
        return;
      }
      if (c == kCtrlY) {
        t.avatar.taken = 0;
        t.state = TerminalState::AvtRepeat;
        return;
      }
    }
  }

  switch (t.state) {
    case TerminalState::Normal:
      WriteOrControl(c);
      break;
    case TerminalState::EscSeen:
      if (c == '[') {
        StartCsi();
      } else {
        t.state = TerminalState::Normal;
        WriteOrControl(c);
      }
      break;
    case TerminalState::CsiStart:
      if (c == '=' || c == '?')
        t.state = TerminalState::CsiNext;
      else if (c == 'M') {
        t.music.text.Truncate(0);
        t.state = TerminalState::MusicText;
      }
      else {
        // From here on the byte is read as in CsiNext: a ";" first must
        // leave CsiStart, or a following "M" would start music.
        t.state = TerminalState::CsiNext;
        CsiNextByte(c);
      }
      break;
    case TerminalState::CsiNext:
      CsiNextByte(c);
      break;
    case TerminalState::CsiQuoted:
      if (c == t.csi.quote) t.state = TerminalState::CsiNext;
      break;
    case TerminalState::CsiNumber:
      CsiNumberByte(c);
      break;
    case TerminalState::MusicText:
      MusicTextByte(c);
      break;
    case TerminalState::AvtCommand:
      AvtCommandByte(c);
      break;
    case TerminalState::AvtRepeat:
      AvtRepeatByte(c);
      break;
    case TerminalState::AvtAttribute:
      t.state = TerminalState::Normal;
      if (!SharedTerminalFlags().MonoMode) CrtSetTextAttr(c);
      break;
    case TerminalState::AvtGoto:
      AvtGotoByte(c);
      break;
    case TerminalState::AvtPatternLength:
      AvtPatternLengthByte(c);
      break;
    case TerminalState::AvtPattern:
      AvtPatternByte(c);
      break;
    case TerminalState::AvtArea:
      AvtAreaByte(c);
      break;
  }
}

// What streams are mostly made of, runs of text and ESC "[" sequences of
// numbers, is taken many bytes at a time; every other byte goes through
// EmulateChar. The screen is the same as when each byte is fed alone.
void EmulateText(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  LocalTerminalState& t = g_term;
  while (p < end) {
    switch (t.state) {
      case TerminalState::Normal:
        p = TextAndSequences(p, end);
        if (p < end) EmulateChar(*p++);
        break;
      case TerminalState::CsiNext:
      case TerminalState::CsiNumber:
        // A sequence the last piece of text left unfinished.
        p = CsiParameterBytes(p, end);
        if (p < end) EmulateChar(*p++);
        break;
      default:
        EmulateChar(*p++);
        break;
    }
  }
}

bool SequenceActive() { return g_term.state != TerminalState::Normal; }
uint16_t SavedColumn() { return g_term.SavedColumn; }
uint16_t SavedRow() { return g_term.SavedRow; }
TerminalState CurrentTerminalState() { return g_term.state; }
bool ReverseVideoOn() { return g_term.ReverseVideo; }

void ControlChar(uint8_t c) {
  TerminalFlags& flags = SharedTerminalFlags();
  switch (c) {
    case 7: {
      if (flags.QuietMode) return;
      platform::Speaker& speaker = platform::GetSpeaker();
      platform::Clock& clock = platform::GetClock();
      speaker.NoSound();
      for (uint32_t hz : {600u, 800u, 1000u}) {
        speaker.Sound(hz);
        clock.WaitMs(40);
      }
      speaker.NoSound();
      return;
    }
    case 8:
      if (CrtWhereX() > 1) {
        CrtWrite(8);
        CrtWrite(' ');
        CrtWrite(8);
      }
      return;
    case 9: {
      const int x = CrtWhereX();
      if (x > 70) return;
      const int stop = std::min((x - 1) / 8 * 8 + 9, WindowColumns());
      if (stop > x) CrtGotoXY(stop, CrtWhereY());
      return;
    }
    case 12:
      if (!flags.MonoMode) CrtSetTextAttr(static_cast<uint8_t>((CrtTextAttr() & 0xF8) | 0x03));
      platform::CrtClearWindow();
      return;
    default:
      CrtWrite(c);
      return;
  }
}

void ClearRegion(int left, int top, int right, int bottom) {
  platform::CrtClearRect(left, top, right, bottom);
}

}  // namespace vek
