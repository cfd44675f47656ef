// The sysop's terminal through ncursesw: the video memory drawn cell by cell
// (only what changed, throttled), the keyboard read and decoded as a PC's,
// and the terminal always given back: at Stop, at every program end through
// the exit hooks, and on SIGTERM, SIGHUP and SIGINT.
#include "platform/terminal/sysop_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/signal_chain.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/pc/text_screen.h"
#include "platform/wait_watchers.h"

// term.h (setupterm, tigetstr) defines every capability as a macro; the
// few that clash with names here are dropped.
#include <term.h>
#undef columns
#undef lines
#undef cursor_visible

namespace vek::platform {
namespace {

constexpr uint64_t kFrameMs = 33;  // about 30 frames a second


struct Terminal {
  bool active = false;
  bool suspended = false;
  // The terminal went away under us (hung up, closed): no key will come.
  bool lost = false;
  uint64_t last_look_ms = 0;  // when the descriptor was last looked at for that
  bool leave_final_screen = false;
  bool utf8 = false;
  // A terminal with a Meta key that sets the eighth bit: only outside UTF-8,
  // where such bytes cannot be characters.
  bool eight_bit_meta = false;
  bool hook_registered = false;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;  // opened here (from /dev/tty) or stdout
  FILE* in = nullptr;
  bool own_files = false;
  int fd = -1;  // the terminal's input descriptor
  ColourDepth depth = ColourDepth::None;
  std::string saved_ctype;

  // What the terminal shows, to draw only what changed.
  ShownScreen shown;
  std::array<uint16_t, TextScreen::kCells> shown_cells{};  // to draw only the cells that changed
  bool frame_pending = false;
  uint64_t last_frame_ms = 0;

  PcKeyDecoder keys;
};

Terminal& Term() {
  static Terminal terminal;
  return terminal;
}

// --- Drawing -------------------------------------------------------------

short PairOf(const CellLook& look, ColourDepth depth) {
  // Pair 0 is black on black (assume_default_colors), so that the 8 x 8 or
  // 16 x 8 pairs fit terminals that offer exactly 64 or 128.
  if (depth == ColourDepth::Sixteen) return static_cast<short>(look.bg * 16 + look.fg);
  if (depth == ColourDepth::Eight) return static_cast<short>(look.bg * 8 + (look.fg & 7));
  return 0;
}

void SetUpColours(Terminal& t) {
  t.depth = ColourDepth::None;
  if (!has_colors() || start_color() != OK) return;
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  int fgs = 0;
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    t.depth = ColourDepth::Sixteen;
    fgs = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    t.depth = ColourDepth::Eight;
    fgs = 8;
  } else {
    return;
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgs; ++fg) {
      int pair = bg * fgs + fg;
      if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    }
  }
}

void DrawCell(Terminal& t, const TextScreen& screen, int row, int column, uint16_t cell) {
  uint8_t ch = static_cast<uint8_t>(cell);
  CellLook look = LookOfAttribute(static_cast<uint8_t>(cell >> 8), screen.adapter, t.depth);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.underline) attrs |= A_UNDERLINE;
  if (look.reverse) attrs |= A_REVERSE;
  short pair = PairOf(look, t.depth);
  if (t.utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, column, &cc);
  } else {
    mvaddch(row, column, static_cast<chtype>(static_cast<unsigned char>(AsciiStandIn(ch))) | attrs |
                             COLOR_PAIR(pair));
  }
}

// A terminal smaller than the screen cannot show all of it: its last row
// says so, in one line, and the rows above it show what fits.
bool TerminalTooSmall() { return LINES < TextScreen::kRows || COLS < TextScreen::kColumns; }

void DrawSizeNotice() {
  const std::string notice = "The screen needs a terminal of 80x25; this one is " + std::to_string(COLS) +
                             "x" + std::to_string(LINES) + ".";
  attrset(A_REVERSE);
  mvaddnstr(LINES - 1, 0, notice.c_str(), COLS);
  clrtoeol();
  attrset(A_NORMAL);
}

