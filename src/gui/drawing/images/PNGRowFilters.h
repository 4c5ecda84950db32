#pragma once

#include <cstdint>
#include <vector>

// The filtered scan lines of an eight-bit RGBA PNG image, made from blue, green, red and alpha
// pixels. Every row gets the filter (none, sub, up, average or Paeth) whose bytes, read as signed
// values, have the smallest sum of magnitudes; a tie goes to the filter first in that order. This
// is libpng's own choice for such images, so the rows are byte for byte those that libpng would
// deflate.
namespace pngfilters {

// (width * 4 + 1) * height bytes: each row's filter type, then its filtered bytes.
std::vector<uint8_t> FilterImage(const uint8_t* pixels, int32_t width, int32_t height);

} // namespace pngfilters
