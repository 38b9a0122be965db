#pragma once

#include "controls/SlotLayout.h"

namespace Kiv {

/// Stacks the children from one side of the view, the top unless "orientation" says otherwise.
class ListLayout final : public SlotLayout {
 public:
  static constexpr const char* kTypeName = "ListLayout";

  ListLayout() : SlotLayout(kTypeName) {}

  void LoadAttributes(const KivData& attributes) override;

 private:
  KivRect TakeSlot(KivRect& room, const UIObject& child) const override { return TakeStrip(room, start_, child); }

  Side start_ = Side::kTop;
};

}  // namespace Kiv
