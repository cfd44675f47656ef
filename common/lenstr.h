// LenStr: the length-prefixed text of the board's files and of every text the
// programs handle. N characters of room, no heap; anything longer is cut.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

template <std::size_t N>
class LenStr {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr LenStr() = default;
  constexpr LenStr(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
  constexpr LenStr(const char* text) : LenStr(std::string_view(text)) {}  // NOLINT
  LenStr(const std::string& text) : LenStr(std::string_view(text)) {}  // NOLINT
  template <std::size_t M>
  constexpr LenStr(const LenStr<M>& other) {  // NOLINT: capacities convert, cutting
    Assign(other.view());
  }

  constexpr void Assign(std::string_view text) {
    len_ = static_cast<uint8_t>(std::min(text.size(), N));
    for (std::size_t i = 0; i < len_; ++i) data_[i] = text[i];
  }

  constexpr std::size_t size() const { return len_; }
  constexpr bool empty() const { return len_ == 0; }
  constexpr const char* data() const { return data_.data(); }
  constexpr std::string_view view() const { return {data_.data(), len_}; }
  std::string str() const { return std::string(view()); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

  // 0-based, like the standard containers; callers that count from 1 say so.
  constexpr char operator[](std::size_t i) const { return data_[i]; }
  constexpr uint8_t Byte(std::size_t i) const { return static_cast<uint8_t>(data_[i]); }
  constexpr char back() const { return data_[len_ - 1]; }

  // Appending past the capacity drops what does not fit.
  constexpr LenStr& operator+=(std::string_view more) {
    std::size_t room = N - len_;
    std::size_t take = std::min(room, more.size());
    for (std::size_t i = 0; i < take; ++i) data_[len_ + i] = more[i];
    len_ = static_cast<uint8_t>(len_ + take);
    return *this;
  }
  constexpr LenStr& operator+=(char c) {
    if (len_ < N) data_[len_++] = c;
    return *this;
  }
  constexpr void Truncate(std::size_t n) {
    if (n < len_) len_ = static_cast<uint8_t>(n);
  }
  constexpr void PopBack() {
    if (len_ > 0) --len_;
  }

  friend constexpr bool operator==(const LenStr& a, std::string_view b) { return a.view() == b; }
  template <std::size_t M>
  friend constexpr bool operator==(const LenStr& a, const LenStr<M>& b) {
    return a.view() == b.view();
  }

 private:
  uint8_t len_ = 0;
  std::array<char, N> data_{};
};

// The general text of both programs: a LenStr of the largest capacity.
using Text = LenStr<255>;

template <std::size_t N>
Text operator+(const LenStr<N>& a, std::string_view b) {
  Text r(a.view());
  r += b;
  return r;
}
template <std::size_t N, std::size_t M>
Text operator+(const LenStr<N>& a, const LenStr<M>& b) {
  Text r(a.view());
  r += b.view();
  return r;
}
inline Text operator+(std::string_view a, const Text& b) {
  Text r(a);
  r += b.view();
  return r;
}
template <std::size_t N>
Text operator+(const LenStr<N>& a, char c) {
  Text r(a.view());
  r += c;
  return r;
}

}  // namespace vek
