// The console socket's records.
#include "platform/remote/console_stream.h"


namespace vek::platform {
namespace {

// Cell i (0 the top left, row by row) of a frame's video memory.
constexpr FieldAt Cell(int i) {
  // Cells lie back to back: cell 81 is at 0 + 81 * 2 = 162, and the last, 1999, ends at 4000,
  // where the cursor's column begins.
  return {static_cast<uint16_t>(kScreenFrame.Cells.at + i * kScreenFrame.Cells.width), kScreenFrame.Cells.width};
}

}  // namespace

// The length leaves out the 3 bytes of the head itself: a frame's 4005 (0x0FA5) goes out as A5 0F
// after the type.
void StoreMessageHead(uint8_t* head, uint8_t type, uint16_t length) {
  StoreNumber(head, kMessageHead.Type, type);
  StoreNumber(head, kMessageHead.Length, length);
}

uint16_t MessageLength(const uint8_t* head) { return static_cast<uint16_t>(LoadNumber(head, kMessageHead.Length)); }

// `frame` is the body, past any message head, with room for 4005 bytes.
void StoreFrame(const TextScreen& screen, uint8_t* frame) {
  const auto words = screen.Words();
  for (int i = 0; i < TextScreen::kCells; ++i) StoreNumber(frame, Cell(i), words[i]);
  // Column and row get one byte each, so only 0 to 255 fits.
  StoreNumber(frame, kScreenFrame.CursorColumn, static_cast<uint32_t>(screen.cursor_column));
  StoreNumber(frame, kScreenFrame.CursorRow, static_cast<uint32_t>(screen.cursor_row));
  StoreNumber(frame, kScreenFrame.CursorVisible, screen.cursor_visible ? 1 : 0);
  // Any adapter but Monochrome travels as 0 and comes back from LoadFrame as ColourVga.
  StoreNumber(frame, kScreenFrame.Adapter, screen.adapter == VideoAdapter::Monochrome ? 1 : 0);
  StoreNumber(frame, kScreenFrame.VideoMode, screen.video_mode);
}

// Takes no length, so the caller must already hold all 4005 bytes of the body.
void LoadFrame(const uint8_t* frame, TextScreen& screen) {
  const auto words = screen.Words();
  for (int i = 0; i < TextScreen::kCells; ++i) words[i] = static_cast<uint16_t>(LoadNumber(frame, Cell(i)));
  screen.cursor_column = static_cast<int>(LoadNumber(frame, kScreenFrame.CursorColumn));
  screen.cursor_row = static_cast<int>(LoadNumber(frame, kScreenFrame.CursorRow));
  screen.cursor_visible = LoadNumber(frame, kScreenFrame.CursorVisible) != 0;
  screen.adapter = LoadNumber(frame, kScreenFrame.Adapter) != 0 ? VideoAdapter::Monochrome : VideoAdapter::ColourVga;
  screen.video_mode = static_cast<uint8_t>(LoadNumber(frame, kScreenFrame.VideoMode));
  screen.Touch();
}

}  // namespace vek::platform
