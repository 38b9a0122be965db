#pragma once

#include <array>

#include "foundation/Geometry.h"

namespace Kiv {

enum class Axis { kHorizontal, kVertical };

inline constexpr std::array kAxes = {Axis::kHorizontal, Axis::kVertical};

/// The same geometry with `axis` running along x, so that code for the horizontal case serves both. Applying it again
/// turns the result back.
constexpr KivPoint Along(Axis axis, KivPoint point) {
  return axis == Axis::kHorizontal ? point : KivPoint{point.y, point.x};
}
constexpr KivRect Along(Axis axis, const KivRect& rect) {
  return axis == Axis::kHorizontal ? rect : KivRect{rect.top, rect.left, rect.bottom, rect.right};
}

}  // namespace Kiv
