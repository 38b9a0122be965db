/*
 * Pairs a bitmap with a canvas scaled to logical units. Resize makes the pair, callers draw
 * through the canvas and set the valid flag, and DrawTo copies the bitmap out without looking at
 * that flag.
 */
#include "app/view/SurfaceCache.h"

namespace Kiv {

void SurfaceCache::Resize(KivSize size, float scale) {
  const KivSize pixels = PixelScale::ToPixelSize(size, scale);
  // Compared in pixels: at scale 0.5, widths 10 and 11 both give 5, so the picture and its valid
  // flag stay.
  if (HasBitmap() && bitmap_->GetSize() == pixels) return;
  Release();
  bitmap_ = Graphic::Bitmap::Create(pixels);
  if (!bitmap_) return;
  canvas_ = std::make_unique<Graphic::Canvas>(bitmap_);
  canvas_->Scale(scale, scale);
}

void SurfaceCache::Release() {
  canvas_ = nullptr;
  bitmap_ = nullptr;
  valid_ = false;
}

void SurfaceCache::DrawTo(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, const KivRect& destination,
                          uint8_t alpha, bool opaque) const {
  if (!HasBitmap()) return;
  const Graphic::ScopedSave save(canvas);
  canvas.Translate(origin);
  canvas.ClipRect(clip);
  SetBitmapPaint(canvas, alpha, opaque);
  // A view may be painted again in parts.
  canvas.DrawCopy(*bitmap_, destination);
}

// kSrc replaces what lies below, so it needs full alpha and an opaque bitmap.
void SetBitmapPaint(Graphic::Canvas& canvas, uint8_t alpha, bool opaque) {
  if (alpha < 255) {
    canvas.SetAlpha(alpha);
  } else if (opaque) {
    canvas.SetBlendMode(Graphic::BlendMode::kSrc);
  }
}

}  // namespace Kiv
