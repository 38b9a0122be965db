#include "app/view/NormalLayout.h"

#include <algorithm>
#include <cstdlib>

#include "app/view/View.h"

namespace Kiv {
namespace {

// A stretch of one axis.
struct Span {
  int32_t start;
  int32_t length;
};

// One end of a child along an axis.
struct Side {
  bool anchored;
  int32_t margin;
};

// The part of `room` that goes before a child without anchors, rounded to the nearest with halves away from zero.
int32_t ShareRoom(int64_t room, int64_t before, int64_t after) {
  const int64_t total = std::abs(before) + std::abs(after);
  if (total == 0) return static_cast<int32_t>(room / 2);
  const int64_t product = before * room;
  return static_cast<int32_t>((product + (product < 0 ? -total : total) / 2) / total);
}

Span Place(Span area, int32_t length, Side before, Side after) {
  if (before.anchored && after.anchored) length = std::max(0, area.length - before.margin - after.margin);
  const int32_t room = area.length - length;
  if (before.anchored) return {area.start + before.margin, length};
  if (after.anchored) return {area.start + room - after.margin, length};
  return {area.start + ShareRoom(room, before.margin, after.margin), length};
}

}  // namespace

NormalLayout& NormalLayout::GetShared() {
  // Never destroyed: views may outlive static objects.
  static NormalLayout* const shared = MakeRef<NormalLayout>().Leak();
  return *shared;
}

void NormalLayout::DoLayout(View& view) {
  // A child's listener may resize the view, so the area is read anew for each.
  view.ForEachChild([&](UIObject& child) { PlaceChild(view.GetBounds(), child); });
}

void NormalLayout::PlaceChild(const KivRect& area, UIObject& child) {
  const auto side = [&](uint8_t anchor, int32_t margin) { return Side{(child.GetAnchors() & anchor) != 0, margin}; };
  const KivRect margin = child.GetMargin();
  const Span x = Place({area.left, area.Width()}, child.GetSize().width, side(Anchors::kLeft, margin.left),
                       side(Anchors::kRight, margin.right));
  const Span y = Place({area.top, area.Height()}, child.GetSize().height, side(Anchors::kTop, margin.top),
                       side(Anchors::kBottom, margin.bottom));
  SetChildRect(child, KivRect::At({x.start, y.start}, {x.length, y.length}));
}

void NormalLayout::UpdateChildMargins(const KivRect& area, UIObject& child) {
  const KivRect rect = child.GetRect();
  SetChildMargin(child, {rect.left, rect.top, area.Width() - rect.right, area.Height() - rect.bottom});
}

}  // namespace Kiv
