#include "app/view/HoverTracker.h"
#include "app/view/UIObject.h"

namespace Kiv {

template <auto Hook, bool until_departed, class... Args>
bool UIObject::FireRouted(Event<UIObject*, Args...>& event, Args... args) {
  const RefPtr self(this);
  if (std::invoke(Hook, this, args...)) return true;
  if (!event.HasListeners() || !IsEnabled()) return false;
  const View* const root = GetRoot();
  event.RaiseUntil([&] { return until_departed && HasDeparted(root); }, this, args...);
  return true;
}

bool UIObject::FireClick(KivPoint point, uint32_t button, uint32_t keys) {
  return FireRouted<&UIObject::HandleClick>(click_event, point, button, keys);
}

bool UIObject::FireDblClick(KivPoint point, uint32_t button, uint32_t keys) {
  return FireRouted<&UIObject::HandleDblClick>(dbl_click_event, point, button, keys);
}

bool UIObject::FireMouseDown(KivPoint point, uint32_t button, uint32_t keys) {
  return FireRouted<&UIObject::HandleMouseDown, true>(mouse_down_event, point, button, keys);
}

bool UIObject::FireMouseUp(KivPoint point, uint32_t button, uint32_t keys) {
  return FireRouted<&UIObject::HandleMouseUp>(mouse_up_event, point, button, keys);
}

bool UIObject::FireMouseMove(KivPoint point, uint32_t keys) {
  return FireRouted<&UIObject::HandleMouseMove>(mouse_move_event, point, keys);
}

bool UIObject::FireMouseWheel(KivPoint point, uint32_t keys, int32_t delta) {
  return FireRouted<&UIObject::HandleMouseWheel>(mouse_wheel_event, point, keys, delta);
}

void UIObject::FireMouseHover() {
  if (IsEnabled()) mouse_hover_event.Raise(this);
}

// As for a press, a listener that takes the object out of its tree, or disables it, ends the raise.
void UIObject::FireMouseEnter() {
  const RefPtr self(this);
  HoverTracker::GetInstance().Start(*this);
  if (!IsEnabled()) return;
  const View* const root = GetRoot();
  mouse_enter_event.RaiseUntil([&] { return HasDeparted(root); }, this);
}

void UIObject::FireMouseLeave() {
  const RefPtr self(this);
  HandleMouseLeave();
  HoverTracker::GetInstance().Cancel(*this);
  if (IsEnabled()) mouse_leave_event.Raise(this);
}

void UIObject::FireKeyDown(uint32_t code, uint32_t repeats, uint32_t flags) {
  const RefPtr self(this);
  HandleKeyDown(code, repeats, flags);
  if (IsEnabled()) key_down_event.Raise(this, code, repeats, flags);
}

void UIObject::FireKeyUp(uint32_t code, uint32_t repeats, uint32_t flags) {
  const RefPtr self(this);
  HandleKeyUp(code, repeats, flags);
  if (IsEnabled()) key_up_event.Raise(this, code, repeats, flags);
}

void UIObject::FireMove(KivPoint old_position, KivPoint new_position) {
  HandleMove(old_position, new_position);
  move_event.Raise(this, old_position, new_position);
}

void UIObject::FireResize(KivSize old_size, KivSize new_size) {
  HandleResize(old_size, new_size);
  resize_event.Raise(this, old_size, new_size);
}

void UIObject::FireFocusChanged(bool gained) {
  HandleFocusChanged(gained);
  focus_changed_event.Raise(this, gained);
}

KivData UIObject::RaiseGetValue(KivData value) {
  return get_value_event.HasListeners() ? RaiseOnCopy(get_value_event, value) : std::move(value);
}

KivData UIObject::RaiseSetValue(const KivData& value) { return RaiseOnCopy(set_value_event, value); }

KivData UIObject::RaiseOnCopy(const ValueEvent& event, const KivData& value) {
  KivData copy = value;
  event.Raise(this, copy, value);
  return copy;
}

KivData UIObject::FireCustomEvent(std::string_view name, const KivData& in) {
  KivData out;
  custom_event.Raise(this, name, in, out);
  return out;
}

}  // namespace Kiv
