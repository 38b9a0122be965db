/*
 * Implements the state that all objects of the view tree share: geometry, visibility, focus,
 * metadata and repainting. A setter typically returns early if nothing changes, stores the new
 * value, and then tells the parent's layout and the listeners, holding a reference to the object
 * because a listener may release it. Repaint requests climb from the object to its parent, or are
 * gathered while updates are locked and dealt with when the last lock ends.
 */
#include "app/view/UIObject.h"

#include <limits>

#include "app/Application.h"
#include "app/view/NestingGuard.h"
#include "app/view/View.h"
#include "foundation/Export.h"
#include "foundation/ScopedFlag.h"

namespace Kiv {
namespace {

KivData WrapIn(const std::string& key, KivData value) {
  KivData table;
  table.Member(key) = std::move(value);
  return table;
}

}  // namespace

void UIObject::SetApplication(Application* application) { application_ = application; }

// The root's own position is left out. An object at x 10, in a view at x 50 whose relative
// position is 20, starts at 10 - 20 + 50 = 40 if the root's relative position is 0.
KivRect UIObject::GetRootRect() const {
  KivPoint origin;
  for (const UIObject* object = this; object->parent_; object = object->parent_) {
    origin = origin + object->position_ - object->parent_->GetRelativePos();
  }
  return GetBounds() + origin;
}

void UIObject::SetPos(KivPoint position) {
  if (position == position_) return;
  const RefPtr self(this);
  // The exchange stores the new position before the event is fired, so listeners already read the
  // new one.
  FireMove(std::exchange(position_, position), position);
  UpdateParentMargins();
}

void UIObject::SetSize(KivSize size) { SetRect(KivRect::At(position_, size), true); }

void UIObject::SetRect(KivRect rect, bool update_margins) {
  if (rect == GetRect()) return;
  const RefPtr self(this);
  if (rect.Origin() != position_) FireMove(std::exchange(position_, rect.Origin()), rect.Origin());
  if (rect.Size() != GetSize()) {
    // A size given from outside ends automatic sizing. TakeNaturalSize writes the size directly
    // and so leaves it on.
    auto_size_ = false;
    FireResize(std::exchange(attributes_.size, rect.Size()), rect.Size());
  }
  if (update_margins) UpdateParentMargins();
}

void UIObject::SetMargin(KivRect margin, bool relayout) {
  if (margin == attributes_.margin) return;
  attributes_.margin = margin;
  if (!relayout) return;

  const RefPtr self(this);
  const KivRect old_rect = GetRect();
  ApplyParentLayout();
  if (GetSize() != old_rect.Size()) {
    auto_size_ = false;
    FireResize(old_rect.Size(), GetSize());
  }
  if (position_ != old_rect.Origin()) FireMove(old_rect.Origin(), position_);
}

void UIObject::SetAnchors(uint8_t anchors) {
  // The margins are taken anew from the present rectangle, so new anchors do not move the object.
  // In a NormalLayout area 200 wide, an object from 20 to 80 gets margins 20 and 120, which still
  // give 60 when both sides are anchored.
  if (std::exchange(attributes_.anchors, anchors) != anchors) UpdateParentMargins();
}

void UIObject::SetAutoSize(bool auto_size) {
  // Switching it off keeps the current size.
  if (std::exchange(auto_size_, auto_size) == auto_size || !auto_size) return;
  const RefPtr self(this);
  ApplyAutoSize();
}

void UIObject::TakeNaturalSize(KivSize size) {
  if (size == GetSize()) return;
  const RefPtr self(this);
  FireResize(std::exchange(attributes_.size, size), size);
  ApplyParentLayout();
}

void UIObject::ApplyParentLayout() { CallParentLayout<&Layout::PlaceChild>(); }

void UIObject::UpdateParentMargins() { CallParentLayout<&Layout::UpdateChildMargins>(); }

template <auto Operation>
void UIObject::CallParentLayout() {
  // Layout, parent and object are all held during the call, since placing a child raises events
  // that may detach any of them. Without a parent or an active layout nothing happens.
  const RefPtr layout = parent_ ? parent_->GetActiveLayout() : nullptr;
  if (!layout) return;
  const RefPtr self(this);
  const RefPtr parent(parent_);
  if (const NestingGuard guard; guard) std::invoke(Operation, *layout, parent->GetBounds(), *this);
}

bool UIObject::IsVisible() const {
  const UIObject* object = this;
  while (object && object->GetVisible()) object = object->parent_;
  // The walk runs past the root only if the object and all its ancestors are visible.
  return !object;
}

bool UIObject::IsEnabled() const {
  const UIObject* object = this;
  while (object && object->GetEnable()) object = object->parent_;
  return !object;
}

void UIObject::SetAlpha(uint8_t alpha) {
  if (std::exchange(attributes_.alpha, alpha) != alpha) Update();
}

void UIObject::SetVisible(bool visible) {
  if (std::exchange(attributes_.visible, visible) == visible) return;
  const RefPtr self(this);
  Update();
  ApplyParentLayout();
  visible_changed_event.Raise(this);
}

void UIObject::SetEnable(bool enabled) {
  // A listener of the two mouse events may disable the object too, which this call is about to do anyway.
  if (enabled == GetEnable() || disabling_) return;
  const RefPtr self(this);
  if (!enabled) {
    // Mouse up and leave are sent while the object still counts as enabled. Until both are done,
    // the flag turns away nested calls, even one that asks for enabling.
    const ScopedFlag disabling(disabling_);
    FireMouseUp({}, 0, 0);
    FireMouseLeave();
  }
  attributes_.enabled = enabled;
  Update();
  enabled_changed_event.Raise(this);
}

void UIObject::SetSelected(bool selected) {
  if (std::exchange(selected_, selected) == selected) return;
  const RefPtr self(this);
  Update();
  selected_changed_event.Raise(this);
}

// The parent, or the sibling before this one, holds it for the parent.
KivObject* UIObject::GetTreeOwner() const { return parent_; }

View* UIObject::AsView() const { return is_view_ ? static_cast<View*>(const_cast<UIObject*>(this)) : nullptr; }

View* UIObject::GetRoot() const {
  const UIObject* top = this;
  while (top->parent_) top = top->parent_;
  return top->AsView();
}

// Walks the tree with parents before children: if A holds B and C, and B holds D, the order is A,
// B, D, C. The climb stops at `top`, whose siblings are not visited. `top` must be this object, an
// ancestor, or null for the whole tree.
UIObject* UIObject::GetNextObjectWithin(const UIObject* top) const {
  if (const View* view = AsView(); view && view->GetFirstChild()) return view->GetFirstChild();
  for (const UIObject* object = this; object != top; object = object->parent_) {
    if (object->next_sibling_) return object->GetNextSibling();
  }
  return nullptr;
}

UIObject* UIObject::GetPrevObject() const { return prev_sibling_ ? prev_sibling_ : parent_; }

bool UIObject::IsFocused() const {
  const View* root = GetRoot();
  return root && root->GetFocusedObject() == this;
}

bool UIObject::SetFocus(bool focus) {
  View* root = GetRoot();
  if (!root) return false;
  // Giving up focus works only for the object that has it, so another object's focus is left
  // alone.
  return focus ? root->SetFocusedObject(this) : IsFocused() && root->SetFocusedObject(nullptr);
}

KivData UIObject::GetValue() { return RaiseGetValue({}); }

void UIObject::SetValue(const KivData& value) { RaiseSetValue(value); }

KivData UIObject::GetMetadata() {
  const RefPtr self(this);
  KivData metadata = metadata_type_.empty() ? KivData() : GetValue();
  // Wraps from the inside out: a value of type "item" below an ancestor of type "page" becomes
  // {page: {item: value}}. Ancestors without a type add no level.
  for (const UIObject* object = this; object; object = object->parent_) {
    if (!object->metadata_type_.empty()) metadata = WrapIn(object->metadata_type_, std::move(metadata));
  }
  return metadata;
}

void UIObject::SetMetadata(const KivData& metadata) {
  if (metadata.Members().empty()) return;
  // Only the first member is looked at, and a type other than this object's own is ignored.
  const auto& [type, value] = *metadata.Members().begin();
  if (type == metadata_type_) SetValue(value);
}

bool UIObject::HitTest(KivPoint point) const { return GetRect().Contains(point) && GetVisible() && GetAlpha() > 0; }

void UIObject::Invalidate(KivRect rect) {
  if (IsUpdateLocked()) {
    pending_dirty_ = KivRect::Union(pending_dirty_, rect);
    return;
  }
  const RefPtr self(this);
  HandleInvalidate(rect);
  invalidated_event.Raise(this, rect);
}

bool UIObject::LockUpdate() {
  // The count stops at 255 instead of wrapping to 0, which would unlock everything. A caller that
  // gets false holds no lock and must not unlock.
  if (update_locks_ == std::numeric_limits<uint8_t>::max()) return false;
  ++update_locks_;
  return true;
}

bool UIObject::UnlockUpdate(bool flush) {
  if (update_locks_ == 0) return false;
  if (--update_locks_ == 0) {
    // Only the last unlock acts, and its `flush` decides for everything gathered. The area is
    // taken out first, so a listener that locks again starts with an empty one.
    const KivRect dirty = std::exchange(pending_dirty_, {});
    if (!dirty.IsEmpty() && flush) {
      Invalidate(dirty);
    } else if (!dirty.IsEmpty()) {
      DropInvalidation(dirty);
    }
  }
  return true;
}

void UIObject::HandleInvalidate(const KivRect& rect) { InvalidateOutside(rect); }

void UIObject::HandleMove(KivPoint old_position, KivPoint new_position) {
  // Expects the new position to be stored already. A move from x 10 to 30 at width 50 gives -20 to
  // 50 here, which is 10 to 80 in the parent and covers both places.
  InvalidateOutside(KivRect::Union(GetBounds(), GetBounds() + (old_position - new_position)));
}

void UIObject::HandleResize(KivSize old_size, KivSize new_size) {
  InvalidateOutside(KivRect::Union(KivRect::At({}, old_size), KivRect::At({}, new_size)));
}

void UIObject::InvalidateOutside(const KivRect& rect) {
  if (!parent_) return;
  if (View::FloatsAbove(*this)) {
    parent_->InvalidateOnRoot(rect + GetRootRect().Origin());
  } else {
    parent_->InvalidateContent(rect + position_);
  }
}

// A floating view is drawn by the root above its ancestors' pictures, so the walk ends there.
void UIObject::DropInvalidation(KivRect rect) {
  // Marks the surfaces on the way up as damaged without raising events. Each view may widen the
  // area by its reach; it is then moved into the parent's coordinates and clipped there, and the
  // walk ends once nothing is left.
  for (UIObject* object = this; !rect.IsEmpty(); object = object->parent_) {
    if (View* const view = object->AsView()) {
      view->AddSurfaceDamage(rect);
      rect = view->GetReachOfChange(rect);
    }
    if (!object->parent_ || View::FloatsAbove(*object)) return;
    rect = KivRect::Intersect(rect + object->position_ - object->parent_->relative_pos_, object->parent_->GetBounds());
  }
}

UpdateLockHolder::~UpdateLockHolder() {
  // An unlock without a lock of its own would use up one that another caller still holds.
  if (locked_) Guarded([&] { object_->UnlockUpdate(ending_ == kFlush); });
}

}  // namespace Kiv