void DrawFrame(Terminal& t) {
  const TextScreen& screen = VideoMemory();
  const bool too_small = TerminalTooSmall();
  int rows = LINES < TextScreen::kRows ? LINES : TextScreen::kRows;
  if (too_small && rows > LINES - 1) rows = LINES - 1;  // the notice's row
  int columns = COLS < TextScreen::kColumns ? COLS : TextScreen::kColumns;
  bool all = !t.shown.Valid() || screen.adapter != t.shown.Adapter();
  if (all && too_small && LINES > 0) DrawSizeNotice();
  const auto words = screen.Words();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      int i = row * TextScreen::kColumns + column;
      if (all || words[i] != t.shown_cells[i]) DrawCell(t, screen, row, column, words[i]);
    }
  }
  std::ranges::copy(words, t.shown_cells.begin());
  t.shown.Take(screen);
  int cursor_row = screen.cursor_row - 1, cursor_column = screen.cursor_column - 1;
  bool cursor_on_screen = cursor_row >= 0 && cursor_row < rows && cursor_column >= 0 &&
                          cursor_column < columns;
  if (screen.cursor_visible && cursor_on_screen) {
    move(cursor_row, cursor_column);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
  t.frame_pending = false;
  t.last_frame_ms = MachineMonotonicMs();
}

// Milliseconds until the terminal needs attention again (a held-back frame
// or a lone ESC); -1 when it does not.
int AttentionInMs(const Terminal& t) {
  if (!t.active || t.suspended) return -1;
  uint64_t now = MachineMonotonicMs();
  int64_t due = -1;
  if (t.frame_pending) {
    uint64_t at = t.last_frame_ms + kFrameMs;
    due = at > now ? static_cast<int64_t>(at - now) : 0;
  }
  if (t.keys.EscapePending()) {
    uint64_t at = t.keys.EscapeDeadline();
    int64_t esc = at > now ? static_cast<int64_t>(at - now) : 0;
    if (due < 0 || esc < due) due = esc;
  }
  return static_cast<int>(due);
}

// Draws what changed since the last frame; without `force` at most about
// 30 times a second.
void DrawTerminal(bool force) {
  Terminal& t = Term();
  if (!t.active || t.suspended) return;
  const TextScreen& screen = VideoMemory();
  if (t.shown.Matches(screen) && !t.frame_pending) return;
  if (!force && MachineMonotonicMs() < t.last_frame_ms + kFrameMs) {
    t.frame_pending = true;
    return;
  }
  DrawFrame(t);
}

// While the terminal is shown, every wait brings it up to date.
const WaitWatcher kWatcher{&DrawTerminal, &SysopTerminalAttentionMs};

// --- Keys ----------------------------------------------------------------

bool NamedKeyOf(int keycode, NamedKey* key) {
  if (keycode >= KEY_F(1) && keycode <= KEY_F(12)) {
    *key = static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + keycode - KEY_F(1));
    return true;
  }
  // Terminals of the xterm kind report Shift-F1..F12 as F13..F24.
  if (keycode >= KEY_F(13) && keycode <= KEY_F(22)) {
    *key = static_cast<NamedKey>(static_cast<int>(NamedKey::ShiftF1) + keycode - KEY_F(13));
    return true;
  }
  switch (keycode) {
    case KEY_UP: *key = NamedKey::Up; return true;
    case KEY_DOWN: *key = NamedKey::Down; return true;
    case KEY_LEFT: *key = NamedKey::Left; return true;
    case KEY_RIGHT: *key = NamedKey::Right; return true;
    case KEY_HOME: case KEY_A1: *key = NamedKey::Home; return true;
    case KEY_END: case KEY_C1: *key = NamedKey::End; return true;
    case KEY_PPAGE: case KEY_A3: *key = NamedKey::PageUp; return true;
    case KEY_NPAGE: case KEY_C3: *key = NamedKey::PageDown; return true;
    case KEY_IC: *key = NamedKey::Insert; return true;
    case KEY_DC: *key = NamedKey::Delete; return true;
    case KEY_BTAB: *key = NamedKey::BackTab; return true;
    case KEY_ENTER: *key = NamedKey::Enter; return true;
    case KEY_BACKSPACE: *key = NamedKey::Backspace; return true;
    default: return false;
  }
}

