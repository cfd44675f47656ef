// gzip-compressed data (as Debian ships its console fonts), inflated with zlib.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vek::platform {

bool LooksGzipped(std::string_view bytes);

// The contents of a gzip stream, or nothing when it is not one that
// inflates whole within `limit` bytes.
std::optional<std::string> Gunzip(std::string_view bytes, std::size_t limit);

}  // namespace vek::platform
