/*
 * Holds a colour or an image for one background layer and tells the owning view when the layer
 * looks different. A path is only stored until SetOwner supplies the view; from then on Reload
 * hands it to the loader, whose completed event leads to OnImageLoaded. Draw then uses whatever is
 * present, the colour first and the image over it.
 */
#include "app/view/Texture.h"

#include "app/view/View.h"
#include "graphics/Canvas.h"

namespace Kiv {

Texture::Texture(Attributes attributes) : Object(kTypeName), attributes_(std::move(attributes)) {
  loader_.completed.Connect<&Texture::OnImageLoaded>(this);
}

void Texture::SetOwner(View& owner) {
  owner_ = &owner;
  // If this is the last lock on the view, its end raises no invalidation for what loading made
  // dirty, but still marks the surfaces as damaged.
  const UpdateLockHolder lock(owner, UpdateLockHolder::kDiscard);
  Reload();
}

void Texture::SetValue(std::string_view path) {
  const bool had_color = std::exchange(attributes_.color, 0) != 0;
  // The same path is loaded again only if there is neither an image nor a load in progress, as
  // after SetColor or a failed load.
  if (path == attributes_.source && (HasImage() || loader_.IsLoading())) {
    if (had_color) TellOwner();
    return;
  }
  attributes_.source = path;
  if (!owner_) return ClearImage();
  const RefPtr self(this);
  const UpdateLockHolder lock(*owner_);
  Reload();
  // Without an image yet, the owner must still repaint to lose the old picture.
  if (!HasImage()) TellOwner();
}

void Texture::SetColor(uint32_t color) {
  ClearImage();
  attributes_.color = color;
  TellOwner();
}

void Texture::SetVisible(bool visible) {
  if (std::exchange(attributes_.visible, visible) != visible) TellOwner();
}

bool Texture::IsOpaque() const {
  if (!GetVisible()) return false;
  // The top byte is the colour's alpha: 0xFF336699 gives 255. An image with regions never counts,
  // since they may leave gaps.
  return attributes_.color >> 24 == 255 || (HasImage() && loader_.GetBitmapRef()->IsOpaque() && !HasRegions());
}

void Texture::Draw(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, KivSize size, uint8_t alpha) const {
  if (alpha == 0) return;
  // Filling just the clip keeps the edges on whole pixels, and needs no saving of the canvas.
  if (attributes_.color != 0) {
    // The clip is in view coordinates, so the origin is added after the intersection.
    canvas.DrawColor(attributes_.color, KivRect::Intersect(clip, KivRect::At({}, size)) + origin);
  }
  if (HasImage()) DrawImage(canvas, origin, *loader_.GetBitmapRef(), clip, size, alpha);
}

void Texture::DrawImage(Graphic::Canvas& canvas, KivPoint origin, const BitmapRef& image, const KivRect& clip,
                        KivSize size, uint8_t alpha) const {
  const Graphic::ScopedSave save(canvas);
  canvas.Translate(origin);
  canvas.ClipRect(clip);
  SetBitmapPaint(canvas, alpha, image.IsOpaque());
  if (!HasRegions()) return image.Draw(canvas, KivRect::At({}, image.GetSize()), KivRect::At({}, size));

  for (const auto* regions : {&attributes_.regions, &nine_grid_regions_}) {
    for (const TextureRegion& region : *regions) {
      const KivRect destination = region.GetDestination(size);
      if (KivRect::Intersect(destination, clip).IsEmpty()) continue;
      image.Draw(canvas, region.source, destination, true);
    }
  }
}

void Texture::ClearImage() {
  loader_.Release();
  nine_grid_regions_.clear();
}

void Texture::Reload() {
  ClearImage();
  loader_.SetApplication(owner_->GetApplication());
  if (!attributes_.source.empty()) loader_.Load(attributes_.source);
}

void Texture::OnImageLoaded() {
  if (!HasImage()) return;
  if (attributes_.nine_grid != KivRect{}) {
    const KivSize image_size = loader_.GetBitmapRef()->GetSize();
    // Built only now because the cuts depend on the image's size; ClearImage drops them along with
    // the image.
    nine_grid_regions_ = TextureRegion::BuildNineGrid(attributes_.nine_grid, image_size);
  }
  TellOwner();
}

void Texture::TellOwner() {
  if (owner_) owner_->TextureChanged();
}

}  // namespace Kiv
