#include "app/view/MouseButton.h"
#include "app/view/NestingGuard.h"
#include "app/view/View.h"

namespace Kiv {
namespace {

// Whether a press goes on after a mouse up with these key flags: a main button is still down, and no extra one is.
bool PressGoesOn(uint32_t keys) {
  using namespace MouseButton;
  return (keys & (kLeft | kRight | kMiddle)) != 0 && (keys & (kExtra1 | kExtra2)) == 0;
}

}  // namespace

// A floating view is hit where the root draws it, not where its parent would. A view without a parent floats above
// nothing, so the flag means nothing there.
bool View::HitTest(KivPoint point) const { return !(floating_ && GetParent()) && UIObject::HitTest(point); }

UIObject* View::ChildAtPoint(KivPoint point) const {
  if (View* floating = FloatingViewAtPoint(point)) return floating;
  UIObject* child = GetLastChild();
  while (child && !child->HitTest(point + relative_pos_)) child = child->GetPrevSibling();
  return child;
}

View* View::HitTestView(KivPoint point) {
  UIObject* child = ChildAtPoint(point);
  return child && child->is_view_ ? child->AsView()->HitTestView(ToChildPoint(point, *child)) : this;
}

// A floating view is hit where the root draws it, which its own HitTest does not know, and as the root hits it. The
// root hovers floating views at any depth, and one that has stopped floating since is tested where it is drawn now.
bool View::IsUnder(const UIObject& child, KivPoint point) const {
  if (child.parent_ == this && !FloatsAbove(child)) return child.HitTest(point + relative_pos_);
  return KivRect::At({}, child.GetSize()).Contains(ToChildPoint(point, child)) && child.IsVisible();
}

KivPoint View::ToChildPoint(KivPoint point, const UIObject& child) const {
  if (child.parent_ == this) return point + relative_pos_ - child.GetPos();
  return point + GetRootRect().Origin() - child.GetRootRect().Origin();
}

// Listeners on the way can make the tree deeper below this view and shallower above it, so its depth is no bound.
template <auto Fire, class... Args>
bool View::RouteTo(UIObject* child, KivPoint point, Args... args) {
  if (!child) return false;
  const NestingGuard guard;
  return guard && std::invoke(Fire, child, ToChildPoint(point, *child), args...);
}

bool View::HandleClick(KivPoint point, uint32_t button, uint32_t keys) {
  return RouteTo<&UIObject::FireClick>(ChildAtPoint(point), point, button, keys);
}

bool View::HandleDblClick(KivPoint point, uint32_t button, uint32_t keys) {
  return RouteTo<&UIObject::FireDblClick>(ChildAtPoint(point), point, button, keys);
}

bool View::HandleMouseWheel(KivPoint point, uint32_t keys, int32_t delta) {
  return RouteTo<&UIObject::FireMouseWheel>(ChildAtPoint(point), point, keys, delta);
}

bool View::HandleMouseDown(KivPoint point, uint32_t button, uint32_t keys) {
  SetFocus(true);
  pressed_ = ChildAtPoint(point);
  return RouteTo<&UIObject::FireMouseDown>(pressed_.get(), point, button, keys);
}

bool View::HandleMouseUp(KivPoint point, uint32_t button, uint32_t keys) {
  const bool press_goes_on = PressGoesOn(keys);
  if (hovered_ && !press_goes_on && !IsUnder(*hovered_, point)) SetHovered(nullptr);
  UIObject* const pressed = IfDescendant(pressed_.get());
  if (!press_goes_on) pressed_ = nullptr;
  return RouteTo<&UIObject::FireMouseUp>(pressed, point, button, keys);
}

bool View::HandleMouseMove(KivPoint point, uint32_t keys) {
  const RefPtr target = ChildAtPoint(point);
  if (UIObject* const pressed = IfDescendant(pressed_.get())) {
    // The pressed child follows the mouse wherever it goes, and no other child is entered meanwhile.
    const bool over_pressed = target == pressed;
    RouteTo<&UIObject::FireMouseMove>(pressed, point, keys);
    SetHovered(over_pressed ? target.get() : nullptr);
    return false;
  }
  SetHovered(target.get());
  return RouteTo<&UIObject::FireMouseMove>(IfDescendant(target.get()), point, keys);
}

void View::HandleMouseLeave() { SetHovered(nullptr); }

// The caller holds `child`, which any listener may remove.
void View::SetHovered(UIObject* child) {
  if (hovered_ == child) return;
  const NestingGuard guard;
  if (UIObject* const former = std::exchange(hovered_, nullptr).get(); former && guard) former->FireMouseLeave();
  hovered_ = IfDescendant(child);
  if (hovered_) child->FireMouseEnter();
}

// The root routes to floating views at any depth, and does not hear when one of those is removed.
UIObject* View::IfDescendant(UIObject* object) const {
  const View* ancestor = object ? object->GetParent() : nullptr;
  while (ancestor && ancestor != this) ancestor = ancestor->GetParent();
  return ancestor ? object : nullptr;
}

}  // namespace Kiv
