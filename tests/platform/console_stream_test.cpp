// The console socket's records by their raw bytes: each field of a frame at
// its offset, a frame read back as the screen it was made of, the head of a
// message, and both tables against bytes put at the offsets written here
// (not taken from the tables).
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
  std::array<uint8_t, kScreenFrame.Size> frame{};
  frame.fill(0xAA);
  StoreFrame(screen, frame.data());
  const struct {
    const char* name;
    std::size_t at;
    uint8_t value;
  } fields[] = {
      {"first cell, character", kScreenFrame.Cells.at, 'A'},
      {"first cell, attribute", kScreenFrame.Cells.at + 1, 0x1E},
      {"second cell, a blank", kScreenFrame.Cells.at + 2, ' '},
      {"last cell, character", kScreenFrame.Cells.at + 3998, 0xDB},
      {"last cell, attribute", kScreenFrame.Cells.at + 3999, 0x8F},
      {"cursor column", kScreenFrame.CursorColumn.at, 80},
      {"cursor row", kScreenFrame.CursorRow.at, 25},
      {"cursor hidden", kScreenFrame.CursorVisible.at, 0},
      {"monochrome adapter", kScreenFrame.Adapter.at, 1},
      {"video mode", kScreenFrame.VideoMode.at, 7},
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
  uint8_t head[kMessageHead.Size] = {};
  StoreMessageHead(head, console_message::kFrame, console_message::kFrameLength);
  EXPECT_EQ(head[0], 'F');
  EXPECT_EQ(head[1], 4005 & 0xFF);
  EXPECT_EQ(head[2], 4005 >> 8);
  EXPECT_EQ(MessageType(head), console_message::kFrame);
  EXPECT_EQ(MessageLength(head), 4005);
}

// Bytes put where the stream says they are, read through the tables: the
// tables cannot drift from the offsets the two ends agreed on.
TEST(ConsoleFrame, TablesReadTheRawOffsets) {
  std::array<uint8_t, 4005> frame{};
  frame.fill(0x55);
  const auto put16 = [&](std::size_t at, uint16_t v) {
    frame[at] = static_cast<uint8_t>(v);
    frame[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, 0x1E41);       // top left: 'A', yellow on blue
  put16(2 * 81, 0x4F58);  // row 2, column 2: 'X', white on red
  put16(3998, 0x8FDB);    // bottom right: a blinking block
  frame[4000] = 17;       // cursor column
  frame[4001] = 9;        // cursor row
  frame[4002] = 1;        // the cursor shows
  frame[4003] = 0;        // colour adapter
  frame[4004] = 3;        // video mode
  TextScreen shown;
  LoadFrame(frame.data(), shown);
  EXPECT_EQ(shown.Cell(1, 1), 0x1E41);
  EXPECT_EQ(shown.Cell(2, 2), 0x4F58);
  EXPECT_EQ(shown.Cell(80, 25), 0x8FDB);
  EXPECT_EQ(shown.Cell(3, 1), 0x5555) << "a cell nobody put stays as the bytes say";
  EXPECT_EQ(shown.cursor_column, 17);
  EXPECT_EQ(shown.cursor_row, 9);
  EXPECT_TRUE(shown.cursor_visible);
  EXPECT_EQ(shown.adapter, VideoAdapter::ColourVga);
  EXPECT_EQ(shown.video_mode, 3);

  std::array<uint8_t, 4005> again{};
  StoreFrame(shown, again.data());
  EXPECT_EQ(again, frame) << "every byte of the frame is a field";

  const struct {
    const char* name;
    FieldAt field;
    std::size_t at, width;
  } fields[] = {
      {"head: type", kMessageHead.Type, 0, 1},       {"head: length", kMessageHead.Length, 1, 2},
      {"frame: cells", kScreenFrame.Cells, 0, 2},          {"frame: cursor column", kScreenFrame.CursorColumn, 4000, 1},
      {"frame: cursor row", kScreenFrame.CursorRow, 4001, 1}, {"frame: cursor shows", kScreenFrame.CursorVisible, 4002, 1},
      {"frame: adapter", kScreenFrame.Adapter, 4003, 1},   {"frame: video mode", kScreenFrame.VideoMode, 4004, 1},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(f.field.at, f.at) << f.name;
    EXPECT_EQ(f.field.width, f.width) << f.name;
  }
  EXPECT_EQ(kMessageHead.Size, 3u);
  EXPECT_EQ(kScreenFrame.Size, 4005u);
}

TEST(ConsoleMessage, HeadReadsItsRawBytes) {
  const uint8_t head[] = {'R', 0x34, 0x12};
  EXPECT_EQ(MessageType(head), console_message::kRefused);
  EXPECT_EQ(MessageLength(head), 0x1234);
}

}  // namespace
}  // namespace vek::platform
