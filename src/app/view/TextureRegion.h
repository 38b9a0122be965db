#pragma once

#include <vector>

#include "app/view/Anchors.h"
#include "foundation/Geometry.h"

namespace Kiv {

/// A piece of a texture's image, and where it goes in the view.
struct TextureRegion {
  /// The regions that keep the corners of an image as they are and stretch the rest. `insets` are the widths of the
  /// four borders; rows and columns without pixels are left out.
  static std::vector<TextureRegion> BuildNineGrid(const KivRect& insets, KivSize image_size);

  /// An anchored edge lies its margin away from the same side of the target, any other from the opposite side.
  KivRect GetDestination(KivSize target) const;

  uint8_t anchors = Anchors::kDefault;
  KivRect margin;
  /// In image pixels.
  KivRect source;
};

}  // namespace Kiv
