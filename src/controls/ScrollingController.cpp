#include "controls/ScrollingController.h"

#include <algorithm>
#include <limits>

#include "app/view/View.h"
#include "controls/ScrollBar.h"

namespace Kiv {
namespace {

template <class Bar>
ScrollBar* FindBarOfType(const View* view) {
  const View* const child = view ? view->FindChildView(Bar::kTypeName) : nullptr;
  return child ? ObjectCast<Bar>(child->GetController()) : nullptr;
}

// The offset nearest to `wanted` at which `shown` pixels end inside the extent. Content that fits is not scrolled.
int32_t ClampOffset(int64_t wanted, int32_t shown, int32_t extent_start, int32_t extent_end) {
  const int64_t last = std::min<int64_t>(int64_t{extent_end} - shown, std::numeric_limits<int32_t>::max());
  const int64_t offset = std::max<int64_t>(wanted, extent_start);
  return static_cast<int32_t>(offset > last ? std::max<int64_t>(last, 0) : offset);
}

}  // namespace

void ScrollingController::Scroll(KivPoint by) {
  const RefPtr content = GetContent();
  if (!content) return;
  const RefPtr self(this);
  const KivPoint offset = content->GetRelativePos();
  const KivSize size = content->GetSize();
  content->SetRelativePos({ClampOffset(int64_t{offset.x} + by.x, size.width, extent_.left, extent_.right),
                           ClampOffset(int64_t{offset.y} + by.y, size.height, extent_.top, extent_.bottom)});
  for (const Axis axis : kAxes) UpdateBar(axis, *content);
}

void ScrollingController::SetScrollStep(KivPoint step) {
  step_ = step;
  for (const Axis axis : kAxes) {
    if (ScrollBar* const bar = FindBar(axis)) bar->SetScrollStep(Along(axis, step).x);
  }
}

void ScrollingController::StartScrolling() {
  if (!GetView()) return;
  Listen<&ScrollingController::OnWheel>(GetView()->mouse_wheel_event);
  if (const ScrollBar* const bar = FindBar(Axis::kHorizontal)) {
    Listen<&ScrollingController::FollowBar<Axis::kHorizontal>>(bar->GetView()->custom_event);
  }
  if (const ScrollBar* const bar = FindBar(Axis::kVertical)) {
    Listen<&ScrollingController::FollowBar<Axis::kVertical>>(bar->GetView()->custom_event);
  }
  if (View* const content = GetContent()) {
    Listen<&ScrollingController::OnContentChildrenChanged>(content->children_changed_event);
    Listen<&ScrollingController::UpdateExtent>(content->resize_event);
  }
  SetScrollStep(step_);
  UpdateExtent();
}

void ScrollingController::SetAutoHide(Axis axis, bool auto_hide) {
  if (std::exchange(auto_hide_[static_cast<size_t>(axis)], auto_hide) != auto_hide) Scroll({});
}

ScrollBar* ScrollingController::FindBar(Axis axis) const {
  ScrollBar* const bar =
      axis == Axis::kHorizontal ? FindBarOfType<HScrollBar>(GetView()) : FindBarOfType<VScrollBar>(GetView());
  return bar && bar->GetView() ? bar : nullptr;
}

void ScrollingController::OnWheel(UIObject*, KivPoint, uint32_t, int32_t delta) {
  if (delta != 0) Scroll({0, delta < 0 ? step_.y : -step_.y});
}

template <Axis kAxis>
void ScrollingController::FollowBar() {
  const ScrollBar* const bar = FindBar(kAxis);
  View* const content = GetContent();
  if (!bar || !content) return;
  KivPoint offset = Along(kAxis, content->GetRelativePos());
  offset.x = bar->GetPosition();
  content->SetRelativePos(Along(kAxis, offset));
}

void ScrollingController::UpdateExtent() {
  const View* const content = GetContent();
  if (!content) return;
  extent_ = MeasureExtent(*content);
  Scroll({});
}

// A side of the extent can only have moved in if the child was on it and has left it. Every other change is taken in
// by a union.
void ScrollingController::UpdateExtentAfterChange(const KivRect& old_rect, const KivRect& new_rect) {
  const bool reaches_all_edges_it_was_on =
      old_rect.IsEmpty() || (!new_rect.IsEmpty() && (old_rect.left > extent_.left || new_rect.left <= extent_.left) &&
                             (old_rect.top > extent_.top || new_rect.top <= extent_.top) &&
                             (old_rect.right < extent_.right || new_rect.right >= extent_.right) &&
                             (old_rect.bottom < extent_.bottom || new_rect.bottom >= extent_.bottom));
  if (!reaches_all_edges_it_was_on) return UpdateExtent();
  const KivRect extent = KivRect::Union(extent_, new_rect);
  if (std::exchange(extent_, extent) != extent) Scroll({});
}

void ScrollingController::OnContentChildrenChanged(UIObject*, UIObject*) { UpdateExtent(); }

// Each change of a bar can reach listeners that change the content, so every value is read when it is needed.
void ScrollingController::UpdateBar(Axis axis, const View& content) {
  const RefPtr bar = FindBar(axis);
  if (!bar) return;
  const RefPtr bar_view = bar->GetView();
  const auto extent = [&] { return Along(axis, extent_); };
  const auto page = [&] { return Along(axis, content.GetBounds()).right; };

  bar->SetMin(extent().left);
  bar->SetMax(extent().right);
  bar->SetPageSize(page());
  bar->SetPosition(Along(axis, content.GetRelativePos()).x);
  if (GetAutoHide(axis)) bar_view->SetVisible(int64_t{extent().right} - extent().left > page());
}

}  // namespace Kiv
