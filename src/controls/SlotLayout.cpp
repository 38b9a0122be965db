#include "controls/SlotLayout.h"

#include <algorithm>

#include "app/view/NormalLayout.h"
#include "app/view/View.h"

namespace Kiv {

void SlotLayout::DoLayout(View& view) {
  room_after_.clear();
  PlaceUnsettled(view);
}

void SlotLayout::PlaceChild(const KivRect&, UIObject& child) {
  View* const view = child.GetParent();
  if (!view) return;
  const UpdateLockHolder lock(*view);
  Unsettle(child);
  PlaceUnsettled(*view);
}

void SlotLayout::UpdateChildMargins(const KivRect&, UIObject& child) { Unsettle(child); }

void SlotLayout::ChildRemoved(View& view) { view.DoLayout(); }

KivRect SlotLayout::TakeStrip(KivRect& room, Side side, const UIObject& child) {
  const KivRect margin = child.GetMargin();
  const int32_t width = margin.left + child.GetSize().width + margin.right;
  const int32_t height = margin.top + child.GetSize().height + margin.bottom;
  KivRect strip = room;
  switch (side) {
    case Side::kLeft:
      strip.right = room.left += width;
      break;
    case Side::kTop:
      strip.bottom = room.top += height;
      break;
    case Side::kRight:
      strip.left = room.right -= width;
      break;
    case Side::kBottom:
      strip.top = room.bottom -= height;
      break;
  }
  return strip;
}

void SlotLayout::Unsettle(const UIObject& child) {
  if (room_after_.empty() || !child.GetParent()) return;
  room_after_.resize(std::min<size_t>(room_after_.size(), child.GetParent()->GetChildIndex(child)));
}

void SlotLayout::PlaceUnsettled(View& view) {
  const uint32_t pass = ++passes_;
  size_t index = room_after_.size();
  KivRect room = room_after_.empty() ? view.GetBounds() : room_after_.back();

  // A listener that changes the children or the view's size starts a pass of its own, which finishes the work.
  for (RefPtr child = view.GetChildAt(static_cast<int32_t>(index)); child && pass == passes_;
       child = view.GetNextChild(child.get()), ++index) {
    const bool visible = child->GetVisible();
    const KivRect slot = visible ? TakeSlot(room, *child) : KivRect{};
    // One that only moves an earlier child has unsettled this one too.
    if (index == room_after_.size()) room_after_.push_back(room);
    if (visible) NormalLayout::GetShared().PlaceChild(slot, *child);
  }
}

}  // namespace Kiv
