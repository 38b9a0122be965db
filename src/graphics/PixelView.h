#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/Geometry.h"
#include "graphics/Color.h"

namespace Kiv::Graphic {

/// A rectangle of a bitmap's pixels, to read and write in place for as long as the bitmap lives. An empty view has no
/// width, no height and no pixels.
struct PixelView {
  bool IsEmpty() const { return pixels == nullptr; }

  std::span<Pixel> Row(int32_t y) const {
    return {pixels + static_cast<ptrdiff_t>(y) * (row_bytes / sizeof(Pixel)), static_cast<size_t>(width)};
  }

  /// The part of this view that lies inside `rect`, which may be anything.
  PixelView Crop(const KivRect& rect) const {
    const KivRect inside = KivRect::Intersect(rect, {0, 0, width, height});
    if (inside.IsEmpty()) return {.row_bytes = row_bytes};
    return {inside.Width(), inside.Height(), row_bytes, &Row(inside.top)[inside.left]};
  }

  int32_t width = 0;
  int32_t height = 0;
  int32_t row_bytes = 0;
  Pixel* pixels = nullptr;
};

}  // namespace Kiv::Graphic
