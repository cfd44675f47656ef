// Taking a fuzzer's input apart: numbers and pieces from the front, so that
// the corpus can hold several files in one input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vek::testing_support {

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  std::string Take(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  std::string Rest() { return Take(size_); }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Several files packed as a count of little-endian 16-bit lengths, then the
// files in order (the last takes what is left). scripts/fuzz packs its seeds
// the same way.
inline std::vector<std::string> Unpack(Input& in, int files) {
  std::vector<uint16_t> lengths;
  for (int i = 0; i < files; ++i) lengths.push_back(in.Word());
  std::vector<std::string> out;
  for (int i = 0; i < files; ++i) out.push_back(i + 1 < files ? in.Take(lengths[i]) : in.Rest());
  return out;
}

}  // namespace vek::testing_support

// A property that must hold: names itself and stops the run when it does not.
#define VEK_FUZZ_CHECK(condition)                                                           \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)
