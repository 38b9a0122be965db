#pragma once

#include "app/view/Layout.h"

namespace Kiv {

/// Places each child by itself, from its anchors and margins: it stretches between two anchored sides, keeps its
/// distance to one, and with neither shares the free room in the ratio of its margins.
class NormalLayout final : public Layout {
 public:
  static constexpr const char* kTypeName = "NormalLayout";

  NormalLayout() : Layout(kTypeName) {}

  /// The layout has no state, so this one serves every view that was given no other, and other layouts.
  static NormalLayout& GetShared();

  void DoLayout(View& view) override;
  void PlaceChild(const KivRect& area, UIObject& child) override;
  void UpdateChildMargins(const KivRect& area, UIObject& child) override;
};

}  // namespace Kiv
