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

// What a caller reads of `sent`: the text without its ESC [ sequences.
inline std::string WithoutCsi(std::string_view sent) {
  std::string out;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
      continue;
    }
    out += sent[i];
  }
  return out;
}

}  // namespace vek::testing_support
