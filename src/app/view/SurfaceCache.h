#pragma once

#include <cstdint>
#include <memory>

#include "app/view/PixelScale.h"
#include "foundation/Geometry.h"
#include "graphics/Canvas.h"

namespace Kiv {

/// An offscreen bitmap with a canvas that draws into it in logical units, and a flag that says whether its picture is
/// up to date.
class SurfaceCache {
 public:
  /// Keeps a surface that has the right number of pixels already, and else makes a transparent one that is not valid.
  /// There is none afterwards if a side has no pixel or the pixels do not fit in memory.
  void Resize(KivSize size, float scale = PixelScale::Get());
  void Release();

  bool HasBitmap() const { return canvas_ != nullptr; }
  /// Null without a surface.
  Graphic::Canvas* GetCanvas() const { return canvas_.get(); }

  bool IsValid() const { return valid_; }
  void SetValid(bool valid) { valid_ = valid; }

  /// Scales the picture into `destination`, inside `clip`. An `opaque` one is copied in place of blended.
  void DrawTo(Graphic::Canvas& canvas, const KivRect& clip, const KivRect& destination, uint8_t alpha,
              bool opaque) const {
    DrawTo(canvas, {}, clip, destination, alpha, opaque);
  }
  /// The same with the canvas moved by `origin` first.
  void DrawTo(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, const KivRect& destination, uint8_t alpha,
              bool opaque) const;

 private:
  RefPtr<Graphic::Bitmap> bitmap_;
  std::unique_ptr<Graphic::Canvas> canvas_;
  bool valid_ = false;
};

/// Sets the canvas's paint for drawing a bitmap with `alpha`, in the fastest way that gives that result.
void SetBitmapPaint(Graphic::Canvas& canvas, uint8_t alpha, bool opaque);

}  // namespace Kiv
