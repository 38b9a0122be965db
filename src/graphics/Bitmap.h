#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Geometry.h"
#include "foundation/RefCounted.h"
#include "graphics/PixelView.h"

class SkImage;

namespace Kiv::Graphic {

/// Premultiplied 32-bit pixels, stored as the bytes B, G, R, A. They never move, so using them needs no lock.
class Bitmap final : public RefCounted {
 public:
  /// A transparent bitmap. Null when a side is below 1 or the pixels do not fit in memory or in 2 GiB.
  static RefPtr<Bitmap> Create(KivSize size);

  /// A bitmap over the caller's memory, which must outlive it. Null for null pixels, a side below 1, more than 2 GiB,
  /// or rows that overlap or do not start on a four-byte boundary.
  static RefPtr<Bitmap> CreateFromData(void* pixels, KivSize size, int32_t row_bytes);

  KivSize GetSize() const { return {view_.width, view_.height}; }
  KivRect GetBounds() const { return {0, 0, view_.width, view_.height}; }
  const PixelView& GetPixels() const { return view_; }

  /// Turns colours into pixels in place, as decoded image data needs.
  void PreMultiply();

 private:
  friend class Canvas;
  struct Storage;

  Bitmap(const PixelView& view, std::unique_ptr<Storage> storage);
  ~Bitmap() override;

  /// The same pixels in the form that Skia draws without copying them first.
  const SkImage& GetImage() const;

  const PixelView view_;
  const std::unique_ptr<Storage> storage_;
};

}  // namespace Kiv::Graphic
