// Little-endian numbers and length-prefixed texts read from and written into
// the bytes of a record. Every record accessor of the board's files and of
// the message base stands on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"

namespace vek {

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A LenStr field of capacity n occupies n + 1 bytes. A length byte beyond
// the capacity (a damaged record) reads as the capacity.
inline Text LoadText(const uint8_t* p, std::size_t capacity) {
  std::size_t len = p[0] < capacity ? p[0] : capacity;
  return Text(std::string_view(reinterpret_cast<const char*>(p + 1), len));
}
// Writes the length byte and the characters; the bytes after the text keep
// what they held, as the board's own writer leaves them.
inline void StoreText(uint8_t* p, std::size_t capacity, std::string_view text) {
  std::size_t len = text.size() < capacity ? text.size() : capacity;
  p[0] = static_cast<uint8_t>(len);
  for (std::size_t i = 0; i < len; ++i) p[1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace vek
