// libpng writing into memory.
#include "platform/image/png_image.h"

#include <png.h>

#include <vector>

namespace vek::platform {
namespace {

// Turns rows of RGB pixels into a PNG held in a string. libpng compresses the rows and hands its
// output to a callback, which appends it to the string registered as the io pointer.
void Append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// Given in place of null, which would make libpng fall back on its stdio flush and treat the
// string as a FILE.
void NoFlush(png_structp) {}

}  // namespace

std::optional<std::string> PngOfRgb(int width, int height, const uint8_t* rgb, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return std::nullopt;
  }
  std::string out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  // The rows point into the caller's pixels, so rgb must stay valid until the image is written. At
  // width 100, row 2 starts at byte 600.
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  // libpng reports its errors by a long jump back here; everything with a
  // destructor is made before it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng failed to write the picture";
    return std::nullopt;
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace vek::platform
