#pragma once

#include <string_view>
#include <tuple>

#include "app/animation/Timer.h"
#include "app/view/Controller.h"
#include "controls/Axis.h"
#include "controls/ScrollModel.h"

namespace Kiv {

/// The custom events that a scroll bar raises on its view when the user has moved it. They carry no data: the bar has
/// its new position by then. A press that moves nothing raises none.
namespace ScrollEvent {
/// A step by one of the buttons.
inline constexpr std::string_view kDec = "OnDec";
inline constexpr std::string_view kInc = "OnInc";
/// A step by a press on the track.
inline constexpr std::string_view kDecPage = "OnDecPage";
inline constexpr std::string_view kIncPage = "OnIncPage";
/// The thumb is being dragged, and has been let go.
inline constexpr std::string_view kThumbTrack = "OnThumbTrack";
inline constexpr std::string_view kThumbPosition = "OnThumbPosition";
/// The last event of any press.
inline constexpr std::string_view kEndScroll = "OnEndScroll";
}  // namespace ScrollEvent

/// Makes a scroll bar of a view with the child views "DecButton", "IncButton" and "Thumb", any of which may be missing.
/// The thumb runs on the track between the buttons. Holding a button or the track repeats its step.
class ScrollBar : public Controller {
 public:
  /// Changing the range or the page leaves the position as it is, even outside.
  int32_t GetMin() const { return model_.min; }
  int32_t GetMax() const { return model_.max; }
  std::tuple<int32_t, int32_t> GetRange() const { return {model_.min, model_.max}; }
  int32_t GetPageSize() const { return model_.page; }
  void SetMin(int32_t min) { Change(model_.min, min); }
  void SetMax(int32_t max) { Change(model_.max, max); }
  void SetRange(int32_t min, int32_t max);
  void SetPageSize(int32_t page) { Change(model_.page, page); }

  int32_t GetPosition() const { return model_.position; }
  /// Stops where a page still ends inside the range. Raises no ScrollEvent.
  void SetPosition(int32_t position) { MoveTo(position); }

  /// How far a button or the track moves the position.
  int32_t GetScrollStep() const { return step_; }
  void SetScrollStep(int32_t step) { step_ = step; }

 protected:
  ScrollBar(const char* type_name, Axis axis);

 private:
  enum class Part { kNone, kDecButton, kTrackBefore, kIncButton, kTrackAfter, kThumb };

  void OnAttach(Application* application) override;
  void OnDetach() override;
  void OnMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMouseUp(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMouseMove(KivPoint point, uint32_t keys) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnResize(KivSize old_size, KivSize new_size) override;

  template <Part kButton>
  void ListenToButton(std::string_view name);
  template <Part kButton>
  void OnButtonDown();
  template <Part kButton>
  void OnButtonEnter();
  template <Part kButton>
  void OnButtonLeave();
  void OnThumbDown(UIObject* thumb, KivPoint point, uint32_t button, uint32_t keys);
  void OnThumbMove(UIObject* thumb, KivPoint point, uint32_t keys);

  void BeginPress(Part part);
  void EndPress();
  void Step();
  void MoveByUser(int64_t position, std::string_view event_name);
  void Raise(std::string_view event_name) const;

  void MoveTo(int64_t position);
  void Change(int32_t& field, int32_t value);
  /// Places the thumb and repaints the bar.
  void Refresh();
  void LayoutThumb();

  // These two work in the bar's coordinates, turned Along its axis.
  KivRect GetTrackRect(const View& view) const;
  Part HitTestPart(const View& view, KivPoint point) const;

  const Axis axis_;
  ScrollModel model_;
  int32_t step_ = 10;

  const RefPtr<Timer> repeat_timer_;
  Part active_part_ = Part::kNone;
  bool press_has_moved_ = false;
  // Where the mouse was last seen on the bar, and how far into the thumb it took hold. Both are along the axis.
  KivPoint mouse_;
  int32_t thumb_grip_ = 0;
};

class HScrollBar final : public ScrollBar {
 public:
  static constexpr const char* kTypeName = "HScrollBar";

  HScrollBar() : ScrollBar(kTypeName, Axis::kHorizontal) {}
};

class VScrollBar final : public ScrollBar {
 public:
  static constexpr const char* kTypeName = "VScrollBar";

  VScrollBar() : ScrollBar(kTypeName, Axis::kVertical) {}
};

}  // namespace Kiv
