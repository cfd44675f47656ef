// Unknown long options and the one --version line of every program.
#include "common/long_options.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "common/version.h"

namespace vek {

bool OptionGiven(std::span<const std::string_view> params, std::string_view word) {
  // The whole word must match, case included.
  return std::find(params.begin(), params.end(), word) != params.end();
}

namespace {

// Levenshtein distance, one row at a time.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // row[j] holds the distance from the part of `a` read so far to the first j characters of `b`;
  // at the start that is j insertions.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs the previous row's value as
      // its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string_view NearestLongOption(std::string_view word, std::span<const std::string_view> known) {
  std::string_view nearest;
  std::size_t best = 0;
  for (std::string_view option : known) {
    const std::size_t d = EditDistance(word, option);
    // The first option is taken whatever its distance, and the strict comparison keeps the earlier
    // of equals. With no known options the result stays empty.
    if (nearest.empty() || d < best) {
      nearest = option;
      best = d;
    }
  }
  return nearest;
}

std::optional<std::string> UnknownLongOption(std::span<const std::string_view> params,
                                             std::span<const std::string_view> known) {
  for (std::string_view p : params) {
    // A bare "--" counts as an option too, and shorter words pass by, as substr stops at their
    // end.
    if (p.substr(0, 2) != "--") continue;
    // Compared whole, so "--check=x" is unknown even where "--check" is known.
    if (std::find(known.begin(), known.end(), p) != known.end()) continue;
    std::string line = "unknown option " + std::string(p);
    const std::string_view nearest = NearestLongOption(p, known);
    if (!nearest.empty()) line += ": did you mean " + std::string(nearest) + "?";
    return line;
  }
  return std::nullopt;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (Vekmark) " + kProjectVersion;
}

}  // namespace vek
