#include "controls/ScrollBar.h"

#include <numeric>

#include "app/view/NormalLayout.h"
#include "app/view/View.h"

namespace Kiv {
namespace {

constexpr uint32_t kRepeatInterval = 50;

constexpr std::string_view kDecButtonName = "DecButton";
constexpr std::string_view kIncButtonName = "IncButton";
constexpr std::string_view kThumbName = "Thumb";

}  // namespace

ScrollBar::ScrollBar(const char* type_name, Axis axis)
    : Controller(type_name), axis_(axis), repeat_timer_(MakeRef<Timer>()) {
  repeat_timer_->SetInterval(kRepeatInterval);
  repeat_timer_->tick_event.Connect<&ScrollBar::Step>(this);
}

void ScrollBar::SetRange(int32_t min, int32_t max) {
  const RefPtr self(this);
  SetMin(min);
  SetMax(max);
}

void ScrollBar::OnAttach(Application* application) {
  Controller::OnAttach(application);
  View* const view = GetView();
  if (!view) return;

  repeat_timer_->SetApplication(application);
  // A bar that leaves its tree will not hear the release.
  Listen<&ScrollBar::EndPress>(view->parent_changed_event);
  ListenToButton<Part::kDecButton>(kDecButtonName);
  ListenToButton<Part::kIncButton>(kIncButtonName);
  if (View* const thumb = view->FindChildView(kThumbName)) {
    Listen<&ScrollBar::OnThumbDown>(thumb->mouse_down_event);
    Listen<&ScrollBar::OnThumbMove>(thumb->mouse_move_event);
    Listen<&ScrollBar::EndPress>(thumb->mouse_up_event);
  }
  Refresh();
}

void ScrollBar::OnDetach() {
  active_part_ = Part::kNone;
  press_has_moved_ = false;
  repeat_timer_->Stop();
}

void ScrollBar::OnMouseDown(KivPoint point, uint32_t, uint32_t) {
  mouse_ = Along(axis_, point);
  const Part part = HitTestPart(*GetView(), mouse_);
  if (part == Part::kTrackBefore || part == Part::kTrackAfter) BeginPress(part);
}

void ScrollBar::OnMouseUp(KivPoint, uint32_t, uint32_t) { EndPress(); }

void ScrollBar::OnMouseMove(KivPoint point, uint32_t) { mouse_ = Along(axis_, point); }

void ScrollBar::OnMouseEnter() {
  if (active_part_ != Part::kNone && active_part_ != Part::kThumb) repeat_timer_->Start();
}

void ScrollBar::OnMouseLeave() { repeat_timer_->Stop(); }

void ScrollBar::OnResize(KivSize, KivSize) { Refresh(); }

template <ScrollBar::Part kButton>
void ScrollBar::ListenToButton(std::string_view name) {
  View* const button = GetView()->FindChildView(name);
  if (!button) return;
  Listen<&ScrollBar::OnButtonDown<kButton>>(button->mouse_down_event);
  Listen<&ScrollBar::EndPress>(button->mouse_up_event);
  Listen<&ScrollBar::OnButtonEnter<kButton>>(button->mouse_enter_event);
  Listen<&ScrollBar::OnButtonLeave<kButton>>(button->mouse_leave_event);
  // The track ends at the button, and a description places that only after it has attached the controller.
  Listen<&ScrollBar::LayoutThumb>(button->move_event);
  Listen<&ScrollBar::LayoutThumb>(button->resize_event);
}

template <ScrollBar::Part kButton>
void ScrollBar::OnButtonDown() {
  BeginPress(kButton);
}

template <ScrollBar::Part kButton>
void ScrollBar::OnButtonEnter() {
  if (active_part_ == kButton) repeat_timer_->Start();
}

template <ScrollBar::Part kButton>
void ScrollBar::OnButtonLeave() {
  if (active_part_ == kButton) repeat_timer_->Stop();
}

void ScrollBar::OnThumbDown(UIObject*, KivPoint point, uint32_t, uint32_t) {
  active_part_ = Part::kThumb;
  thumb_grip_ = Along(axis_, point).x;
  repeat_timer_->Stop();
}

void ScrollBar::OnThumbMove(UIObject* thumb, KivPoint point, uint32_t) {
  if (active_part_ != Part::kThumb) return;
  const KivRect track = GetTrackRect(*GetView());
  const int32_t thumb_start = Along(axis_, point + thumb->GetPos()).x - thumb_grip_ - track.left;
  MoveByUser(model_.PositionAt(thumb_start, track.Width()), ScrollEvent::kThumbTrack);
}

// The step comes last, because a listener of it may end the press.
void ScrollBar::BeginPress(Part part) {
  active_part_ = part;
  repeat_timer_->Start();
  Step();
}

void ScrollBar::EndPress() {
  const Part part = std::exchange(active_part_, Part::kNone);
  repeat_timer_->Stop();
  if (!std::exchange(press_has_moved_, false)) return;
  if (part == Part::kThumb) Raise(ScrollEvent::kThumbPosition);
  Raise(ScrollEvent::kEndScroll);
}

void ScrollBar::Step() {
  const RefPtr view = GetView();
  if (!view) return EndPress();

  const auto step = [&](int64_t direction, std::string_view event_name) {
    MoveByUser(model_.position + direction * step_, event_name);
  };
  if (active_part_ == Part::kDecButton) return step(-1, ScrollEvent::kDec);
  if (active_part_ == Part::kIncButton) return step(+1, ScrollEvent::kInc);
  // The track repeats only until the thumb has reached the mouse.
  if (HitTestPart(*view, mouse_) != active_part_) return;
  if (active_part_ == Part::kTrackBefore) return step(-1, ScrollEvent::kDecPage);
  if (active_part_ == Part::kTrackAfter) return step(+1, ScrollEvent::kIncPage);
}

void ScrollBar::MoveByUser(int64_t position, std::string_view event_name) {
  if (position == model_.position || model_.Clamp(position) == model_.position) return;
  press_has_moved_ = true;
  MoveTo(position);
  Raise(event_name);
}

void ScrollBar::Raise(std::string_view event_name) const {
  if (View* const view = GetView()) view->FireCustomEvent(event_name);
}

void ScrollBar::MoveTo(int64_t position) {
  if (position != model_.position) Change(model_.position, model_.Clamp(position));
}

void ScrollBar::Change(int32_t& field, int32_t value) {
  if (std::exchange(field, value) != value) Refresh();
}

// The thumb's listeners may take the view away.
void ScrollBar::Refresh() {
  const RefPtr self(this);
  LayoutThumb();
  if (View* const view = GetView()) view->Update();
}

void ScrollBar::LayoutThumb() {
  View* const view = GetView();
  const RefPtr thumb = view ? view->FindChildView(kThumbName) : nullptr;
  if (!thumb) return;
  const RefPtr self(this);
  const UpdateLockHolder lock(*view);

  const KivRect track = GetTrackRect(*view);
  KivRect rect = track;
  rect.left = rect.right = std::midpoint(track.left, track.right);
  if (const std::optional<ScrollModel::Thumb> placed = model_.PlaceThumb(track.Width())) {
    const bool fits = placed->length <= track.Width();
    rect.left = track.left + placed->start;
    rect.right = fits ? rect.left + placed->length : rect.left;
    view->SetEnable(fits);
  }
  thumb->SetRect(Along(axis_, rect), true);
  // While the bar's description is being read its layout hears nothing, and would later put the thumb back.
  NormalLayout::GetShared().UpdateChildMargins(view->GetBounds(), *thumb);
}

KivRect ScrollBar::GetTrackRect(const View& view) const {
  KivRect track = Along(axis_, view.GetBounds());
  if (const View* button = view.FindChildView(kDecButtonName)) track.left = Along(axis_, button->GetRect()).right;
  if (const View* button = view.FindChildView(kIncButtonName)) track.right = Along(axis_, button->GetRect()).left;
  return track;
}

ScrollBar::Part ScrollBar::HitTestPart(const View& view, KivPoint point) const {
  if (!GetTrackRect(view).Contains(point)) return Part::kNone;
  const View* const thumb = view.FindChildView(kThumbName);
  if (!thumb) return Part::kThumb;
  const KivRect rect = Along(axis_, thumb->GetRect());
  if (point.x < rect.left) return Part::kTrackBefore;
  return point.x > rect.right ? Part::kTrackAfter : Part::kThumb;
}

}  // namespace Kiv