bool IsAltable(wint_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// Moves everything the terminal has sent into the decoder, without waiting.
void PumpInput(Terminal& t) {
  if (!t.active || t.suspended) return;
  for (;;) {
    wint_t wch = 0;
    int got = get_wch(&wch);
    if (got == ERR) break;
    uint64_t now = MachineMonotonicMs();
    if (got == KEY_CODE_YES) {
      NamedKey key;
      if (wch == KEY_RESIZE) {
        t.shown.Forget();  // everything again, cut to the new size
        clear();
        t.frame_pending = true;
      } else if (NamedKeyOf(static_cast<int>(wch), &key)) {
        t.keys.FeedNamed(key, now);
      }
    } else if (t.eight_bit_meta && wch >= 0x80 && wch <= 0xFF && IsAltable(wch & 0x7F)) {
      t.keys.FeedMeta(static_cast<uint32_t>(wch & 0x7F), now);
    } else {
      t.keys.FeedChar(static_cast<uint32_t>(wch), now);
    }
  }
  t.keys.Tick(MachineMonotonicMs());
}

// The terminal's descriptor reports that its other side has gone (a pty
// whose master closed, a hung-up line): reads give EIO or the end, so
// poll never blocks on it again and nothing will ever come.
bool HungUp(int revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

// Gives up a terminal that has gone: nothing is drawn or read any more, and
// no wait watches its descriptor (which would be ready at once, for ever).
void LoseTerminal(Terminal& t) {
  if (!t.active || t.suspended) return;
  RemoveWaitWatcher(&kWatcher);
  endwin();  // in vain on a line that is gone; right if it is not quite
  t.active = false;
  t.lost = true;
}

// Whether the terminal has gone: one look at the descriptor, without
// waiting. Before a wait on it always; between waits (the keyboard is asked
// for every character of a display file) at most every kLookMs.
constexpr uint64_t kLookMs = 100;
void CheckStillThere(Terminal& t, bool before_wait) {
  if (!t.active || t.suspended) return;
  if (!before_wait) {
    const uint64_t now = MachineMonotonicMs();
    if (now < t.last_look_ms + kLookMs) return;
    t.last_look_ms = now;
  }
  pollfd p{t.fd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && HungUp(p.revents)) LoseTerminal(t);
}

class TerminalKeyboard final : public Keyboard {
 public:
  bool KeyWaiting() override {
    Terminal& t = Term();
    RefreshSysopTerminal();
    PumpInput(t);
    if (t.keys.HasByte()) return true;
    CheckStillThere(t, false);
    return false;
  }

  bool Lost() override { return Term().lost; }

  bool ExtendedKeyWaiting() override { return KeyWaiting() && Term().keys.PeekByte() == 0; }

  uint8_t ReadKey() override {
    Terminal& t = Term();
    for (;;) {
      RefreshSysopTerminal();
      PumpInput(t);
      if (t.keys.HasByte()) return t.keys.TakeByte();
      if (!t.active || t.suspended) return 0;  // no terminal: no key will come
      pollfd p{t.fd, POLLIN, 0};
      int r = poll(&p, 1, AttentionInMs(t));
      if (r > 0 && HungUp(p.revents)) {
        PumpInput(t);  // what it sent before it went
        if (t.keys.HasByte()) return t.keys.TakeByte();
        LoseTerminal(t);
        return 0;
      }
    }
  }

  int WaitDescriptor() override {
    Terminal& t = Term();
    CheckStillThere(t, true);  // a gone terminal's descriptor would end every wait at once
    return t.active && !t.suspended ? t.fd : -1;
  }
};

// --- Start and end -------------------------------------------------------

// The terminal's part in SIGTERM, SIGHUP and SIGINT: given back, then the
// signal goes on to what the program had before.
bool OnSignal(int) {
  Terminal& t = Term();
  // Not everything endwin does is safe in a handler, but a sysop left with
  // a terminal in raw mode and no echo is worse.
  if (t.active && !t.suspended) endwin();
  t.active = false;
  return false;
}

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// ncursesw draws wide characters only in a UTF-8 character type locale.
void ChooseLocale(Terminal& t) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  t.saved_ctype = current ? current : "C";
  t.utf8 = false;
  if (!LocaleIsUtf8()) return;
  if (std::setlocale(LC_CTYPE, "") && CodesetIsUtf8()) {
    t.utf8 = true;
  } else if (std::setlocale(LC_CTYPE, "C.UTF-8") && CodesetIsUtf8()) {
    t.utf8 = true;
  } else {
    std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
  }
}

// True when the terminal type is known and can place the cursor.
bool TerminalTypeUsable(int fd) {
  std::string type = GetEnv("TERM");
  if (type.empty() || type == "dumb" || type == "unknown") return false;
  int error = 0;
  if (setupterm(type.c_str(), fd, &error) != OK) return false;
  char* cup = tigetstr("cup");
  bool usable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return usable;
}

// Finds the controlling terminal: standard input and output when both are
// it, else /dev/tty.
bool OpenTerminal(Terminal& t) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    t.in = stdin;
    t.out = stdout;
    t.own_files = false;
    t.fd = STDIN_FILENO;
    return true;
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  int in_fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  FILE* out = fdopen(fd, "w");
  FILE* in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (!out || !in) {
    if (out) fclose(out); else close(fd);
    if (in) fclose(in); else if (in_fd >= 0) close(in_fd);
    return false;
  }
  t.in = in;
  t.out = out;
  t.own_files = true;
  t.fd = in_fd;
  return true;
}

