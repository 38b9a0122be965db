#pragma once

#include <array>

#include "app/view/Controller.h"
#include "controls/Axis.h"

namespace Kiv {

class ScrollBar;

/// Scrolls a content view over its extent, the rectangle around what it holds, by moving its content offset. The wheel
/// and the child views "HScrollBar" and "VScrollBar" drive it. Such a view counts only with the controller of its name.
class ScrollingController : public Controller {
 public:
  /// Moves the content offset, as far as the extent allows.
  void Scroll(KivPoint by);

  /// How far the wheel and the bars' buttons scroll, along each axis.
  KivPoint GetScrollStep() const { return step_; }
  void SetScrollStep(KivPoint step);

 protected:
  /// With `auto_hide` each bar starts out showing only while the content does not fit.
  ScrollingController(const char* type_name, bool auto_hide)
      : Controller(type_name), auto_hide_{auto_hide, auto_hide} {}

  /// Connects to the wheel, the bars and the content. Called once the content is there.
  void StartScrolling();

  bool GetAutoHide(Axis axis) const { return auto_hide_[static_cast<size_t>(axis)]; }
  void SetAutoHide(Axis axis, bool auto_hide);

  ScrollBar* FindBar(Axis axis) const;

  /// Measures the extent again and scrolls back inside it.
  void UpdateExtent();
  /// The same after one child has changed its rectangle, or come (from an empty one) or gone (to an empty one). The
  /// others are measured again only when the child has left an edge of the extent.
  void UpdateExtentAfterChange(const KivRect& old_rect, const KivRect& new_rect);

  /// `child` has joined or left the content, or is null when all have left.
  virtual void OnContentChildrenChanged(UIObject* content, UIObject* child);

 private:
  /// Null when there is none.
  virtual View* GetContent() const = 0;
  /// In the coordinates of the content's children.
  virtual KivRect MeasureExtent(const View& content) = 0;

  void OnWheel(UIObject* sender, KivPoint point, uint32_t keys, int32_t delta);
  template <Axis kAxis>
  void FollowBar();

  void UpdateBar(Axis axis, const View& content);

  KivRect extent_;
  KivPoint step_{10, 10};
  std::array<bool, kAxes.size()> auto_hide_;
};

}  // namespace Kiv
