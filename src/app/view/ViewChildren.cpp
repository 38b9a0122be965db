#include <algorithm>

#include "app/view/NestingGuard.h"
#include "app/view/View.h"

// The links are whole before any event is raised, so a listener never meets a child that is half added or removed.
namespace Kiv {

bool View::AddChild(UIObject* child) {
  const RefPtr self(this);
  const RefPtr held(child);
  if (!TakeFromParent(child)) return false;
  Adopt(*child, nullptr);
  return true;
}

int32_t View::InsertChild(int32_t index, UIObject* child) {
  const RefPtr self(this);
  const RefPtr held(child);
  if (index < 0 || !TakeFromParent(child)) return -1;
  const int32_t landing = std::min(index, child_count_);
  Adopt(*child, GetChildAt(landing));
  return landing;
}

bool View::DeleteChild(UIObject* child) {
  if (!child || child->parent_ != this) return false;
  const RefPtr self(this);
  const RefPtr root = GetRoot();
  const KivRect rect = FloatsAbove(*child) ? KivRect{} : child->GetRect();
  const KivRect floating_rect = GetFloatingRect(*child);

  Departure departure = MouseLeaving([child](UIObject& object) {
    return &object == child || (child->is_view_ && child->AsView()->IfDescendant(&object));
  });
  const RefPtr held = Unlink(*child);
  departure.focused = root->DropFocus();
  if (const RefPtr layout = GetActiveLayout()) {
    if (const NestingGuard guard; guard) layout->ChildRemoved(*this);
  }
  child->parent_changed_event.Raise(child, this);
  children_changed_event.Raise(this, child);

  InvalidateContent(rect);
  root->InvalidateClipped(floating_rect);
  Announce(departure);
  return true;
}

bool View::ClearChildren() {
  const RefPtr self(this);
  const RefPtr root = GetRoot();
  const KivRect floating_rect = GetFloatingDescendantsRect();

  const std::vector<RefPtr<UIObject>> children = HoldChildren();
  Departure departure = MouseLeaving([this](UIObject& object) { return IfDescendant(&object) != nullptr; });
  while (first_child_) Unlink(*first_child_);
  departure.focused = root->DropFocus();
  for (const RefPtr<UIObject>& child : children) child->parent_changed_event.Raise(child.get(), this);
  DoLayout();
  children_changed_event.Raise(this, nullptr);

  Update();
  root->InvalidateClipped(floating_rect);
  Announce(departure);
  return true;
}

// This view's press and hover are on a child, and the root's may be on a floating view at any depth.
template <class Leaving>
View::Departure View::MouseLeaving(Leaving leaving) {
  View& root = *GetRoot();
  const auto take = [&](WeakPtr<UIObject>& pointer) -> RefPtr<UIObject> {
    RefPtr object = pointer.Lock();
    if (!object || !leaving(*object)) return nullptr;
    pointer = nullptr;
    return object;
  };
  Departure departure;
  departure.pressed = take(pressed_);
  if (!departure.pressed) departure.pressed = take(root.pressed_);
  departure.hovered = take(hovered_);
  if (!departure.hovered) departure.hovered = take(root.hovered_);
  return departure;
}

RefPtr<UIObject> View::DropFocus() {
  RefPtr<UIObject> former = focus_leaving_ ? nullptr : focused_.Lock();
  focused_ = nullptr;
  return former;
}

// A listener may have given the focus back already.
void View::Announce(const Departure& departure) {
  if (departure.focused && !departure.focused->IsFocused()) departure.focused->HandleFocusChanged(false);
  if (departure.pressed) departure.pressed->FireMouseUp({}, 0, 0);
  if (departure.hovered) departure.hovered->FireMouseLeave();
}

UIObject* View::GetChildAt(int32_t index) const {
  if (index < 0 || index >= child_count_) return nullptr;
  const bool from_first = index < child_count_ / 2;
  UIObject* child = from_first ? GetFirstChild() : GetLastChild();
  for (int32_t steps = from_first ? index : child_count_ - 1 - index; steps > 0; --steps) {
    child = from_first ? child->GetNextSibling() : child->GetPrevSibling();
  }
  return child;
}

int32_t View::GetChildIndex(const UIObject& child) const {
  const UIObject* earlier = &child;
  const UIObject* later = &child;
  for (int32_t steps = 0;; ++steps) {
    earlier = earlier->GetPrevSibling();
    later = later->GetNextSibling();
    if (!earlier) return steps;
    if (!later) return child_count_ - 1 - steps;
  }
}

UIObject* View::GetNextChild(const UIObject* child) const {
  return child && child->parent_ == this ? child->GetNextSibling() : nullptr;
}

UIObject* View::GetPrevChild(const UIObject* child) const {
  return child && child->parent_ == this ? child->GetPrevSibling() : nullptr;
}

UIObject* View::GetChild(std::string_view name) const {
  UIObject* child = GetFirstChild();
  while (child && child->GetName() != name) child = child->GetNextSibling();
  return child;
}

View* View::FindChildView(std::string_view name) const {
  for (UIObject* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child->is_view_ && child->GetName() == name) return child->AsView();
  }
  return nullptr;
}

