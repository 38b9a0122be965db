/*
 * Reads, compares and saves the pixels of bitmaps. AreClose is the one place where colours are
 * compared with a tolerance: SamePixel wraps its answer in a message, and SamePixels uses that
 * message for the first pixel that is off and adds the position.
 */
#include "support/Pixels.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "foundation/Strings.h"
#include "support/Png.h"
#include "support/Test.h"

namespace Kiv::Testing {

using Graphic::Bitmap;
using Graphic::Pixel;

namespace {

// Compares the four 8-bit channels one by one. The bytes are promoted to int, so a difference may
// be negative. With a tolerance of 2, 0xFF102030 and 0xFF102033 are not close, as the lowest
// channel differs by 3.
bool AreClose(Pixel a, Pixel b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<uint8_t>(a >> shift) - static_cast<uint8_t>(b >> shift)) > tolerance) return false;
  }
  return true;
}

}  // namespace

Pixel PixelAt(const Bitmap& bitmap, int32_t x, int32_t y) {
  if (bitmap.GetBounds().Contains({x, y})) return bitmap.GetPixels().Row(y)[x];
  // ADD_FAILURE does not end the test, so the caller goes on with 0.
  ADD_FAILURE() << Format("(%d, %d) lies outside the bitmap.", x, y);
  return 0;
}

KivRect InkBounds(const Bitmap& bitmap, Pixel background) {
  const Graphic::PixelView& pixels = bitmap.GetPixels();
  KivRect bounds;
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) {
      // A pixel counts as a rectangle of 1 by 1 whose right and bottom edges are exclusive: pixels
      // at (2, 3) and (5, 4) give {2, 3, 6, 5}. Union has to ignore the empty rectangle at the
      // start, or the result would reach to (0, 0).
      if (pixels.Row(y)[x] != background) bounds = KivRect::Union(bounds, {x, y, x + 1, y + 1});
    }
  }
  return bounds;
}

testing::AssertionResult SamePixel(Pixel actual, Pixel expected, int tolerance) {
  if (AreClose(actual, expected, tolerance)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Format("0x%08X instead of 0x%08X", actual, expected);
}

testing::AssertionResult SamePixels(const Bitmap& actual, const Bitmap& expected, int tolerance) {
  const KivSize size = actual.GetSize();
  // The sizes must agree first, because the loops below index both bitmaps by the size of
  // `actual`.
  if (size != expected.GetSize()) {
    return testing::AssertionFailure() << testing::PrintToString(size) << " instead of "
                                       << testing::PrintToString(expected.GetSize());
  }
  // Row by row, as the tests of partial repaints compare thousands of whole pictures.
  const Graphic::PixelView& actual_pixels = actual.GetPixels();
  const Graphic::PixelView& expected_pixels = expected.GetPixels();
  for (int32_t y = 0; y < size.height; ++y) {
    const auto actual_row = actual_pixels.Row(y);
    const auto expected_row = expected_pixels.Row(y);
    for (int32_t x = 0; x < size.width; ++x) {
      if (actual_row[x] == expected_row[x] || AreClose(actual_row[x], expected_row[x], tolerance)) continue;
      // AreClose has just failed for this pair, so SamePixel fails too and supplies the text.
      return SamePixel(actual_row[x], expected_row[x], tolerance) << Format(" at (%d, %d)", x, y);
    }
  }
  return testing::AssertionSuccess();
}

void SavePicture(const Bitmap& bitmap, const std::string& name) {
  const char* folder = std::getenv("KIV_PICTURES");
  if (!folder) return;

  std::vector<uint32_t> colors;
  for (int32_t y = 0; y < bitmap.GetSize().height; ++y) {
    // EncodePng expects colours that are not premultiplied.
    for (const Pixel pixel : bitmap.GetPixels().Row(y)) colors.push_back(Graphic::UnPreMultiply(pixel));
  }
  const std::string path = Format("%s/%s.png", folder, name.c_str());
  std::ofstream file(path, std::ios::binary);
  EXPECT_TRUE(file << EncodePng(bitmap.GetSize(), colors)) << path << " could not be written.";
}

}  // namespace Kiv::Testing
