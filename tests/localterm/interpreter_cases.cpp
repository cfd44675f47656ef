/*
 * Holds a table of terminal inputs with the screen each should leave, and brings the screen to a
 * known state before one of them runs. A test walks the table, prepares a case, feeds its input to
 * the interpreter and compares the result with the case or with a recorded fingerprint. The cases
 * are plain data, while the preparation writes global state: video memory, CRT window and
 * attribute, terminal, music and shared flags. It is therefore needed before each feeding, even
 * when the same case is fed again. Clock and speaker are left to the caller, who installs them
 * first because one case plays music.
 */
#include "tests/localterm/interpreter_cases.h"

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "localterm/terminal_flags.h"
#include "platform/pc/crt.h"
#include "platform/pc/text_screen.h"

namespace vek::testing_support {

using platform::VideoMemory;

// Builds input that a string literal handles badly. A zero would end a literal when it is
// converted to std::string, but here it is appended like any other byte: Bytes({25, '*', 0}) has
// length 3, and its last byte is the repeat count 0. Separate numbers also avoid hex escapes that
// swallow the following letters, the reason some literals in the table are split in two. Values
// should lie in 0 to 255.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  // Where char is signed, 255 is stored as -1 but keeps the bit pattern FFh; Feed in the feeding
  // test casts back to uint8_t before passing single bytes on.
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

namespace {
// One hundred characters, the exact length that the pattern case announces with its byte 100.
// Three copies would be 300, cut at 255: three rows of 80 and 15 more, so the last one lands in
// column 15 of row 4. It has index 254, which is position 54 of the third copy, hence the '4'
// expected there. A different length here would shift the count byte that follows.
const std::string kHundred = Repeat("0123456789", 10);
}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid. That first call must come after this file's kHundred is constructed, because
// one input copies it. The name of a case is also its key in kCaseFingerprints: a new or renamed
// case fails the feeding test until its fingerprint is recorded under the same name, and changing
// its input or start values can alter the fingerprint too. Two cases with one name would share one
// entry.
const std::vector<Case>& InterpreterCases() {
  // Designated initialisers must follow the order in which Case declares its fields. Cells and
  // Position give the column first, while ESC[row;columnH gives the row first, so ESC[10;20H ends
  // at Position{20, 10}. Some expected values need working out. With eleven parameters 44 replaces
  // 32 in the tenth place; 1 is undone by the 0 after it, and 44 on 07h gives 17h. 65568 wraps to
  // 65568 - 65536 = 32, green, so 02h. Ctrl-V m after ESC[1;34H reads 1 and 34 again as bright and
  // blue, giving 09h.
  static const std::vector<Case> cases = {
      // clears
      {.name = "ESC[2J clears only the door's window",
       .input = "\x1b[2J",
       .cells = {{1, 1, ' ', 7}, {80, 23, ' ', 7}, {1, 24, '.', kFillAttr}, {80, 25, '.', kFillAttr}},
       .cursor = Position{1, 1}},
      {.name = "ESC[J clears from the cursor to the window's end",
       .input = "\x1b[J",
       .cells = {{4, 3, '.'}, {5, 3, ' ', 7}, {80, 3, ' '}, {1, 4, ' '}, {80, 23, ' '}, {1, 24, '.'}},
       .cursor = Position{5, 3}},
      {.name = "ESC[1J clears the rows above and the row up to the cursor",
       .input = "\x1b[1J",
       .cells = {{1, 1, ' '}, {80, 2, ' '}, {5, 3, ' '}, {6, 3, '.'}, {1, 4, '.'}},
       .cursor = Position{5, 3}},
      {.name = "ESC[1J at (1,1) clears only that cell",
       .input = "\x1b[1J",
       .start = {1, 1},
       .cells = {{1, 1, ' ', 7}, {2, 1, '.'}, {1, 2, '.'}},
       .cursor = Position{1, 1}},
      {.name = "ESC[3J does nothing", .input = "\x1b[3J", .cells = {{1, 1, '.'}, {5, 3, '.'}}},
      {.name = "ESC[K clears to the window's edge",
       .input = "\x1b[K",
       .cells = {{4, 3, '.'}, {5, 3, ' ', 7}, {80, 3, ' '}, {1, 4, '.'}},
       .cursor = Position{5, 3}},
      {.name = "ESC[1K keeps the cursor's own cell",
       .input = "\x1b[1K",
       .cells = {{1, 3, ' '}, {4, 3, ' '}, {5, 3, '.'}},
       .cursor = Position{5, 3}},
      {.name = "ESC[1K in column 1 clears nothing",
       .input = "\x1b[1K",
       .start = {1, 3},
       .cells = {{1, 3, '.'}, {80, 2, '.'}}},
      {.name = "ESC[2K clears the row in a narrow window",
       .input = "\x1b[2K",
       .window_right = 40,
       .cells = {{1, 3, ' '}, {40, 3, ' '}, {41, 3, '.'}, {1, 2, '.'}}},
      {.name = "form feed clears the window in cyan",
       .input = "\x0c",
       .attr = 0x47,
       .cells = {{1, 1, ' ', 0x43}, {80, 23, ' ', 0x43}, {1, 24, '.'}},
       .cursor = Position{1, 1},
       .attr_after = 0x43},

      // graphic rendition
      {.name = "ESC[m resets to 7 and turns reverse off",
       .input = "\x1b[7m\x1b[mA",
       .attr = 0x1F,
       .cells = {{5, 3, 'A', 0x07}}},
      {.name = "ESC[1;33;44m after a reset gives 1Eh",
       .input = "\x1b[m\x1b[1;33;44mA",
       .cells = {{5, 3, 'A', 0x1E}}},
      {.name = "ESC[7m on 7 displays 70h", .input = "\x1b[7mA", .cells = {{5, 3, 'A', 0x70}}},
      {.name = "ESC[31m in reverse displays 40h",
       .input = "\x1b[7m\x1b[31mA",
       .cells = {{5, 3, 'A', 0x40}}},
      {.name = "bright in reverse shows as blink",
       .input = "\x1b[7;1mA",
       .cells = {{5, 3, 'A', 0xF0}}},
      {.name = "ESC[27m turns reverse off", .input = "\x1b[7m\x1b[27mA", .cells = {{5, 3, 'A', 0x07}}},
      {.name = "2 and 22 clear bright, 25 clears blink",
       .input = "\x1b[1;5;2mA\x1b[1;22;25mB",
       .cells = {{5, 3, 'A', 0x87}, {6, 3, 'B', 0x07}}},
      {.name = "4 makes the foreground blue, bright kept", .input = "\x1b[1;4mA", .cells = {{5, 3, 'A', 0x09}}},
      {.name = "24 undoes the blue of 4", .input = "\x1b[4m\x1b[24mA", .cells = {{5, 3, 'A', 0x07}}},
      {.name = "24 leaves another colour alone", .input = "\x1b[31;24mA", .cells = {{5, 3, 'A', 0x04}}},
      {.name = "background keeps blink and foreground",
       .input = "\x1b[5;1;36;41mA",
       .cells = {{5, 3, 'A', 0xCB}}},
      {.name = "eleven parameters: the eleventh replaces the tenth",
       .input = "\x1b[1;0;0;0;0;0;0;0;0;32;44mA",
       .cells = {{5, 3, 'A', 0x17}}},
      {.name = "a parameter beyond 16 bits wraps", .input = "\x1b[65568mA", .cells = {{5, 3, 'A', 0x02}}},
      {.name = "a quoted parameter is skipped",
       .input = "\x1b[\"a;1;b\"mA",
       .attr = 0x1F,
       .cells = {{5, 3, 'A', 0x07}}},
      {.name = "a sequence split by the caller acts as one", .input = "\x1b" "[0m" "A", .attr = 0x1F,
       .cells = {{5, 3, 'A', 0x07}}},

      // monochrome
      {.name = "MonoMode drops ESC[31m", .input = "\x1b[31mA", .attr = 0x1F, .mono = true,
       .cells = {{5, 3, 'A', 0x1F}}},
      {.name = "MonoMode drops Ctrl-V Ctrl-A",
       .input = "\x16\x01\x4e" "A",
       .attr = 0x1F,
       .mono = true,
       .cells = {{5, 3, 'A', 0x1F}}},
      {.name = "MonoMode drops Ctrl-V Ctrl-B", .input = "\x16\x02" "A", .attr = 0x1F, .mono = true,
       .cells = {{5, 3, 'A', 0x1F}}},
      {.name = "MonoMode form feed clears in the old attribute",
       .input = "\x0c",
       .attr = 0x1F,
       .mono = true,
       .cells = {{1, 1, ' ', 0x1F}, {80, 23, ' ', 0x1F}, {1, 24, '.'}},
       .cursor = Position{1, 1},
       .attr_after = 0x1F},

      // cursor moves
      {.name = "ESC[5A on row 3 stops at row 1", .input = "\x1b[5A", .cursor = Position{5, 1}},
      {.name = "ESC[A moves one row", .input = "\x1b[A", .cursor = Position{5, 2}},
      {.name = "ESC[99B stops at the window's last row", .input = "\x1b[99B", .cursor = Position{5, 23}},
      {.name = "ESC[99C stops at the last column", .input = "\x1b[99C", .cursor = Position{80, 3}},
      {.name = "ESC[99C in a narrow window", .input = "\x1b[99C", .window_right = 40,
       .cursor = Position{40, 3}},
      {.name = "ESC[2D moves two left", .input = "\x1b[2D", .cursor = Position{3, 3}},
      {.name = "ESC[99D stops at column 1", .input = "\x1b[99D", .cursor = Position{1, 3}},
      {.name = "ESC[10;20H", .input = "\x1b[10;20H", .cursor = Position{20, 10}},
      {.name = "ESC[10;20f", .input = "\x1b[10;20f", .cursor = Position{20, 10}},
      {.name = "ESC[H goes home", .input = "\x1b[H", .cursor = Position{1, 1}},
      {.name = "ESC[;7H defaults the row", .input = "\x1b[;7H", .cursor = Position{7, 1}},
      {.name = "ESC[30;1H outside the window stays", .input = "\x1b[30;1H", .cursor = Position{5, 3}},
      {.name = "ESC[1;81H outside the window stays", .input = "\x1b[1;81H", .cursor = Position{5, 3}},

      // save and restore
      {.name = "ESC[s, moves, ESC[u returns",
       .input = "\x1b[s\x1b[10;10HXY\x1b[u",
       .cursor = Position{5, 3},
       .saved = Position{5, 3}},
      {.name = "ESC[u before any ESC[s stays", .input = "\x1b[u", .cursor = Position{5, 3},
       .saved = Position{0, 0}},
      {.name = "a cursor report sets the saved position only",
       .input = "\x1b[12;34R",
       .cursor = Position{5, 3},
       .saved = Position{34, 12}},

      // rows
      {.name = "ESC[2L inserts two blank rows",
       .input = "\x1b[1;1HAB\x1b[3;1HCD\x1b[2L",
       .start = {1, 1},
       .cells = {{1, 1, 'A'}, {1, 3, ' ', 7}, {1, 4, ' '}, {1, 5, 'C'}, {1, 24, '.'}},
       .cursor = Position{3, 3}},
      {.name = "ESC[0L inserts none",
       .input = "\x1b[3;1HCD\x1b[0L",
       .cells = {{1, 3, 'C'}},
       .cursor = Position{3, 3}},
      {.name = "ESC[1M deletes the row, a blank comes in at the window's bottom",
       .input = "\x1b[4;1HEF\x1b[3;1H\x1b[1M",
       .cells = {{1, 3, 'E'}, {1, 23, ' ', 7}, {1, 24, '.'}},
       .cursor = Position{1, 3}},
      {.name = "ESC[999L clears to the bottom of the window",
       .input = "\x1b[999L",
       .cells = {{1, 3, ' '}, {80, 23, ' '}, {1, 2, '.'}, {1, 24, '.'}}},

      // unknown finals
      {.name = "ESC[12x writes the letter x", .input = "\x1b[12x", .cells = {{5, 3, 'x'}},
       .cursor = Position{6, 3}},
      {.name = "ESC[;M after a separator deletes rows and starts no music", .input = "\x1b[;MX",
       .cells = {{5, 3, 'X'}}, .cursor = Position{6, 3}},
      {.name = "a question mark after a separator is a final", .input = "\x1b[;?A",
       .cells = {{5, 3, '?'}, {6, 3, 'A'}}, .cursor = Position{7, 3}},
      {.name = "ESC then A writes A", .input = "\x1b" "A", .cells = {{5, 3, 'A'}}, .cursor = Position{6, 3}},
      {.name = "ignored finals write nothing",
       .input = "\x1b[5@\x1b[P\x1b[6n\x1b[p",
       .cells = {{5, 3, '.'}},
       .cursor = Position{5, 3}},
      {.name = "a control byte as final goes to ControlChar",
       .input = "\x1b[3\x09",
       .cells = {{5, 3, '.'}},
       .cursor = Position{9, 3}},
      {.name = "ESC[=3h switches the text mode",
       .input = "\x1b[=3h",
       .attr = 0x1F,
       .cells = {{1, 24, ' ', 7}, {80, 25, ' ', 7}},
       .cursor = Position{1, 1},
       .attr_after = 0x07},
      {.name = "ESC[7h is no text mode", .input = "\x1b[7h", .cells = {{1, 24, '.'}},
       .cursor = Position{5, 3}},

      // Ctrl-Y
      {.name = "Ctrl-Y * 5 writes five asterisks",
       .input = "\x19*\x05",
       .cells = {{5, 3, '*'}, {9, 3, '*'}, {10, 3, '.'}},
       .cursor = Position{10, 3}},
      {.name = "Ctrl-Y with count 0 writes nothing", .input = Bytes({25, '*', 0}), .cells = {{5, 3, '.'}},
       .cursor = Position{5, 3}},
      {.name = "Ctrl-Y of a backspace acts twice",
       .input = "\x19\x08\x02",
       .cells = {{3, 3, ' '}, {4, 3, ' '}, {5, 3, '.'}},
       .cursor = Position{3, 3}},
      {.name = "Ctrl-Y of a tab acts twice", .input = "\x19\x09\x02", .cursor = Position{17, 3}},
      {.name = "Ctrl-Y takes 25 as its character", .input = "\x19\x19\x03",
       .cells = {{5, 3, 25}, {7, 3, 25}}, .cursor = Position{8, 3}},
      {.name = "Ctrl-Y takes 27 as its count", .input = "\x19x\x1b",
       .cells = {{5, 3, 'x'}, {31, 3, 'x'}, {32, 3, '.'}}, .cursor = Position{32, 3}},
      {.name = "Ctrl-Y abandons an ESC sequence",
       .input = "\x1b[1\x19*\x03",
       .cells = {{5, 3, '*', 0x07}, {7, 3, '*'}}},

      // Ctrl-V
      {.name = "Ctrl-V Ctrl-Y ab 3 writes ababab",
       .input = "\x16\x19\x02" "ab\x03",
       .cells = {{5, 3, 'a'}, {6, 3, 'b'}, {9, 3, 'a'}, {10, 3, 'b'}, {11, 3, '.'}},
       .cursor = Position{11, 3}},
      {.name = "Ctrl-V Ctrl-Y x 255 writes 255 x",
       .input = Bytes({22, 25, 1, 'x', 255}),
       .start = {1, 1},
       .cells = {{1, 1, 'x'}, {80, 3, 'x'}, {15, 4, 'x'}, {16, 4, '.'}},
       .cursor = Position{16, 4}},
      {.name = "a pattern of 100 repeated 3 times is cut at 255",
       .input = Bytes({22, 25, 100}) + kHundred + Bytes({3}),
       .start = {1, 1},
       .cells = {{1, 1, '0'}, {15, 4, '4'}, {16, 4, '.'}},
       .cursor = Position{16, 4}},
      {.name = "Ctrl-V Ctrl-Y with count 0 writes nothing", .input = Bytes({22, 25, 2, 'a', 'b', 0}),
       .cells = {{5, 3, '.'}}, .cursor = Position{5, 3}},
      {.name = "Ctrl-V Ctrl-Y with length 0 takes the count at once",
       .input = Bytes({22, 25, 0, 9}) + "z",
       .cells = {{5, 3, 'z'}}},
      {.name = "an expansion is interpreted", .input = Bytes({22, 25, 4}) + "\x1b[1m" + Bytes({1}) + "A",
       .cells = {{5, 3, 'A', 0x0F}}},
      {.name = "Ctrl-V Ctrl-H 5 10", .input = "\x16\x08\x05\x0a", .cursor = Position{10, 5}},
      {.name = "Ctrl-V Ctrl-H outside the window stays", .input = "\x16\x08\x18\x01",
       .cursor = Position{5, 3}},
      {.name = "Ctrl-V Ctrl-H takes 22 and 25", .input = "\x16\x08\x16\x19", .cursor = Position{25, 22}},
      {.name = "Ctrl-V Ctrl-A 27 sets 1Bh and starts nothing",
       .input = "\x16\x01\x1b" "[A",
       .cells = {{5, 3, '[', 0x1B}, {6, 3, 'A', 0x1B}}},
      {.name = "Ctrl-V Ctrl-A 22", .input = "\x16\x01\x16" "A", .cells = {{5, 3, 'A', 0x16}}},
      {.name = "Ctrl-V Ctrl-A 25", .input = "\x16\x01\x19" "A", .cells = {{5, 3, 'A', 0x19}}},
      {.name = "Ctrl-V Ctrl-B sets blink", .input = "\x16\x02" "A", .attr = 0x1E,
       .cells = {{5, 3, 'A', 0x9E}}},
      {.name = "Ctrl-V Ctrl-C Ctrl-D Ctrl-E Ctrl-F move by one",
       .input = "\x16\x03\x16\x03\x16\x05\x16\x06\x16\x06\x16\x04",
       .cursor = Position{6, 2}},
      {.name = "Ctrl-V moves stop at the edges",
       .input = "\x16\x03\x16\x05",
       .start = {1, 1},
       .cursor = Position{1, 1}},
      {.name = "Ctrl-V Ctrl-F stops in the last column", .input = "\x16\x06", .start = {80, 3},
       .cursor = Position{80, 3}},
      {.name = "Ctrl-V Ctrl-D stops on the last row", .input = "\x16\x04", .start = {5, 23},
       .cursor = Position{5, 23}},
      {.name = "Ctrl-V Ctrl-G clears to the end of the line",
       .input = "\x16\x07",
       .cells = {{4, 3, '.'}, {5, 3, ' '}, {80, 3, ' '}}},
      {.name = "Ctrl-V Ctrl-V writes the glyph 22", .input = "\x16\x16", .cells = {{5, 3, 22}},
       .cursor = Position{6, 3}},
      {.name = "ignored Ctrl-V commands take no argument bytes",
       .input = "\x16\x09" "A\x16\x0a" "B\x16\x0b" "C\x16\x0c" "D\x16\x0e" "E",
       .cells = {{5, 3, 'A'}, {9, 3, 'E'}}},
      {.name = "Ctrl-V Ctrl-M fills an area from the cursor",
       .input = "\x16\x0d\x1e" "Z\x02\x03",
       .cells = {{5, 3, 'Z', 0x1E}, {7, 4, 'Z', 0x1E}, {8, 3, '.'}, {5, 5, '.'}},
       .cursor = Position{5, 3},
       .attr_after = 0x1E},
      {.name = "Ctrl-V Ctrl-M is cut at the window",
       .input = "\x16\x0d\x1e" "Z\x09\x09",
       .start = {78, 20},
       .cells = {{80, 23, 'Z'}, {78, 24, '.'}}},
      {.name = "Ctrl-V ESC starts an ANSI sequence", .input = "\x16\x1b[1mA", .cells = {{5, 3, 'A', 0x0F}}},
      {.name = "Ctrl-V then an unknown command acts as a final", .input = "\x16q", .cells = {{5, 3, 'q'}}},
      {.name = "Ctrl-V m uses the parameters left from earlier",
       .input = "\x1b[1;34H\x16mA",
       .cells = {{34, 1, 'A', 0x09}}},

      // ControlChar
      {.name = "tab from 1 to 9", .input = "\t", .start = {1, 3}, .cursor = Position{9, 3}},
      {.name = "tab from 8 to 9", .input = "\t", .start = {8, 3}, .cursor = Position{9, 3}},
      {.name = "tab from 9 to 17", .input = "\t", .start = {9, 3}, .cursor = Position{17, 3}},
      {.name = "tab from 70 to 73", .input = "\t", .start = {70, 3}, .cursor = Position{73, 3}},
      {.name = "tab from 71 does nothing", .input = "\t", .start = {71, 3}, .cursor = Position{71, 3}},
      {.name = "tab moves without writing", .input = "\t", .start = {1, 3}, .cells = {{1, 3, '.'}, {8, 3, '.'}}},
      {.name = "tab in a narrow window stops at its edge", .input = "\t", .start = {35, 3},
       .window_right = 40, .cursor = Position{40, 3}},
      {.name = "tab at a narrow window's edge ends", .input = "\t\t", .start = {40, 3},
       .window_right = 40, .cursor = Position{40, 3}},
      {.name = "backspace blanks the character to the left",
       .input = "\x08",
       .cells = {{4, 3, ' ', 7}, {5, 3, '.'}},
       .cursor = Position{4, 3}},
      {.name = "backspace in column 1 does nothing", .input = "\x08", .start = {1, 3},
       .cells = {{1, 3, '.'}, {80, 2, '.'}}, .cursor = Position{1, 3}},
      {.name = "control codes show as glyphs", .input = Bytes({1, 0, 31}) + "\x1b[" + Bytes({127}),
       .cells = {{5, 3, 1}, {6, 3, 0}, {7, 3, 31}, {8, 3, 127}}},

      // CRT behaviour through the interpreter
      {.name = "writing past the window's corner scrolls the window only",
       .input = "\x1b[23;80HAB",
       .cells = {{80, 22, 'A'}, {1, 23, 'B'}, {2, 23, ' '}, {1, 24, '.'}},
       .cursor = Position{2, 23}},
      {.name = "CR and LF", .input = "ab\r\ncd", .cells = {{1, 4, 'c'}, {2, 4, 'd'}}, .cursor = Position{3, 4}},

      // music
      {.name = "music text is not written", .input = "\x1b[MCDE\x0eX", .cells = {{5, 3, 'X'}},
       .cursor = Position{6, 3}},
  };
  return cases;
}

// Each step replaces something the previous input may have changed, so cases can run in any order
// and one case can be fed several ways with the same result. The general resets come first and the
// case's own window, cursor, attribute and flags last, because a reset placed after them could
// wipe them out.
void PrepareCase(const Case& c) {
  platform::CrtReset();
  VideoMemory().Clear(0x07);
  // Fills all 25 rows, though the window set below ends at row 23. A clear or scroll that leaks
  // out of the window then shows as a changed cell in row 24 or 25, and a blanked cell differs
  // from an untouched one. SetCell addresses the screen directly, so filling the last corner
  // causes no scroll.
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col) VideoMemory().SetCell(col, r, kFillChar, kFillAttr);
  platform::CrtSetTextAttr(0x07);
  // Drops interpreter state left by the previous input. The case for ESC[u before any ESC[s
  // expects the saved position (0, 0), although the cases around it save (5, 3) and (34, 12).
  StartLocalTerminal();
  // The feeding test hashes pitch and length of the tones as well as the screen, so a tempo or
  // octave carried over from an earlier tune would change the fingerprint of a music case.
  StartMusic();
  // Comes before the cursor is placed, so the start position is taken in this case's window. The
  // left and top edges are 1, which makes window and screen coordinates equal and lets a case use
  // one system for start, cells and cursor. A right edge of 40 makes ESC[99C stop in column 40.
  platform::CrtSetWindow(1, 1, c.window_right, 23);
  platform::CrtGotoXY(c.start.x, c.start.y);
  // Set after the fill, so the attribute affects only what the input writes or clears. With 47h a
  // form feed keeps the red background and turns the foreground cyan, giving 43h.
  platform::CrtSetTextAttr(c.attr);
  // Written for each case, true or false, because the flags are shared: left on, MonoMode would
  // make the next case drop its colours, as ESC[31m on 1Fh stays 1Fh.
  SharedTerminalFlags().MonoMode = c.mono;
  // The random streams of the feeding test switch this same flag on for every fifth seed, so the
  // case has to state its own value.
  SharedTerminalFlags().QuietMode = c.quiet;
}

}  // namespace vek::testing_support
