#pragma once

#include "foundation/RefCounted.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

namespace Kiv {

/// A decoded image, shared by everything in an application that shows it. Its pixels never change.
///
/// They may cover only a part of the picture, which is transparent around them, so that a file whose picture is large
/// and mostly empty costs no more memory than what it shows.
class BitmapRef final : public RefCounted {
 public:
  /// A picture whose pixels are all in `bitmap`.
  BitmapRef(RefPtr<Graphic::Bitmap> bitmap, bool opaque)
      : bitmap_(std::move(bitmap)), size_(bitmap_->GetSize()), covered_(KivRect::At({}, size_)), opaque_(opaque) {}
  /// A picture of `size` that is transparent but where `bitmap` lies, with its top left corner at `origin`.
  BitmapRef(RefPtr<Graphic::Bitmap> bitmap, KivSize size, KivPoint origin)
      : bitmap_(std::move(bitmap)), size_(size), covered_(KivRect::At(origin, bitmap_->GetSize())), opaque_(false) {}

  KivSize GetSize() const { return size_; }
  /// Whether the bitmap holds the whole picture.
  bool HasAllPixels() const { return covered_ == KivRect::At({}, size_); }
  /// The pixels of the part that is not transparent.
  const Graphic::Bitmap& GetBitmap() const { return *bitmap_; }

  /// Scales the part `source` of the picture into `destination`, as Graphic::Canvas::DrawBitmap does, or as
  /// DrawBitmapPiece does for a `piece`, which reads nothing beyond `source`.
  void Draw(Graphic::Canvas& canvas, const KivRect& source, const KivRect& destination, bool piece = false) const;

  /// Whether the image has no transparency, so that it can be copied in place of blended.
  bool IsOpaque() const { return opaque_; }

 private:
  const RefPtr<Graphic::Bitmap> bitmap_;
  const KivSize size_;
  const KivRect covered_;
  const bool opaque_;
};

}  // namespace Kiv
