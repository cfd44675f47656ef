// Little-endian numbers in bytes, as every PC file format keeps them, and
// where a record's field lies in its bytes. They live on the ground floor so
// that the platform's own formats (the speaker's WAV header, the console
// socket's frame) and the board's records above read and write them one way.
#pragma once

#include <cstdint>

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

// Where a field lies: its offset and, for a number, its width in bytes (1, 2
// or 4), for a text its capacity. Width 0: the layout has no such field.
struct FieldAt {
  uint16_t at = 0;
  uint8_t width = 0;
};

inline uint32_t LoadNumber(const uint8_t* record, FieldAt f) {
  const uint8_t* p = record + f.at;
  return f.width == 1 ? p[0] : f.width == 2 ? Load16(p) : Load32(p);
}
// Only the field's own bytes: a wider value loses its high part.
inline void StoreNumber(uint8_t* record, FieldAt f, uint32_t v) {
  uint8_t* p = record + f.at;
  if (f.width == 1) {
    p[0] = static_cast<uint8_t>(v);
  } else if (f.width == 2) {
    Store16(p, static_cast<uint16_t>(v));
  } else {
    Store32(p, v);
  }
}

}  // namespace vek