void CloseTerminal(Terminal& t) {
  if (t.own_files) {
    fclose(t.in);
    fclose(t.out);
  }
  t.in = t.out = nullptr;
  t.own_files = false;
  t.fd = -1;
}

// A string capability the terminal type has (tigetstr answers -1 for a
// name that is no string capability, and null for one it lacks).
bool HasCapability(const char* cap) { return cap && cap != reinterpret_cast<const char*>(-1) && cap[0] != '\0'; }

// Writes a capability straight to the terminal, without its padding
// ("$<5>", a delay the terminals of today do not need).
void WriteToTerminal(Terminal& t, const std::string& capability) {
  std::string bytes;
  for (size_t i = 0; i < capability.size(); ++i) {
    const size_t end = capability.compare(i, 2, "$<") == 0 ? capability.find('>', i) : std::string::npos;
    if (end != std::string::npos) i = end;
    else bytes += capability[i];
  }
  for (size_t done = 0; done < bytes.size();) {
    ssize_t put = write(fileno(t.out), bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
}

// Drops the switch to the alternate screen, so that the last screen stays
// in the terminal after the program. newterm has already queued the switch
// in its own output, so that output is sent, the switch undone at once on
// the descriptor, both strings emptied in place (endwin and a later resume
// then send nothing), and the main screen cleared there and then. Leaving
// the alternate screen puts back the main screen's cursor, which curses
// does not know of: a terminal without back-colour erase (tmux-256color),
// which curses clears by writing blanks from where it thinks the cursor is,
// kept the start of the shell's last line under the first frame.
void StayOnMainScreen(Terminal& t) {
  char* leave = tigetstr("rmcup");
  char* enter = tigetstr("smcup");
  if (!HasCapability(leave)) return;
  refresh();
  fflush(t.out);
  std::string undo = leave;
  char* clear_all = tigetstr("clear");
  if (HasCapability(clear_all)) undo += clear_all;
  WriteToTerminal(t, undo);
  leave[0] = '\0';
  if (enter && enter != reinterpret_cast<char*>(-1)) enter[0] = '\0';
  clearok(curscr, TRUE);
}

// After endwin in leave_final_screen mode: the cursor goes to the line below
// the drawn screen, so the shell's prompt does not overwrite it. A terminal
// of just the screen's rows has no line below: the cursor goes to the start
// of its last row, as the program left it, and no line end is sent there,
// which would scroll the kept screen up one row.
void CursorBelowScreen(Terminal& t) {
  fflush(t.out);
  int drawn_rows = LINES < TextScreen::kRows ? LINES : TextScreen::kRows;
  char* cup = tigetstr("cup");
  std::string seq;
  if (cup && cup != reinterpret_cast<char*>(-1)) {
    const char* moved = tiparm(cup, drawn_rows < LINES ? drawn_rows : LINES - 1, 0);
    if (moved) seq = moved;
  } else {
    seq = "\r";
  }
  fputs(seq.c_str(), t.out);
  fflush(t.out);
}

void WriteScreenDump() {
  std::string path = GetEnv("VEK_SCREEN_DUMP");
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    WriteStderr("Cannot write the screen dump " + path + ": " + std::strerror(errno) + "\r\n");
    return;
  }
  std::string text = ScreenAsText();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The same screen with its colours: the video memory's 4000 bytes,
// character then attribute for each cell, row by row, as a .BIN screen
// image holds them (vek_render --png draws one).
void WriteScreenImage() {
  const std::string path = GetEnv("VEK_SCREEN_IMAGE");
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    WriteStderr("Cannot write the screen image " + path + ": " + std::strerror(errno) + "\r\n");
    return;
  }
  const TextScreen& screen = VideoMemory();
  std::string image;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      image += static_cast<char>(screen.Char(column, row));
      image += static_cast<char>(screen.Attr(column, row));
    }
  const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  const int why = written ? 0 : errno;
  if (std::fclose(f) != 0 || !written)
    WriteStderr("Cannot write the screen image " + path + ": " + std::strerror(why != 0 ? why : errno) + "\r\n");
}

