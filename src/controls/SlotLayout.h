#pragma once

#include <cstdint>
#include <vector>

#include "app/view/Layout.h"

namespace Kiv {

/// Gives each visible child in turn a slot out of the room that those before it have left, and places it there by its
/// anchors and margins. It serves one view.
///
/// A child's place depends only on the children before it, so a change is followed up from that child on, and appending
/// takes constant time. The outcome is always that of placing all children again.
class SlotLayout : public Layout {
 public:
  void DoLayout(View& view) override;
  void PlaceChild(const KivRect& area, UIObject& child) override;
  /// The child keeps its margins, and returns to its slot the next time any child is placed.
  void UpdateChildMargins(const KivRect& area, UIObject& child) override;
  void ChildRemoved(View& view) override;

 protected:
  enum class Side { kLeft, kTop, kRight, kBottom };

  using Layout::Layout;

  /// Cuts a strip that holds the child with its margins off one side of `room`.
  static KivRect TakeStrip(KivRect& room, Side side, const UIObject& child);

 private:
  /// The child's slot. `room` is left as what remains for the next child.
  virtual KivRect TakeSlot(KivRect& room, const UIObject& child) const = 0;

  void Unsettle(const UIObject& child);
  void PlaceUnsettled(View& view);

  // What was left after each child, for those from the first on that are known to be in their places.
  std::vector<KivRect> room_after_;
  uint32_t passes_ = 0;
};

}  // namespace Kiv
