// The PC's text video memory: 80 x 25 cells, each a 16-bit word with the
// character in the low byte and the attribute in the high byte, plus the
// adapter's hardware cursor. Everything the local screen shows is drawn here;
// a renderer copies it to the sysop's terminal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vek::platform {

enum class VideoAdapter : uint8_t {
  ColourVga,   // text mode 3 at B800h, no snow
  Monochrome,  // text mode 7 at B000h
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;
  static constexpr int kBytes = kCells * 2;  // 4000, a full screen save

  using Cells = std::array<uint16_t, kCells>;  // a copy of the whole screen

  TextScreen() { Clear(0x07); }

  // Columns and rows count from 1, as everywhere in the programs.
  uint16_t Cell(int column, int row) const { return Words()[Index(column, row)]; }
  uint8_t Char(int column, int row) const { return static_cast<uint8_t>(Cell(column, row)); }
  uint8_t Attr(int column, int row) const { return static_cast<uint8_t>(Cell(column, row) >> 8); }
  void SetCell(int column, int row, uint8_t ch, uint8_t attr) {
    Words()[Index(column, row)] = static_cast<uint16_t>(ch | (attr << 8));
    ++generation_;
  }
  void Clear(uint8_t attr) {
    origin_ = 0;
    std::ranges::fill(Words(), static_cast<uint16_t>(' ' | (attr << 8)));
    ++generation_;
  }

  // The memory as the video segment sees it: 2000 words, row by row. A
  // scroll may move where they lie, so the view is not kept across one.
  std::span<uint16_t, kCells> Words() { return std::span<uint16_t, kCells>(store_.data() + origin_, kCells); }
  std::span<const uint16_t, kCells> Words() const {
    return std::span<const uint16_t, kCells>(store_.data() + origin_, kCells);
  }
  Cells Snapshot() const {
    Cells copy;
    std::ranges::copy(Words(), copy.begin());
    return copy;
  }
  void Touch() { ++generation_; }  // after writing through Words()
  uint64_t Generation() const { return generation_; }

  // Whole rows [top, bottom] move up n (n at most their count) and n rows
  // of `blank` come in at the bottom; the other rows stay. A report
  // scrolls the whole screen, or all of it but a status line, once a line:
  // the screen then moves its start down a row in a larger store instead
  // of moving every row, and puts back only the rows outside.
  void ScrollRowsUp(int top, int bottom, int n, uint16_t blank);

  // The hardware cursor, in screen coordinates.
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  uint8_t video_mode = 3;
  VideoAdapter adapter = VideoAdapter::ColourVga;

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  // Scrolls between two moves of the screen back to the store's start.
  static constexpr int kSpareRows = 100;
  std::array<uint16_t, kCells + kSpareRows * kColumns> store_{};
  std::size_t origin_ = 0;  // the cell where the screen starts
  uint64_t generation_ = 0;
};

// What a renderer last showed of the video memory (the sysop's terminal,
// an attached console): enough to tell whether anything has changed since.
// The video mode counts though the terminal draws nothing of it: a console
// is sent it with the cells.
class ShownScreen {
 public:
  bool Matches(const TextScreen& s) const {
    return valid_ && s.Generation() == generation_ && s.cursor_column == cursor_column_ &&
           s.cursor_row == cursor_row_ && s.cursor_visible == cursor_visible_ && s.adapter == adapter_ &&
           s.video_mode == video_mode_;
  }
  void Take(const TextScreen& s) {
    valid_ = true;
    generation_ = s.Generation();
    cursor_column_ = s.cursor_column;
    cursor_row_ = s.cursor_row;
    cursor_visible_ = s.cursor_visible;
    adapter_ = s.adapter;
    video_mode_ = s.video_mode;
  }
  // Everything again at the next look (a new peer, a resized terminal).
  void Forget() { valid_ = false; }
  bool Valid() const { return valid_; }
  VideoAdapter Adapter() const { return adapter_; }

 private:
  bool valid_ = false;
  uint64_t generation_ = 0;
  int cursor_column_ = 0, cursor_row_ = 0;
  bool cursor_visible_ = false;
  VideoAdapter adapter_ = VideoAdapter::ColourVga;
  uint8_t video_mode_ = 0;
};

// The one video memory of the process.
TextScreen& VideoMemory();

}  // namespace vek::platform
