// Screen save and restore on the video memory. The emulated adapter has one
// cell buffer, which is what B000h shows on a monochrome adapter and B800h
// on a colour one, so both segments reach the same cells.
#include "localterm/screen_save.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "localterm/terminal_flags.h"
#include "platform/byte_order.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

// 4000 bytes: character then attribute, cell by cell in video-memory order.
struct ScreenImage {
  std::array<uint8_t, platform::TextScreen::kBytes> bytes;
};

// The holder of the one image, with the settings taken at save time.
struct ScreenHolder {
  std::unique_ptr<ScreenImage> image;
  uint16_t segment = 0;
  bool snow_check = false;
};

std::unique_ptr<ScreenHolder> g_saved;

// The cells behind a segment.
std::span<uint16_t, platform::TextScreen::kCells> SegmentCells(uint16_t) {
  return platform::VideoMemory().Words();
}

}  // namespace

void SaveScreen() {
  g_saved.reset();
  std::unique_ptr<ScreenHolder> holder(new (std::nothrow) ScreenHolder);
  if (!holder) return;
  holder->image.reset(new (std::nothrow) ScreenImage);
  if (!holder->image) return;
  holder->segment = SharedTerminalFlags().MonoMode ? kMonoSegment : kColourSegment;
  holder->snow_check = SharedTerminalFlags().UseSnowCheck;

  const auto& cells = SegmentCells(holder->segment);
  uint8_t* out = holder->image->bytes.data();
  if (!holder->snow_check && std::endian::native == std::endian::little) {
    std::memcpy(out, cells.data(), platform::TextScreen::kBytes);  // one block move
  } else {
    // Cell by cell, as the retrace allows; the emulated adapter never shows
    // snow, so there is no retrace to wait for.
    for (size_t i = 0; i < cells.size(); ++i) Store16(out + 2 * i, cells[i]);
  }
  g_saved = std::move(holder);
}

void RestoreScreen() {
  if (!g_saved) return;
  const auto cells = SegmentCells(g_saved->segment);
  const uint8_t* in = g_saved->image->bytes.data();
  if (!g_saved->snow_check && std::endian::native == std::endian::little) {
    std::memcpy(cells.data(), in, platform::TextScreen::kBytes);
  } else {
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = Load16(in + 2 * i);
  }
  platform::VideoMemory().Touch();
}

void FreeScreen() { g_saved.reset(); }

bool ScreenSaved() { return g_saved != nullptr; }

uint16_t SavedVideoSegment() { return g_saved ? g_saved->segment : 0; }

}  // namespace vek
