#pragma once

#include "controls/ScrollingController.h"

namespace Kiv {

/// Scrolls the children of the child view "ScrollContent". Their extent is measured when one comes or goes, moves or
/// is resized, and when the content is resized.
class ScrollView final : public ScrollingController {
 public:
  static constexpr const char* kTypeName = "ScrollView";

  ScrollView() : ScrollingController(kTypeName, /*auto_hide=*/false) {}

  /// Reads "autoHideHorz" and "autoHideVert".
  void LoadAttributes(const KivData& attributes) override;

  /// Whether the bar shows only while the content does not fit. Turning that off leaves the bar as it is.
  bool GetAutoHideHorz() const { return GetAutoHide(Axis::kHorizontal); }
  bool GetAutoHideVert() const { return GetAutoHide(Axis::kVertical); }
  void SetAutoHideHorz(bool auto_hide) { SetAutoHide(Axis::kHorizontal, auto_hide); }
  void SetAutoHideVert(bool auto_hide) { SetAutoHide(Axis::kVertical, auto_hide); }

 private:
  void OnAttach(Application* application) override;
  View* GetContent() const override;
  KivRect MeasureExtent(const View& content) override;

  void OnContentChildrenChanged(UIObject* content, UIObject* child) override;
  void FollowChild(UIObject* content, UIObject* child);
  void OnChildMoved(UIObject* child, KivPoint old_position, KivPoint new_position);
  void OnChildResized(UIObject* child, KivSize old_size, KivSize new_size);
};

}  // namespace Kiv
