/*
 * Plays the host of a container: input goes in through the entry points, and the two callbacks
 * record the invalidations and rectangles that come back. An invalidation sets the dirty rectangle
 * which the next Paint hands to the container, while a change of size drops the picture, so that
 * Paint makes a new one. The mouse methods share one mask of held buttons, which goes along with
 * each event but the leave.
 */
#include "support/FakeSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Application.h"
#include "app/view/CustomContainer.h"
#include "graphics/Handles.h"

namespace Kiv::Testing {

FakeSurface::FakeSurface(View& root) {
  const ContainerHostCallbacks host = {this, OnInvalidate, OnSetRect};
  handle_ = kivCreateContainer(&entries_, &host);
  // A view with an application is registered there before it is bound; one without is set on the
  // container directly.
  if (Application* const application = root.GetApplication()) {
    application->AddRootView(&root, nullptr);
    EXPECT_TRUE(application->BindRootView(&root, FromHandle(handle_)));
  } else {
    FromHandle(handle_)->SetRootView(&root);
  }
}

// The application may keep the container, which must not call this host any more.
FakeSurface::~FakeSurface() {
  FromHandle(handle_)->SetRootView(nullptr);
  kivDestroyContainer(handle_);
}

const Graphic::Bitmap& FakeSurface::Paint() {
  if (!picture_) {
    const KivSize pixels = PixelScale::ToPixelSize(size_);
    // A view that has no size yet still gets a bitmap of one pixel by one.
    picture_ = Graphic::Bitmap::Create({std::max(pixels.width, 1), std::max(pixels.height, 1)});
    dirty_ = KivRect::At({}, size_);
  }
  // Emptied before the entry point is called, so that an invalidation raised while painting is
  // kept for the next Paint.
  const KivRect dirty = std::exchange(dirty_, {});
  const CanvasHandle canvas = kivCreateContainerCanvasFromBitmap(Graphic::ToHandle(picture_.get()));
  entries_.paint(handle_, canvas, dirty.left, dirty.top, dirty.right, dirty.bottom);
  kivCanvasDestroy(canvas);
  return *picture_;
}

const Graphic::Bitmap& FakeSurface::PaintAll() {
  picture_ = nullptr;
  return Paint();
}

void FakeSurface::Move(KivPoint point) { entries_.mouseMove(handle_, point.x, point.y, buttons_); }

void FakeSurface::Press(KivPoint point, uint32_t button) {
  // The mask changes before the event is sent: a press already includes its own button, and a
  // release no longer does.
  buttons_ |= button;
  entries_.mouseDown(handle_, point.x, point.y, button, buttons_);
}

void FakeSurface::Release(KivPoint point, uint32_t button) {
  buttons_ &= ~button;
  entries_.mouseUp(handle_, point.x, point.y, button, buttons_);
}

void FakeSurface::Click(KivPoint point, uint32_t button) {
  Move(point);
  Press(point, button);
  Release(point, button);
  entries_.click(handle_, point.x, point.y, button, buttons_);
}

void FakeSurface::Wheel(KivPoint point, int32_t delta) {
  entries_.mouseWheel(handle_, point.x, point.y, buttons_, delta);
}

void FakeSurface::Leave() {
  buttons_ = 0;
  entries_.mouseLeave(handle_);
}

void FakeSurface::Key(uint32_t code) {
  entries_.keyDown(handle_, code, 1, 0);
  entries_.keyUp(handle_, code, 1, 0);
}

void FakeSurface::OnInvalidate(void* user, int left, int top, int right, int bottom) {
  auto& surface = *static_cast<FakeSurface*>(user);
  surface.dirty_ = surface.invalidations_.emplace_back(KivRect{left, top, right, bottom});
  if (surface.on_invalidate) surface.on_invalidate();
}

void FakeSurface::OnSetRect(void* user, int left, int top, int right, int bottom) {
  auto& surface = *static_cast<FakeSurface*>(user);
  const KivSize size = surface.wanted_rects_.emplace_back(KivRect{left, top, right, bottom}).Size();
  // Only the size counts: going from (0, 0, 10, 10) to (5, 5, 15, 15) keeps the picture.
  if (std::exchange(surface.size_, size) != size) surface.picture_ = nullptr;
}

}  // namespace Kiv::Testing
