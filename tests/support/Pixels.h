#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Geometry.h"
#include "graphics/Bitmap.h"

// For tests that check what was drawn. They link kiv_test_pixels.
namespace Kiv::Testing {

/// The premultiplied pixel at that place. Asking for one outside the bitmap fails the test.
Graphic::Pixel PixelAt(const Graphic::Bitmap& bitmap, int32_t x, int32_t y);

/// The smallest rectangle around all pixels that differ from `background`; all zeros when there are none.
KivRect InkBounds(const Graphic::Bitmap& bitmap, Graphic::Pixel background = 0);

/// Whether no channel differs by more than `tolerance`.
testing::AssertionResult SamePixel(Graphic::Pixel actual, Graphic::Pixel expected, int tolerance);

/// The same for the size and every pixel of two bitmaps. A failure names the first pixel that differs.
testing::AssertionResult SamePixels(const Graphic::Bitmap& actual, const Graphic::Bitmap& expected, int tolerance = 0);

/// Writes the bitmap to `<name>.png` in the folder that the environment variable KIV_PICTURES names, for a person to
/// look at. Does nothing without that variable.
void SavePicture(const Graphic::Bitmap& bitmap, const std::string& name);

}  // namespace Kiv::Testing
