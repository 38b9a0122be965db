#pragma once

#include <kiv/container.h>

#include <functional>
#include <vector>

#include "app/view/View.h"
#include "graphics/Bitmap.h"

namespace Kiv::Testing {

/// A host that shows one root view through the container interface. Link kiv_test_surface.
///
///     FakeSurface surface(root);
///     surface.Click({5, 5});
///     EXPECT_EQ(PixelAt(surface.Paint(), 5, 5), kRed);
class FakeSurface {
 public:
  /// Binds the view through its application, if it has one.
  explicit FakeSurface(View& root);
  FakeSurface(const FakeSurface&) = delete;
  FakeSurface& operator=(const FakeSurface&) = delete;
  ~FakeSurface();

  KivContainer* Handle() const { return handle_; }
  const ContainerEntryPoints& Entries() const { return entries_; }

  /// What the two callbacks were given since the last call.
  std::vector<KivRect> TakeInvalidations() { return std::exchange(invalidations_, {}); }
  std::vector<KivRect> TakeWantedRects() { return std::exchange(wanted_rects_, {}); }
  /// Runs inside every invalidate callback.
  std::function<void()> on_invalidate;

  /// Repaints only what was invalidated, as a host does, and answers the picture. It has the root view's size at the
  /// pixel scale, and is painted whole when that has changed.
  const Graphic::Bitmap& Paint();
  /// Paints a new picture from nothing.
  const Graphic::Bitmap& PaintAll();

  // The key flags follow the buttons that are down.
  void Move(KivPoint point);
  void Press(KivPoint point, uint32_t button = KIV_MOUSE_LEFT);
  void Release(KivPoint point, uint32_t button = KIV_MOUSE_LEFT);
  /// All that a real click sends: a move, the press, the release and the click.
  void Click(KivPoint point, uint32_t button = KIV_MOUSE_LEFT);
  void Wheel(KivPoint point, int32_t delta);
  void Leave();
  /// The key goes down and up.
  void Key(uint32_t code);

 private:
  static void OnInvalidate(void* user, int left, int top, int right, int bottom);
  static void OnSetRect(void* user, int left, int top, int right, int bottom);

  ContainerEntryPoints entries_{};
  KivContainer* handle_ = nullptr;
  std::vector<KivRect> invalidations_;
  std::vector<KivRect> wanted_rects_;
  KivRect dirty_;
  KivSize size_;
  RefPtr<Graphic::Bitmap> picture_;
  uint32_t buttons_ = 0;
};

}  // namespace Kiv::Testing