UIObject* View::GetUIObject(std::string_view name) const {
  UIObject* object = GetFirstChild();
  while (object && object->GetName() != name) object = object->GetNextObjectWithin(this);
  return object;
}

UIObject* View::FindByMetadataType(std::string_view type) const {
  UIObject* object = GetFirstChild();
  while (object && object->GetMetadataType() != type) object = object->GetNextObjectWithin(this);
  return object;
}

bool View::CanAdopt(const UIObject* child) const {
  if (!child || child->parent_ == this || (child->is_view_ && child->AsView()->is_root_)) return false;
  int depth = 0;
  for (const View* ancestor = this; ancestor; ancestor = ancestor->GetParent(), ++depth) {
    if (ancestor == child) return false;
  }
  return depth + CountLevels(*child) <= kMaxDepth;
}

// Leaving the old parent raises events, after which the child may belong to yet another or may no longer fit here.
bool View::TakeFromParent(UIObject* child) {
  if (!CanAdopt(child)) return false;
  if (!child->parent_) return true;
  child->parent_->DeleteChild(child);
  return !child->parent_ && CanAdopt(child);
}

void View::Adopt(UIObject& child, UIObject* before) {
  // Only the top of a tree keeps a focus.
  const Departure departure{.focused = child.is_view_ ? child.AsView()->DropFocus() : nullptr};
  Link(child, before);
  child.ApplyParentLayout();
  child.parent_changed_event.Raise(&child, this);
  if (View* view = child.AsView()) view->DoLayout();
  children_changed_event.Raise(this, &child);

  if (!FloatsAbove(child)) child.InvalidateOutside(child.GetBounds());
  InvalidateOnRoot(GetFloatingRect(child));
  Announce(departure);
}

void View::Link(UIObject& child, UIObject* before) {
  UIObject*& link_back = before ? before->prev_sibling_ : last_child_;
  RefPtr<UIObject>& owner = link_back ? link_back->next_sibling_ : first_child_;
  child.next_sibling_ = std::exchange(owner, &child);
  child.prev_sibling_ = std::exchange(link_back, &child);
  child.parent_ = this;
  ++child_count_;
  AddFloatingBelow(CountFloating(child));
}

RefPtr<UIObject> View::Unlink(UIObject& child) {
  if (pressed_ == &child) pressed_ = nullptr;
  if (hovered_ == &child) hovered_ = nullptr;
  AddFloatingBelow(-CountFloating(child));
  child.parent_ = nullptr;
  --child_count_;
  UIObject*& link_back = child.next_sibling_ ? child.next_sibling_->prev_sibling_ : last_child_;
  link_back = std::exchange(child.prev_sibling_, nullptr);
  RefPtr<UIObject>& owner = link_back ? link_back->next_sibling_ : first_child_;
  return std::exchange(owner, std::move(child.next_sibling_));
}

std::vector<RefPtr<UIObject>> View::HoldChildren() const {
  std::vector<RefPtr<UIObject>> children;
  for (UIObject* child = GetFirstChild(); child; child = child->GetNextSibling()) children.emplace_back(child);
  return children;
}

int View::CountLevels(const UIObject& object) {
  int below = 0;
  if (const View* view = object.AsView()) {
    for (const UIObject* child = view->GetFirstChild(); child; child = child->GetNextSibling()) {
      below = std::max(below, CountLevels(*child));
    }
  }
  return below + 1;
}

}  // namespace Kiv
