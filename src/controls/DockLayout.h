#pragma once

#include "controls/SlotLayout.h"

namespace Kiv {

/// Docks each child to the side that it is anchored to, alone or together with the two sides next to it. A child with
/// other anchors gets all the room that is left, and those after it none.
class DockLayout final : public SlotLayout {
 public:
  static constexpr const char* kTypeName = "DockLayout";

  DockLayout() : SlotLayout(kTypeName) {}

 private:
  KivRect TakeSlot(KivRect& room, const UIObject& child) const override;
};

}  // namespace Kiv