bool TakeOver(Terminal& t, const SysopTerminalOptions& options) {
  if (!OpenTerminal(t)) return false;
  if (!TerminalTypeUsable(fileno(t.out))) {
    CloseTerminal(t);
    return false;
  }
  ChooseLocale(t);
  // Before newterm, which would otherwise put a handler of its own in
  // place for SIGINT and SIGTERM.
  AddSignalPart(OnSignal, {SIGTERM, SIGHUP, SIGINT}, false);
  t.screen = newterm(nullptr, t.out, t.in);
  if (!t.screen) {
    RemoveSignalPart(OnSignal);
    std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
    CloseTerminal(t);
    return false;
  }
  set_term(t.screen);
  t.leave_final_screen = options.leave_final_screen;
  if (t.leave_final_screen) StayOnMainScreen(t);
  // Raw, so that Ctrl-C, Ctrl-S and Ctrl-Q are keys as on the PC (3, 19, 17)
  // and a stray Ctrl-C cannot stop a maintenance run half way.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  t.eight_bit_meta = !t.utf8 && tigetflag("km") > 0;
  if (t.eight_bit_meta) meta(stdscr, TRUE);
  SetUpColours(t);
  t.active = true;
  t.suspended = false;
  t.shown.Forget();
  t.keys = PcKeyDecoder();
  AddWaitWatcher(&kWatcher);
  return true;
}

}  // namespace

bool StartSysopTerminal(const SysopTerminalOptions& options) {
  Terminal& t = Term();
  if (!t.hook_registered) {
    t.hook_registered = true;
    AddExitHook([] {
      Term().hook_registered = false;
      StopSysopTerminal();
    });
    std::atexit([] {
      Terminal& term = Term();
      if (term.active && !term.suspended) endwin();
    });
  }
  if (t.active) return true;
  if (!options.allowed) return false;
  if (!TakeOver(t, options)) return false;
  RefreshSysopTerminal(true);
  return true;
}

bool SysopTerminalActive() { return Term().active; }

// An attached console is drawn from the same video memory at the same
// moments: it is a wait watcher too.
void RefreshSysopTerminal(bool force) { LookDuringWait(force); }

int SysopTerminalAttentionMs() { return AttentionInMs(Term()); }

void SuspendSysopTerminal() {
  Terminal& t = Term();
  if (!t.active || t.suspended) return;
  RefreshSysopTerminal(true);
  def_prog_mode();
  endwin();
  t.suspended = true;
}

void ResumeSysopTerminal() {
  Terminal& t = Term();
  if (!t.active || !t.suspended) return;
  t.suspended = false;
  reset_prog_mode();
  clearok(curscr, TRUE);
  t.shown.Forget();
  RefreshSysopTerminal(true);
}

void StopSysopTerminal() {
  Terminal& t = Term();
  if (t.active) {
    if (t.suspended) ResumeSysopTerminal();
    RefreshSysopTerminal(true);
    RemoveWaitWatcher(&kWatcher);
    endwin();
    if (t.leave_final_screen) CursorBelowScreen(t);
    t.active = false;
    delscreen(t.screen);
    t.screen = nullptr;
    CloseTerminal(t);
    std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
  }
  RemoveSignalPart(OnSignal);  // also after a terminal that went away
  WriteScreenDump();
  WriteScreenImage();
}

std::string ScreenAsText() {
  const TextScreen& screen = VideoMemory();
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string line;
    size_t keep = 0;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      uint8_t ch = screen.Char(column, row);
      // The no-break space (255) is a blank like 0 and 32 in the text.
      bool blank = ch == 0 || ch == ' ' || ch == 0xFF;
      AppendUtf8(line, blank ? ' ' : Cp437Glyph(ch));
      if (!blank) keep = line.size();
    }
    line.resize(keep);
    out += line;
    out += '\n';
  }
  return out;
}

Keyboard& SysopKeyboard() {
  static TerminalKeyboard keyboard;
  return keyboard;
}

}  // namespace vek::platform
