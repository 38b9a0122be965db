#pragma once

#include "foundation/RefCounted.h"
#include "graphics/Bitmap.h"

namespace Kiv {

/// A decoded image, shared by everything in an application that shows it. Its pixels never change.
class BitmapRef final : public RefCounted {
 public:
  BitmapRef(RefPtr<Graphic::Bitmap> bitmap, bool opaque) : bitmap_(std::move(bitmap)), opaque_(opaque) {}

  const Graphic::Bitmap& GetBitmap() const { return *bitmap_; }

  /// Whether the image has no transparency, so that it can be copied in place of blended.
  bool IsOpaque() const { return opaque_; }

 private:
  const RefPtr<Graphic::Bitmap> bitmap_;
  const bool opaque_;
};

}  // namespace Kiv
