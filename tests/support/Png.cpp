/*
 * Encodes colours as a PNG file in memory with libpng's simplified API. It throws when the number
 * of pixels does not fit the size or libpng reports an error.
 */
#include "support/Png.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace Kiv::Testing {

std::string EncodePng(KivSize size, const std::vector<uint32_t>& pixels) {
  if (std::ssize(pixels) != size.width * size.height) throw std::invalid_argument("the pixels do not fit the size");

  const bool opaque = std::ranges::all_of(pixels, [](uint32_t pixel) { return pixel >> 24 == 0xFF; });
  std::vector<uint8_t> samples;
  for (const uint32_t pixel : pixels) {
    // The lowest byte goes first, which gives the order of the BGR formats below: an opaque
    // 0xFF112233 becomes 33 22 11, without its alpha.
    for (int shift = 0; shift < (opaque ? 24 : 32); shift += 8) samples.push_back(static_cast<uint8_t>(pixel >> shift));
  }

  png_image image{.version = PNG_IMAGE_VERSION,
                  .width = static_cast<png_uint_32>(size.width),
                  .height = static_cast<png_uint_32>(size.height),
                  .format = opaque ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA};
  // This is an upper bound. The write replaces it with the real length, to which the string is
  // then cut.
  png_alloc_size_t length = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string file(length, '\0');
  if (!png_image_write_to_memory(&image, file.data(), &length, 0, samples.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  file.resize(length);
  return file;
}

std::string SolidPng(KivSize size, uint32_t colour) {
  return EncodePng(size, std::vector<uint32_t>(size.width * size.height, colour));
}

}  // namespace Kiv::Testing
