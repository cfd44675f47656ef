// PSF fonts: the header, the bitmaps and the Unicode table.
#include "localterm/pc_font.h"

#include <map>

#include "platform/charset.h"
#include "platform/image/gzip_data.h"

namespace vek {
namespace {

// PSF 2 keeps its table in UTF-8: one code point from `at`, or nothing.
std::optional<uint32_t> Utf8At(std::string_view b, std::size_t& at) {
  const uint8_t lead = static_cast<uint8_t>(b[at]);
  // The top bits of the lead byte give the count of continuation bytes; a stray continuation byte
  // (0x80 to 0xBF) or a byte of 0xF8 and up gives -1.
  const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= b.size()) {
    // Stepping over just the lead byte guarantees progress, so the caller's loop ends even on
    // malformed input.
    ++at;
    return std::nullopt;
  }
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
  // E2 96 88 starts as 2, becomes 0x96 and ends as 0x2588.
  uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = cp << 6 | (static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]) & 0x3F);
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

bool PcFont::Pixel(uint8_t cp437, int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // Glyphs lie one after another, each stored row by row: with 16 rows of one byte, row 3 of glyph
  // 65 is byte 65 * 16 + 3 = 1043.
  const std::size_t at = (static_cast<std::size_t>(by_cp437_[cp437]) * static_cast<std::size_t>(height_) +
                          static_cast<std::size_t>(y)) * static_cast<std::size_t>(row_bytes_) + static_cast<std::size_t>(x / 8);
  // The leftmost pixel of a row is the high bit of its byte.
  return (bitmaps_[at] >> (7 - x % 8) & 1) != 0;
}

std::optional<PcFont> PcFont::FromBytes(std::string_view bytes, std::string& error) {
  std::string inflated;
  if (platform::LooksGzipped(bytes)) {
    auto out = platform::Gunzip(bytes, 1u << 22);
    if (!out) {
      error = "not a whole gzip file";
      return std::nullopt;
    }
    inflated = std::move(*out);
    // From here on the view refers to the local buffer, which lives until the return; the raw
    // pointer below must therefore be taken after this step.
    bytes = inflated;
  }
  PcFont font;
  std::size_t header = 0, table = 0;
  bool has_table = false, utf8_table = false;
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() >= kPsf1Header.Size && LoadNumber(raw, kPsf1Header.Magic) == kPsf1Magic) {
    const uint32_t mode = LoadNumber(raw, kPsf1Header.Mode);
    font.glyphs_ = (mode & 0x01) ? 512 : 256;
    // A PSF 1 row is one byte, so the bytes per glyph are also its height.
    font.height_ = static_cast<int>(LoadNumber(raw, kPsf1Header.CharSize));
    font.width_ = 8;
    header = kPsf1Header.Size;
    has_table = (mode & 0x06) != 0;
  } else if (bytes.size() >= kPsf2Header.Size && LoadNumber(raw, kPsf2Header.Magic) == kPsf2Magic) {
    header = LoadNumber(raw, kPsf2Header.HeaderSize);
    has_table = (LoadNumber(raw, kPsf2Header.Flags) & 1) != 0;
    utf8_table = true;
    const uint32_t glyphs = LoadNumber(raw, kPsf2Header.Length), charsize = LoadNumber(raw, kPsf2Header.CharSize);
    // The caps keep the signed product below small (at most 128 * 1024); a size that was cut to
    // 1024 is still refused by the 8 x 16 check.
    font.height_ = static_cast<int>(std::min<uint32_t>(LoadNumber(raw, kPsf2Header.Height), 1024));
    font.width_ = static_cast<int>(std::min<uint32_t>(LoadNumber(raw, kPsf2Header.Width), 1024));
    font.glyphs_ = static_cast<int>(std::min<uint32_t>(glyphs, 65536));
    if (header < kPsf2Header.Size || charsize != static_cast<uint32_t>((font.width_ + 7) / 8 * font.height_)) {
      error = "a PSF 2 header that does not add up";
      return std::nullopt;
    }
  } else {
    error = "not a PSF console font";
    return std::nullopt;
  }
  if (font.width_ != 8 || font.height_ != 16) {
    error = "glyphs of " + std::to_string(font.width_) + " x " + std::to_string(font.height_) + ", not the 8 x 16 of the screen's cells";
    return std::nullopt;
  }
  font.row_bytes_ = 1;
  const std::size_t glyph_bytes = static_cast<std::size_t>(font.height_);
  table = header + glyph_bytes * static_cast<std::size_t>(font.glyphs_);
  // A byte without a table entry falls back to the glyph of its own number, so numbers up to 255
  // must exist, and the bitmaps must lie wholly within the data.
  if (font.glyphs_ < 256 || bytes.size() < table) {
    error = "fewer than the 256 glyphs of the PC's character set";
    return std::nullopt;
  }
  font.bitmaps_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.begin() + static_cast<std::ptrdiff_t>(table));

  // Each glyph's code points: a CP437 byte is drawn with the glyph that
  // names the character it stands for, else with the glyph in its own
  // place (the font is then taken as being in the PC's order).
  std::map<uint32_t, int> by_code_point;
  if (has_table) {
    std::size_t at = table;
    // Entries follow in glyph order, each closed by its terminator; a table that ends early leaves
    // the remaining glyphs without code points.
    for (int glyph = 0; glyph < font.glyphs_ && at < bytes.size(); ++glyph) {
      bool in_sequence = false;
      while (at < bytes.size()) {
        if (utf8_table) {
          const uint8_t b = static_cast<uint8_t>(bytes[at]);
          if (b == 0xFF) { ++at; break; }
          // 0xFE and 0xFF never occur in UTF-8, so they can serve as marks. After 0xFE come
          // combinations of several code points, which name no single character and are skipped up
          // to the terminator.
          if (b == 0xFE) { ++at; in_sequence = true; continue; }
          const auto cp = Utf8At(bytes, at);
          // emplace keeps the first entry, so when two glyphs claim one code point the lower glyph
          // number wins.
          if (cp && !in_sequence) by_code_point.emplace(*cp, glyph);
        } else {
          // A lone last byte cannot form a 16-bit unit; moving to the end stops the outer loop
          // too.
          if (at + 1 >= bytes.size()) { at = bytes.size(); break; }
          const uint32_t u = Load16(raw + at);
          at += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) { in_sequence = true; continue; }
          if (!in_sequence) by_code_point.emplace(u, glyph);
        }
      }
    }
  }
  for (int ch = 0; ch < 256; ++ch) {
    const auto it = by_code_point.find(platform::Cp437Glyph(static_cast<uint8_t>(ch)));
    // Either number is below glyphs_, which is what lets Pixel index the bitmaps without a check
    // of its own.
    font.by_cp437_[ch] = it != by_code_point.end() ? it->second : ch;
  }
  return font;
}

}  // namespace vek
