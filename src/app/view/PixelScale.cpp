#include "app/view/PixelScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kiv::PixelScale {
namespace {

float current_scale = 1;

// Drops the fraction, and stops at the limits of the result.
int32_t Truncate(float value) {
  using Limits = std::numeric_limits<int32_t>;
  return static_cast<int32_t>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

}  // namespace

float Get() { return current_scale; }

void Set(float scale) {
  if (std::isfinite(scale) && scale > 0) current_scale = scale;
}

KivSize ToPixelSize(KivSize size, float scale) {
  return {Truncate(static_cast<float>(size.width) * scale), Truncate(static_cast<float>(size.height) * scale)};
}

// At a fractional scale a picture whose corner falls between pixels, or whose size was cut to whole pixels and so is
// stretched, is filtered: each pixel drawn from it blends two neighbours in its row and two in its column. A change
// then shows one pixel beyond its place, and the stretch moves that pixel by up to one more.
int32_t GetFilterReach() {
  if (current_scale == std::ceil(current_scale)) return 0;
  return Truncate(std::ceil(2 / current_scale));
}

KivRect ToLogicalRect(const KivRect& rect) {
  const auto logical = [](int32_t physical) { return static_cast<float>(physical) / current_scale; };
  return {Truncate(std::ceil(logical(rect.left))), Truncate(std::ceil(logical(rect.top))),
          Truncate(logical(rect.right)), Truncate(logical(rect.bottom))};
}

}  // namespace Kiv::PixelScale
