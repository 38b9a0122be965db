/*
 * Passes the host's input on to Container and the container's repaint requests back through the
 * host's callbacks.
 */
#include "app/view/CustomContainer.h"

#include "app/view/MouseButton.h"

namespace Kiv {

void CustomContainer::MouseDown(KivPoint point, uint32_t button, uint32_t keys) {
  if (button == MouseButton::kLeft) left_button_down_ = true;
  OnMouseDown(point, button, keys);
}

void CustomContainer::MouseUp(KivPoint point, uint32_t button, uint32_t keys) {
  if (button == MouseButton::kLeft) left_button_down_ = false;
  OnMouseUp(point, button, keys);
}

void CustomContainer::MouseLeave() {
  const RefPtr self(this);
  // Leaving brings no position, so the release is sent at {0, 0}. MouseUp clears the flag, so it
  // is not repeated.
  if (left_button_down_) MouseUp({}, MouseButton::kLeft, 0);
  OnMouseLeave();
}

void CustomContainer::Paint(Graphic::Canvas& canvas, const KivRect& rect) {
  Draw(canvas, rect);
  unpainted_ = {};
}

void CustomContainer::Invalidate(const KivRect& rect) {
  // Grows until the next Paint: after {0, 0, 10, 10}, invalidating {20, 0, 30, 10} sends {0, 0,
  // 30, 10}.
  unpainted_ = KivRect::Union(unpainted_, rect);
  CallHost(host_.invalidate, unpainted_);
}

void CustomContainer::SyncToRootView() {
  if (const View* root = GetRootView()) CallHost(host_.setRect, root->GetRect());
}

void CustomContainer::CallHost(RectCallback callback, const KivRect& rect) const {
  if (host_.user && callback) callback(host_.user, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace Kiv
