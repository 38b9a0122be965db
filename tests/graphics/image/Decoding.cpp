/*
 * Decodes test images into plain vectors of pixels, loads sample files and measures how far two
 * pictures lie apart. `Decode` selects a frame, lets the decoder write into a prefilled buffer and
 * then unpacks the rows. The expectations in these helpers fail the calling test without ending
 * it.
 */
#include "graphics/image/Decoding.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Kiv::Graphic {

std::optional<Picture> TestImage::Decode(uint32_t index) {
  constexpr size_t kPadding = 3;
  constexpr auto kFill = static_cast<uint8_t>(kUntouched);
  // `Info()` throws without a handle, so this check has to come before it.
  if (!handle || !handle->SelectFrame(index)) return std::nullopt;

  const size_t pixel_size = Info().bits_per_pixel / 8;
  // Pixels must take whole bytes, at most four. A row of three at 24 bits has 9 bytes, and 12 with
  // its padding.
  const size_t row_size = Info().size.width * pixel_size;
  std::vector<uint8_t> bytes((row_size + kPadding) * Info().size.height, kFill);
  Picture picture{.palette = std::vector<uint32_t>(Info().palette_count)};
  const FrameBuffer buffer{bytes, row_size + kPadding, picture.palette};
  const std::optional<FrameInfo> frame = handle->DecodeFrame(buffer);
  if (!frame) return std::nullopt;

  picture.frame = *frame;
  for (int32_t y = 0; y < Info().size.height; ++y) {
    for (size_t x = 0; x < row_size; x += pixel_size) {
      // The new element starts as 0, so bytes the pixel lacks stay 0: the bytes 1, 2, 3 become
      // 0x030201.
      std::memcpy(&picture.pixels.emplace_back(), buffer.Row(y) + x, pixel_size);
    }
    EXPECT_THAT(std::vector(buffer.Row(y) + row_size, buffer.Row(y + 1)), Each(kFill));
  }
  return picture;
}

std::map<std::string, std::string> ReadSamples(const std::string& folder, const std::string& extension) {
  // Keyed by file name without its folder, so names must differ across subfolders.
  std::map<std::string, std::string> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KIV_SAMPLE_IMAGES_DIR "/" + folder)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    samples[entry.path().filename().string()].assign(std::istreambuf_iterator(file), {});
  }
  // Without samples, a test that loops over them would pass having checked nothing.
  EXPECT_THAT(samples, Not(IsEmpty()));
  return samples;
}

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  Difference difference;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      // The casts single out one channel, and the subtraction is done in int, so it may go below
      // zero. `at` throws if `b` is shorter.
      const int distance = std::abs(static_cast<uint8_t>(a[i] >> shift) - static_cast<uint8_t>(b.at(i) >> shift));
      difference.largest = std::max(difference.largest, distance);
      // Averages over four channels a pixel: with two pixels, one channel 8 apart gives 8 / 8 = 1.
      // Empty pictures skip the loop and differ by 0.
      difference.mean += distance / (4.0 * a.size());
    }
  }
  return difference;
}

}  // namespace Kiv::Graphic
