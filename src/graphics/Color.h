#pragma once

#include <cstdint>

namespace Kiv::Graphic {

/// 0xAARRGGBB, not premultiplied.
using Color = uint32_t;

/// A colour as a bitmap stores it: 0xAARRGGBB with the channels already multiplied by the alpha.
using Pixel = uint32_t;

/// Each channel becomes c * (alpha + 1) >> 8, which leaves an opaque colour exactly as it is.
constexpr Pixel PreMultiply(Color color) {
  const uint32_t scale = (color >> 24) + 1;
  const uint32_t red_and_blue = ((color & 0x00FF00FF) * scale >> 8) & 0x00FF00FF;
  const uint32_t green = ((color & 0x0000FF00) * scale >> 8) & 0x0000FF00;
  return (color & 0xFF000000) | red_and_blue | green;
}

/// Each channel is scaled by 255 / alpha and rounded. A transparent pixel gives 0.
Color UnPreMultiply(Pixel pixel);

}  // namespace Kiv::Graphic
