// A record whose every byte is noise from a seed, for tests that a field
// reads and writes its own bytes and leaves its neighbours' alone.
#pragma once

#include <cstdint>
#include <random>

namespace vek::testing_support {

// `r` (made empty or for a layout) with its bytes drawn from a generator
// seeded with `seed`: the same seed gives the same bytes every run.
template <class Record>
Record RandomRecord(Record r, unsigned seed) {
  std::mt19937 gen(seed);
  for (auto& b : r.bytes) b = static_cast<uint8_t>(gen());
  return r;
}

}  // namespace vek::testing_support
