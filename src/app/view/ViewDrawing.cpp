#include <algorithm>
#include <cmath>

#include "app/view/View.h"
#include "graphics/Canvas.h"

// A view draws its descendant views at an offset into the canvas that it was given, rather than moving the canvas for
// each: a save, a translation and a restore cost more than filling a small view. Only what else draws, an image or a
// surface, an object that is not a view, moves the canvas, inside a save that it makes anyway.
namespace Kiv {

bool View::Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) {
  return DrawAt(canvas, {}, clip, parent_alpha);
}

bool View::DrawAt(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t parent_alpha) {
  if (!GetVisible() || parent_alpha == 0) return false;
  const uint8_t alpha = GetEnable() ? CombineAlpha(parent_alpha) : CombineAlpha(parent_alpha) / 2;
  if (alpha == 0) return true;

  if (!NeedsAlphaSurface()) {
    if (alpha_surface_.HasBitmap()) alpha_surface_.Release();
    DrawContent(canvas, origin, clip, alpha);
  } else if (!DrawThroughSurface(canvas, origin, clip, alpha)) {
    // A view that is too large for a surface is better drawn piece by piece than not at all.
    DrawContent(canvas, origin, clip, alpha);
  }
  if (!GetParent()) DrawFloating(canvas, origin, clip, alpha);
  return true;
}

void View::ReleaseCache() {
  alpha_surface_.Release();
  texture_surface_.Release();
  for (UIObject* child = GetFirstChild(); child; child = child->GetNextSibling()) child->ReleaseCache();
}

bool View::DrawThroughSurface(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) {
  if (!alpha_surface_.HasBitmap()) alpha_surface_.Resize(GetSize());
  Graphic::Canvas* const surface = alpha_surface_.GetCanvas();
  if (!surface) return false;

  const KivRect damage = alpha_surface_.IsValid() ? KivRect::Intersect(surface_damage_, GetBounds()) : GetBounds();
  if (!damage.IsEmpty()) {
    if (!opaque_) surface->Clear(damage);
    DrawContent(*surface, {}, damage, 255);
  }
  surface_damage_ = {};
  alpha_surface_.SetValid(true);
  // The picture now holds the textures, and a part that was mended only borrowed their own.
  if (PixelScale::Get() == std::ceil(PixelScale::Get())) texture_surface_.Release();
  alpha_surface_.DrawTo(canvas, origin, clip, GetBounds(), alpha, opaque_);
  return true;
}

void View::DrawContent(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) {
  if (!textures_.empty()) {
    if (!NeedsTextureSurface(clip) || !DrawTexturesThroughSurface(canvas, origin, clip, alpha)) {
      DrawTextures(canvas, origin, clip, alpha);
    }
  }
  for (UIObject* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    const KivRect rect = child->GetRect() - relative_pos_;
    const KivRect shown = KivRect::Intersect(rect, clip);
    if (shown.IsEmpty() || !child->GetVisible() || child->GetAlpha() == 0 || FloatsAbove(*child)) continue;
    DrawChild(canvas, *child, origin + rect.Origin(), shown - rect.Origin(), alpha);
  }
}

void View::DrawChild(Graphic::Canvas& canvas, UIObject& child, KivPoint origin, const KivRect& clip, uint8_t alpha) {
  if (View* const view = child.AsView()) {
    view->DrawAt(canvas, origin, clip, alpha);
    return;
  }
  const Graphic::ScopedSave save(canvas);
  canvas.Translate(origin);
  child.Draw(canvas, clip, alpha);
}

// How a scaled image is rounded depends on the clip, so it is always scaled whole and only copied in parts. A view with
// a picture of its own, layered or translucent, keeps its textures whole in that, and scales them apart only to mend a
// part of it. At a fractional scale the edges of regions would also fall between pixels and show as seams.
bool View::NeedsTextureSurface(const KivRect& clip) const {
  const bool fractional = PixelScale::Get() != std::ceil(PixelScale::Get());
  const bool whole = NeedsAlphaSurface() && KivRect::Intersect(clip, GetBounds()) == GetBounds();
  return std::ranges::any_of(textures_, [&](const RefPtr<Texture>& texture) {
    return texture->GetVisible() && (fractional || (texture->HasImage() && !whole));
  });
}

bool View::DrawTexturesThroughSurface(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) {
  if (!texture_surface_.HasBitmap()) texture_surface_.Resize(GetSize(), std::ceil(PixelScale::Get()));
  Graphic::Canvas* const surface = texture_surface_.GetCanvas();
  if (!surface) return false;

  if (!texture_surface_.IsValid()) DrawTextures(*surface, {}, GetBounds(), 255);
  texture_surface_.SetValid(true);
  texture_surface_.DrawTo(canvas, origin, clip, GetBounds(), alpha, opaque_);
  return true;
}

void View::DrawTextures(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) const {
  const KivRect shown = KivRect::Intersect(GetBounds(), clip);
  if (shown.IsEmpty()) return;
  for (const RefPtr<Texture>& texture : textures_) {
    if (texture->GetVisible()) texture->Draw(canvas, origin, shown, GetSize(), alpha);
  }
}

}  // namespace Kiv
