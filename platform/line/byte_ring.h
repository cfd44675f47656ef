// A fixed ring of bytes: constant time, no allocation after start. The
// line's transmit and receive queues and the console's keys are each one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vek::platform {

template <std::size_t N>
class ByteRing {
 public:
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  std::size_t Free() const { return N - count_; }
  // Pushing into a full ring drops the bytes that do not fit.
  void Push(uint8_t b) {
    if (count_ == N) return;
    data_[(head_ + count_) % N] = b;
    ++count_;
  }
  void Push(const uint8_t* bytes, std::size_t n) {
    n = std::min(n, Free());
    const std::size_t tail = (head_ + count_) % N;
    const std::size_t first = std::min(n, N - tail);
    std::memcpy(data_.data() + tail, bytes, first);
    std::memcpy(data_.data(), bytes + first, n - first);
    count_ += n;
  }
  // The first byte; the ring must not be empty.
  uint8_t Peek() const { return data_[head_]; }
  uint8_t Pop() {
    const uint8_t b = data_[head_];
    head_ = (head_ + 1) % N;
    if (--count_ == 0) head_ = 0;
    return b;
  }
  void Clear() { head_ = count_ = 0; }
  // The longest run of queued bytes that lies in one piece of memory, to
  // hand to a write as it is; Drop takes what the write took.
  const uint8_t* FrontRun(std::size_t& n) const {
    n = std::min(count_, N - head_);
    return data_.data() + head_;
  }
  // An emptied ring starts again at its beginning, so that the next fill
  // lies in one piece and goes to the line in one write.
  void Drop(std::size_t n) {
    head_ = (head_ + n) % N;
    count_ -= n;
    if (count_ == 0) head_ = 0;
  }

 private:
  std::array<uint8_t, N> data_{};
  std::size_t head_ = 0, count_ = 0;
};

}  // namespace vek::platform
