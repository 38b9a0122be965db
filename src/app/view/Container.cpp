#include "app/view/Container.h"

#include "app/Application.h"
#include "graphics/Canvas.h"

namespace Kiv {
namespace {

RefPtr<UIObject> GetUsableFocus(const View& root) {
  UIObject* const focused = root.GetFocusedObject();
  return focused && focused->IsEnabled() && focused->IsVisible() ? focused : nullptr;
}

}  // namespace

bool Container::SetRootView(View* view) {
  if (root_ == view) return false;
  const RefPtr self(this);
  if (root_) {
    root_->invalidated_event.Disconnect<&Container::OnRootInvalidate>(this);
    root_->resize_event.Disconnect<&Container::OnRootResize>(this);
  }
  root_ = view;
  pending_ = {};
  if (view) {
    view->invalidated_event.Connect<&Container::OnRootInvalidate>(this);
    view->resize_event.Connect<&Container::OnRootResize>(this);
    SyncToRootView();
  }
  return true;
}

void Container::Draw(Graphic::Canvas& canvas, const KivRect& rect) {
  if (!root_) return;
  // Where the root does not paint, the last frame would show through.
  if (!root_->CoversBounds()) canvas.Clear(rect);
  root_->Draw(canvas, rect, 255);
}

void Container::FlushInvalidate() {
  if (pending_.IsEmpty()) return;
  const RefPtr self(this);
  Invalidate(std::exchange(pending_, {}));
}

// The root's own picture may show the change a little beyond the rectangle. The root may have been unbound by an
// earlier listener of the same change. Only an application that holds this container flushes it when its batch ends:
// one that has let go of it, as an exit does, leaves it to send each change at once.
void Container::OnRootInvalidate(UIObject* root, KivRect rect) {
  const View* const view = root->AsView();
  pending_ = KivRect::Union(pending_, view ? view->GetReachOfChange(rect) : rect);
  const Application* const application = root->GetApplication();
  if (!application || !application->IsUpdateLocked() || application->GetContainer(view) != this) FlushInvalidate();
}

void Container::OnRootResize() {
  SyncToRootView();
  if (root_) Invalidate(root_->GetBounds());
}

void Container::SetID(std::string_view id) {
  if (root_) root_->SetName(id);
}

void Container::SetData(const KivData& data) {
  if (!root_) return;
  const UpdateLockHolder lock(*root_);
  root_->SetMetadata(data);
}

void Container::SetRootSize(KivSize size) {
  if (root_) root_->SetSize(size);
}

// Calls `raise(View& root)` under the root's update lock. A listener may unbind the root or let go of the container.
template <class Raise>
auto Container::Deliver(Raise raise) {
  using Result = std::invoke_result_t<Raise, View&>;
  if (!root_ || !root_->IsEnabled() || !root_->IsVisible()) return Result();
  const RefPtr self(this);
  const UpdateLockHolder lock(*root_);
  return raise(*root_);
}

bool Container::OnMouseDown(KivPoint point, uint32_t button, uint32_t keys) {
  return Deliver([&](View& root) {
    captured_ = root.HitTestView(point);
    return root.FireMouseDown(point, button, keys);
  });
}

bool Container::OnMouseUp(KivPoint point, uint32_t button, uint32_t keys) {
  return Deliver([&](View& root) { return root.FireMouseUp(point, button, keys); });
}

bool Container::OnClick(KivPoint point, uint32_t button, uint32_t keys) {
  return Deliver([&](View& root) { return TakeCapture(root, point) && root.FireClick(point, button, keys); });
}

bool Container::OnPressEnded(KivPoint point, uint32_t button, uint32_t keys) {
  captured_ = nullptr;
  return OnMouseUp(point, button, keys);
}

bool Container::OnDblClick(KivPoint point, uint32_t button, uint32_t keys) {
  return Deliver([&](View& root) { return TakeCapture(root, point) && root.FireDblClick(point, button, keys); });
}

bool Container::TakeCapture(View& root, KivPoint point) {
  if (captured_ != root.HitTestView(point)) return false;
  captured_ = nullptr;
  return true;
}

bool Container::OnMouseMove(KivPoint point, uint32_t keys) {
  return Deliver([&](View& root) { return root.FireMouseMove(point, keys); });
}

bool Container::OnMouseWheel(KivPoint point, uint32_t keys, int32_t delta) {
  return Deliver([&](View& root) {
    if (root.HitTest(point + root.GetPos()) && root.FireMouseWheel(point, keys, delta)) return true;
    const RefPtr focused = GetUsableFocus(root);
    return focused && focused->FireMouseWheel(point - focused->GetRootRect().Origin(), keys, delta);
  });
}

void Container::OnMouseEnter() {
  Deliver([](View& root) { root.FireMouseEnter(); });
}

void Container::OnMouseLeave() {
  Deliver([](View& root) { root.FireMouseLeave(); });
}

void Container::OnKeyDown(uint32_t code, uint32_t repeats, uint32_t flags) {
  Deliver([&](View& root) {
    if (const RefPtr focused = GetUsableFocus(root)) focused->FireKeyDown(code, repeats, flags);
  });
}

void Container::OnKeyUp(uint32_t code, uint32_t repeats, uint32_t flags) {
  Deliver([&](View& root) {
    if (const RefPtr focused = GetUsableFocus(root)) focused->FireKeyUp(code, repeats, flags);
  });
}

}  // namespace Kiv
