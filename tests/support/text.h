// Text built for tests.
#pragma once

#include <string>
#include <string_view>

namespace vek::testing_support {

// `piece`, `n` times over.
inline std::string Repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

}  // namespace vek::testing_support
