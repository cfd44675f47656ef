// The console socket's records by their raw bytes: each field of a frame at
// its offset, a frame read back as the screen it was made of, and the head
// of a message.
#include "platform/remote/console_stream.h"

#include <gtest/gtest.h>

#include <array>

namespace vek::platform {
namespace {

TEST(ConsoleFrame, EachFieldLiesAtItsOffset) {
  TextScreen screen;
  screen.SetCell(1, 1, 'A', 0x1E);
  screen.SetCell(80, 25, 0xDB, 0x8F);
  screen.cursor_column = 80;
  screen.cursor_row = 25;
  screen.cursor_visible = false;
  screen.adapter = VideoAdapter::Monochrome;
  screen.video_mode = 7;
  std::array<uint8_t, frame_field::kSize> frame{};
  frame.fill(0xAA);
  StoreFrame(screen, frame.data());
  const struct {
    const char* name;
    std::size_t at;
    uint8_t value;
  } fields[] = {
      {"first cell, character", frame_field::Cells, 'A'},
      {"first cell, attribute", frame_field::Cells + 1, 0x1E},
      {"second cell, a blank", frame_field::Cells + 2, ' '},
      {"last cell, character", frame_field::Cells + 3998, 0xDB},
      {"last cell, attribute", frame_field::Cells + 3999, 0x8F},
      {"cursor column", frame_field::CursorColumn, 80},
      {"cursor row", frame_field::CursorRow, 25},
      {"cursor hidden", frame_field::CursorVisible, 0},
      {"monochrome adapter", frame_field::Adapter, 1},
      {"video mode", frame_field::VideoMode, 7},
  };
  for (const auto& f : fields) EXPECT_EQ(frame[f.at], f.value) << f.name;

  TextScreen shown;
  const uint64_t before = shown.Generation();
  LoadFrame(frame.data(), shown);
  EXPECT_EQ(shown.Snapshot(), screen.Snapshot());
  EXPECT_EQ(shown.cursor_column, 80);
  EXPECT_EQ(shown.cursor_row, 25);
  EXPECT_FALSE(shown.cursor_visible);
  EXPECT_EQ(shown.adapter, VideoAdapter::Monochrome);
  EXPECT_EQ(shown.video_mode, 7);
  EXPECT_NE(shown.Generation(), before) << "a renderer must see the new screen";
}

TEST(ConsoleMessage, HeadIsTypeThenLittleEndianLength) {
  uint8_t head[message_field::kSize] = {};
  StoreMessageHead(head, console_message::kFrame, console_message::kFrameLength);
  EXPECT_EQ(head[0], 'F');
  EXPECT_EQ(head[1], 4005 & 0xFF);
  EXPECT_EQ(head[2], 4005 >> 8);
  EXPECT_EQ(MessageType(head), console_message::kFrame);
  EXPECT_EQ(MessageLength(head), 4005);
}

}  // namespace
}  // namespace vek::platform
