#pragma once

#include "app/animation/UIObjectAnimation.h"
#include "foundation/Geometry.h"
#include "foundation/Object.h"

namespace Kiv {

class View;

/// Shows, places and hides the tooltip view of one controller. The caller holds that view.
class ToolTips final : public Object {
 public:
  static constexpr const char* kTypeName = "ToolTips";

  ToolTips() : Object(kTypeName) {}

  /// Hides the view and lets it float above the tree.
  void PrepareView(View& view);
  /// `point` is in the coordinates of the tooltip's parent.
  void SetCursorPos(KivPoint point) { cursor_ = point; }
  /// Fades the view in below the cursor, or above it where the root has no room below.
  void Show(View& view);
  void Hide(View& view);

 private:
  void Place(View& view) const;
  void StopFade();

  RefPtr<AlphaAnimation> fade_;
  KivPoint cursor_;
};

}  // namespace Kiv
