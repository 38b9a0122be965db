#include "controls/ResizeBorder.h"

namespace Kiv {

ResizeZone FindResizeZone(KivPoint point, KivSize size, const KivRect& border) {
  const auto [x, y] = point;
  const bool in_width = 0 <= x && x < size.width;
  const bool in_height = 0 <= y && y < size.height;
  const bool left = in_height && 0 <= x && x < border.left;
  const bool right = in_height && int64_t{size.width} - border.right <= x && x < size.width;
  if (in_width && 0 <= y && y < border.top) {
    return left ? ResizeZone::kTopLeft : right ? ResizeZone::kTopRight : ResizeZone::kTop;
  }
  if (in_width && int64_t{size.height} - border.bottom <= y && y < size.height) {
    return left ? ResizeZone::kBottomLeft : right ? ResizeZone::kBottomRight : ResizeZone::kBottom;
  }
  return left ? ResizeZone::kLeft : right ? ResizeZone::kRight : ResizeZone::kNone;
}

}  // namespace Kiv
