// The console socket's records.
#include "platform/remote/console_stream.h"

#include "platform/byte_order.h"

namespace vek::platform {

void StoreMessageHead(uint8_t* head, uint8_t type, uint16_t length) {
  head[message_field::Type] = type;
  Store16(head + message_field::Length, length);
}

uint16_t MessageLength(const uint8_t* head) { return Load16(head + message_field::Length); }

void StoreFrame(const TextScreen& screen, uint8_t* frame) {
  const auto words = screen.Words();
  for (int i = 0; i < TextScreen::kCells; ++i) Store16(frame + frame_field::Cells + 2 * i, words[i]);
  frame[frame_field::CursorColumn] = static_cast<uint8_t>(screen.cursor_column);
  frame[frame_field::CursorRow] = static_cast<uint8_t>(screen.cursor_row);
  frame[frame_field::CursorVisible] = screen.cursor_visible ? 1 : 0;
  frame[frame_field::Adapter] = screen.adapter == VideoAdapter::Monochrome ? 1 : 0;
  frame[frame_field::VideoMode] = screen.video_mode;
}

void LoadFrame(const uint8_t* frame, TextScreen& screen) {
  const auto words = screen.Words();
  for (int i = 0; i < TextScreen::kCells; ++i) words[i] = Load16(frame + frame_field::Cells + 2 * i);
  screen.cursor_column = frame[frame_field::CursorColumn];
  screen.cursor_row = frame[frame_field::CursorRow];
  screen.cursor_visible = frame[frame_field::CursorVisible] != 0;
  screen.adapter = frame[frame_field::Adapter] ? VideoAdapter::Monochrome : VideoAdapter::ColourVga;
  screen.video_mode = frame[frame_field::VideoMode];
  screen.Touch();
}

}  // namespace vek::platform
