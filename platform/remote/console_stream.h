// The console socket's stream, read and written at both ends (the door's
// console socket, vek_console's attachment) through one FieldAt table per
// record, as the board's files are.
//
// Door to console: messages of a type byte, a 16-bit little-endian length
// and that many bytes. Console to door: the PC keyboard's byte stream (an
// extended key as 0 and its scan code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"
#include "platform/pc/text_screen.h"

namespace vek::platform {

// The head of every message: the type, then the body's length.
struct MessageHeadTable {
  std::size_t Size;
  FieldAt Type, Length;
};
inline constexpr MessageHeadTable kMessageHead = {.Size = 3, .Type = {0, 1}, .Length = {1, 2}};

// The screen: 4000 bytes of video memory (Cells: 2000 little-endian words,
// row by row, the first at its offset), then the cursor's column and row,
// whether it shows, the adapter (0 colour, 1 monochrome) and the video mode.
struct FrameTable {
  std::size_t Size;
  FieldAt Cells, CursorColumn, CursorRow, CursorVisible, Adapter, VideoMode;
};
inline constexpr FrameTable kScreenFrame = {.Size = 4005,
                                            .Cells = {0, 2},
                                            .CursorColumn = {4000, 1},
                                            .CursorRow = {4001, 1},
                                            .CursorVisible = {4002, 1},
                                            .Adapter = {4003, 1},
                                            .VideoMode = {4004, 1}};
static_assert(kScreenFrame.Cells.at + TextScreen::kCells * kScreenFrame.Cells.width == kScreenFrame.CursorColumn.at);

namespace console_message {
constexpr uint8_t kFrame = 'F';
constexpr uint16_t kFrameLength = kScreenFrame.Size;
// Refused: the text says why; the door closes the connection after it.
constexpr uint8_t kRefused = 'R';
// The door is ending; nothing follows.
constexpr uint8_t kDoorEnded = 'E';
}  // namespace console_message

void StoreMessageHead(uint8_t* head, uint8_t type, uint16_t length);
inline uint8_t MessageType(const uint8_t* head) { return static_cast<uint8_t>(LoadNumber(head, kMessageHead.Type)); }
uint16_t MessageLength(const uint8_t* head);

// The screen into a frame's kSize bytes, and a frame's bytes back onto a
// screen (which is then marked changed).
void StoreFrame(const TextScreen& screen, uint8_t* frame);
void LoadFrame(const uint8_t* frame, TextScreen& screen);

}  // namespace vek::platform
