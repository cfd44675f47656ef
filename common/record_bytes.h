// Little-endian numbers (from the platform's byte order) and length-prefixed
// texts read from and written into the bytes of a record. Every record
// accessor of the board's files and of the message base stands on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/lenstr.h"
#include "platform/byte_order.h"

namespace vek {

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
