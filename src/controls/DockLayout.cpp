/*
 * Picks the part of the remaining room that a child gets, by its exact combination of anchors.
 */
#include "controls/DockLayout.h"

#include <utility>

#include "app/view/UIObject.h"

namespace Kiv {

KivRect DockLayout::TakeSlot(KivRect& room, const UIObject& child) const {
  using namespace Anchors;
  // For example, kLeft | kTop | kBottom docks to the left, but kLeft | kRight matches no case and
  // takes all the room.
  switch (child.GetAnchors()) {
    case kLeft:
    case kLeft | kTop | kBottom:
      return TakeStrip(room, Side::kLeft, child);
    case kTop:
    case kTop | kLeft | kRight:
      return TakeStrip(room, Side::kTop, child);
    case kRight:
    case kRight | kTop | kBottom:
      return TakeStrip(room, Side::kRight, child);
    case kBottom:
    case kBottom | kLeft | kRight:
      return TakeStrip(room, Side::kBottom, child);
    default:
      return std::exchange(room, {});
  }
}

}  // namespace Kiv
