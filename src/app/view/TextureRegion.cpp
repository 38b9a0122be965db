/*
 * Cuts an image into up to nine regions and computes where a region lands in a target of a given
 * size. BuildNineGrid cuts each axis into three bands and crosses them; GetDestination later
 * resolves anchors and margins, so the regions need no rebuilding when the view is resized.
 */
#include "app/view/TextureRegion.h"

#include <array>

namespace Kiv {
namespace {

// A column or a row of the nine-grid. Each pair is for its near and its far edge.
struct Band {
  uint8_t anchors;
  std::array<int32_t, 2> margin;
  std::array<int32_t, 2> source;

  // A zero inset empties an outer band; insets that add up to the length empty the middle one.
  bool IsEmpty() const { return source[0] == source[1]; }
};

// Length 30 with insets 10 and 8 gives the source bands 0 to 10, 10 to 22 and 22 to 30.
std::array<Band, 3> CutAxis(int32_t length, int32_t near_inset, int32_t far_inset, uint8_t near_anchor,
                            uint8_t far_anchor) {
  const uint8_t both = near_anchor | far_anchor;
  return {{{near_anchor, {0, near_inset}, {0, near_inset}},
           {both, {near_inset, far_inset}, {near_inset, length - far_inset}},
           {far_anchor, {far_inset, 0}, {length - far_inset, length}}}};
}

}  // namespace

std::vector<TextureRegion> TextureRegion::BuildNineGrid(const KivRect& insets, KivSize image_size) {
  std::vector<TextureRegion> regions;
  for (const Band& column : CutAxis(image_size.width, insets.left, insets.right, Anchors::kLeft, Anchors::kRight)) {
    for (const Band& row : CutAxis(image_size.height, insets.top, insets.bottom, Anchors::kTop, Anchors::kBottom)) {
      if (column.IsEmpty() || row.IsEmpty()) continue;
      regions.push_back({.anchors = static_cast<uint8_t>(column.anchors | row.anchors),
                         .margin = {column.margin[0], row.margin[0], column.margin[1], row.margin[1]},
                         .source = {column.source[0], row.source[0], column.source[1], row.source[1]}});
    }
  }
  return regions;
}

// With those bands and a target 100 wide, the near one covers 0 to 10, the middle one 10 to 92 and
// the far one 92 to 100: only the middle stretches.
KivRect TextureRegion::GetDestination(KivSize target) const {
  return {anchors & Anchors::kLeft ? margin.left : target.width - margin.left,
          anchors & Anchors::kTop ? margin.top : target.height - margin.top,
          anchors & Anchors::kRight ? target.width - margin.right : margin.right,
          anchors & Anchors::kBottom ? target.height - margin.bottom : margin.bottom};
}

}  // namespace Kiv
