// A picture as the bytes of a PNG file, written with libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vek::platform {

// `rgb` holds width x height pixels of three bytes (red, green, blue), row
// by row from the top left. An 8-bit RGB PNG; the reason in `error` when
// libpng fails.
std::optional<std::string> PngOfRgb(int width, int height, const uint8_t* rgb, std::string& error);

}  // namespace vek::platform
