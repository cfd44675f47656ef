// The console socket's stream, read and written at both ends (the door's
// console socket, vek_console's attachment) through one table of offsets
// per record, as the board's files are.
//
// Door to console: messages of a type byte, a 16-bit little-endian length
// and that many bytes. Console to door: the PC keyboard's byte stream (an
// extended key as 0 and its scan code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/text_screen.h"

namespace vek::platform {

// The head of every message.
namespace message_field {
constexpr std::size_t kSize = 3;
constexpr std::size_t Type = 0, Length = 1;
}  // namespace message_field

// The screen: 4000 bytes of video memory (2000 little-endian words, row by
// row), then the cursor's column and row, whether it shows, the adapter (0
// colour, 1 monochrome) and the video mode.
namespace frame_field {
constexpr std::size_t kSize = 4005;
constexpr std::size_t Cells = 0, CursorColumn = 4000, CursorRow = 4001, CursorVisible = 4002, Adapter = 4003,
                      VideoMode = 4004;
}  // namespace frame_field

namespace console_message {
constexpr uint8_t kFrame = 'F';
constexpr uint16_t kFrameLength = frame_field::kSize;
// Refused: the text says why; the door closes the connection after it.
constexpr uint8_t kRefused = 'R';
// The door is ending; nothing follows.
constexpr uint8_t kDoorEnded = 'E';
}  // namespace console_message

void StoreMessageHead(uint8_t* head, uint8_t type, uint16_t length);
inline uint8_t MessageType(const uint8_t* head) { return head[message_field::Type]; }
uint16_t MessageLength(const uint8_t* head);

// The screen into a frame's kSize bytes, and a frame's bytes back onto a
// screen (which is then marked changed).
void StoreFrame(const TextScreen& screen, uint8_t* frame);
void LoadFrame(const uint8_t* frame, TextScreen& screen);

}  // namespace vek::platform
