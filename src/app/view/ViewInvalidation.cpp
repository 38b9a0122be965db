#include "app/view/View.h"

// Every change that shows asks for a repaint of all that it touched, so painting only what was asked for is enough.
// Floating descendants lie outside their ancestors' pictures, so their places are invalidated on the root.
namespace Kiv {

void View::Update() {
  const RefPtr self(this);
  UIObject::Update();
  InvalidateOnRoot(GetFloatingDescendantsRect());
}

void View::SetAlpha(uint8_t alpha) {
  if (alpha == GetAlpha()) return;
  if (alpha == 0) ReleaseCache();
  // HandleInvalidate takes the flag back before the request leaves the view. A locked view would not get there.
  only_alpha_changed_ = !IsUpdateLocked();
  UIObject::SetAlpha(alpha);
}

void View::SetVisible(bool visible) {
  if (!visible && GetVisible()) ReleaseCache();
  UIObject::SetVisible(visible);
}

void View::SetLayered(bool layered) {
  if (std::exchange(layered_, layered) == layered) return;
  if (!NeedsAlphaSurface()) alpha_surface_.Release();
  if (layered) texture_surface_.Release();
  Update();
}

void View::SetRelativePos(KivPoint position) {
  if (position == relative_pos_) return;
  const RefPtr self(this);
  const KivRect floating_rect = GetFloatingDescendantsRect();
  relative_pos_ = position;
  InvalidateOnRoot(floating_rect);
  Update();
}

void View::HandleInvalidate(const KivRect& rect) {
  if (!std::exchange(only_alpha_changed_, false) && alpha_surface_.IsValid()) {
    surface_damage_ = KivRect::Union(surface_damage_, rect);
  }
  UIObject::HandleInvalidate(GetReachOfChange(rect));
}

// The host repaints the place when something else asks for it, and the surface must then show what is there now.
void View::AddSurfaceDamage(const KivRect& rect) {
  if (alpha_surface_.IsValid()) surface_damage_ = KivRect::Union(surface_damage_, rect);
}

// A picture is drawn scaled, and at a fractional scale a change of it shows a little beyond its place. What is drawn
// in place keeps to its place, and all else is clipped to the view.
KivRect View::GetReachOfChange(const KivRect& rect) const {
  const int32_t reach = NeedsAlphaSurface() ? PixelScale::GetFilterReach() : 0;
  if (reach == 0 || rect.IsEmpty()) return rect;
  const KivRect wide = {rect.left - reach, rect.top - reach, rect.right + reach, rect.bottom + reach};
  return KivRect::Intersect(wide, GetBounds());
}

void View::HandleMove(KivPoint old_position, KivPoint new_position) {
  const KivRect floating_rect = GetParent() ? GetFloatingDescendantsRect() : KivRect{};
  UIObject::HandleMove(old_position, new_position);
  InvalidateOnRoot(KivRect::Union(floating_rect, floating_rect + (old_position - new_position)));
}

void View::HandleResize(KivSize old_size, KivSize new_size) {
  alpha_surface_.Release();
  texture_surface_.Release();
  {
    // All of the view is about to be repainted, so what the layout asks for is dropped. A host that has painted
    // meanwhile has left a picture of a layout half done.
    const UpdateLockHolder lock(*this, UpdateLockHolder::kDiscard);
    DoLayout();
    alpha_surface_.SetValid(false);
  }
  UIObject::HandleResize(old_size, new_size);
}

void View::InvalidateContent(const KivRect& rect) { InvalidateClipped(rect - relative_pos_); }

void View::InvalidateClipped(const KivRect& rect) {
  const KivRect inside = KivRect::Intersect(rect, GetBounds());
  if (!inside.IsEmpty()) Invalidate(inside);
}

void View::InvalidateOnRoot(const KivRect& root_rect) {
  if (!root_rect.IsEmpty()) GetRoot()->InvalidateClipped(root_rect);
}

}  // namespace Kiv
