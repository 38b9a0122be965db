#pragma once

#include <cstdint>

#include "foundation/Geometry.h"

namespace Kiv {

/// Where a point lies among the strips along a window's edges at which dragging resizes it. The values are the system's
/// own codes for the edge or corner that a resize moves.
enum class ResizeZone : uint8_t {
  kNone,
  kLeft,
  kRight,
  kTop,
  kTopLeft,
  kTopRight,
  kBottom,
  kBottomLeft,
  kBottomRight,
};

/// `border` holds the widths of the four strips. Each strip includes its inner edge's start and not its end, and the
/// corners belong to the top and bottom strips.
ResizeZone FindResizeZone(KivPoint point, KivSize size, const KivRect& border);

}  // namespace Kiv
