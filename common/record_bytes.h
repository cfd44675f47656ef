// Little-endian numbers (from the platform's byte order) and length-prefixed
// texts read from and written into the bytes of a record, and the accessor
// families over a record's FieldAt table. Every record
// accessor of the board's files and of the message base stands on these.
#pragma once

#include <array>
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

// A record of one fixed layout: its bytes, and `Table`, its one table of
// fields.
#define VEK_FIXED_RECORD(Table)                                   \
  static constexpr std::size_t kSize = Table.Size;                \
  std::array<uint8_t, kSize> bytes{};                             \
  static constexpr const decltype(Table)& T() { return Table; }   \
  uint8_t* Data() { return bytes.data(); }                        \
  const uint8_t* Data() const { return bytes.data(); }

// Accessor families over a record's Data() and its table T(): a table is a
// struct of FieldAt, one per field, for each layout the record has (a
// record of one layout returns its one table).
#define VEK_NUMBER_FIELD(Name, Type)                                                   \
  Type Name() const { return static_cast<Type>(LoadNumber(this->Data(), this->T().Name)); } \
  void Set##Name(Type v) { StoreNumber(this->Data(), this->T().Name, static_cast<uint32_t>(v)); }
#define VEK_BOOL_FIELD(Name)                                                     \
  bool Name() const { return this->Data()[this->T().Name.at] != 0; }            \
  void Set##Name(bool v) { this->Data()[this->T().Name.at] = v ? 1 : 0; }
#define VEK_TEXT_FIELD(Name)                                                                    \
  Text Name() const { return LoadText(this->Data() + this->T().Name.at, this->T().Name.width); } \
  void Set##Name(std::string_view v) { StoreText(this->Data() + this->T().Name.at, this->T().Name.width, v); }

}  // namespace vek
