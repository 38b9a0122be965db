/*
 * Loads a picture from a source and paints it into the object's box. SetValue and Reload lead to
 * Load, and the loader's completed signal leads to OnLoadCompleted, which applies autosize, asks
 * for a repaint and raises load_event or error_event. Draw keeps the scaled picture in surface_
 * for later paints, unless the picture lacks some of its pixels. A load, a resize or a new stretch
 * mode drops that copy, as it fits just one picture, size and mode.
 */
#include "controls/Image.h"

#include <algorithm>

#include "app/view/ScriptBridge.h"

namespace Kiv {
namespace {

constexpr ScriptEvent<Image> kImageScriptBridge[] = {
    {"OnLoad", Bridge<&Image::load_event>},
    {"OnError", Bridge<&Image::error_event>},
};

// Which part of a picture goes where in the object.
struct Placement {
  KivRect source;
  KivRect destination;
};

// Keeps the proportions and never enlarges. A picture of 200 x 100 in a box of 100 x 100 compares
// 20000 with 10000, so the width becomes 100 and the height 10000 / 200 = 50. Place turns empty
// boxes away first, which keeps the divisors above zero.
KivSize ShrinkToFit(KivSize picture, KivSize box) {
  if (picture.width <= box.width && picture.height <= box.height) return picture;
  const int64_t width_scaled = int64_t{picture.width} * box.height;
  const int64_t height_scaled = int64_t{picture.height} * box.width;
  if (width_scaled > height_scaled) return {box.width, static_cast<int32_t>(height_scaled / picture.width)};
  return {static_cast<int32_t>(width_scaled / picture.height), box.height};
}

KivRect Centre(KivSize size, KivSize box) {
  return KivRect::At({(box.width - size.width) / 2, (box.height - size.height) / 2}, size);
}

Placement Place(KivSize picture, KivSize box, Image::Stretch stretch) {
  if (box.width <= 0 || box.height <= 0) return {};
  switch (stretch) {
    case Image::Stretch::kNone: {
      // A larger picture loses its right and bottom parts. One of 300 x 50 in a box of 100 x 100
      // shows 100 x 50, placed 25 down.
      const KivSize shown{std::min(picture.width, box.width), std::min(picture.height, box.height)};
      return {KivRect::At({}, shown), Centre(shown, box)};
    }
    case Image::Stretch::kFit:
      return {KivRect::At({}, picture), Centre(ShrinkToFit(picture, box), box)};
    case Image::Stretch::kFill:
      return {KivRect::At({}, picture), KivRect::At({}, box)};
  }
  // Reached when the mode is none of the three, which a number from an attribute can be. Nothing
  // is placed then.
  return {};
}

}  // namespace

Image::Image() : UIObject(kTypeName) { loader_.completed.Connect<&Image::OnLoadCompleted>(this); }

void Image::AddEventListener(std::string_view event_name, const LuaRef& function) {
  UIObject::AddEventListener(event_name, function);
  AddScriptListener(kImageScriptBridge, *this, image_listeners_, event_name, function);
}

void Image::RemoveEventListener(std::string_view event_name) {
  UIObject::RemoveEventListener(event_name);
  image_listeners_.Remove(event_name);
}

KivData Image::GetValue() { return RaiseGetValue(source_); }

void Image::SetValue(const KivData& value) {
  // Keeps the image alive while listeners run, since the fields are used after them.
  const RefPtr self(this);
  const KivData accepted = RaiseSetValue(value);
  if (!accepted.IsStringOrNumber()) return;
  source_ = accepted.GetString();
  Load();
}

void Image::Load() {
  const UpdateLockHolder lock(*this);
  loader_.Release();
  // Draw reuses a surface that is still valid, so one left here would go on showing the old
  // picture.
  ReleaseCache();
  loader_.SetApplication(GetApplication());
  // A copy, because a listener may set another source before this returns.
  loader_.Load(std::string(source_));
  Update();
}

void Image::Reload() {
  if (!source_.empty()) Load();
}

void Image::SetStretch(Stretch stretch) {
  // Stores the new mode and compares the old one with it. An unchanged mode keeps the cache.
  if (std::exchange(stretch_, stretch) == stretch) return;
  ReleaseCache();
  Update();
}

bool Image::Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) {
  const BitmapRef* const picture = loader_.GetBitmapRef();
  if (!picture) return false;
  const auto [source, destination] = Place(picture->GetSize(), GetSize(), stretch_);
  if (!picture->HasAllPixels()) {
    // A surface would take as many pixels as the picture has room for, and most of them would stay transparent.
    const Graphic::ScopedSave save(canvas);
    canvas.ClipRect(clip);
    SetBitmapPaint(canvas, CombineAlpha(parent_alpha), false);
    picture->Draw(canvas, source, destination);
    return true;
  }

  if (!surface_.HasBitmap()) surface_.Resize(destination.Size());
  if (Graphic::Canvas* const surface = surface_.GetCanvas(); surface && !surface_.IsValid()) {
    // Replaces the surface's pixels, transparency included, instead of blending with them.
    surface->SetBlendMode(Graphic::BlendMode::kSrc);
    picture->Draw(*surface, source, KivRect::At({}, destination.Size()));
    surface_.SetValid(true);
  }
  // Alpha is applied here and is not part of the cached pixels, so a fade needs no new scaling.
  surface_.DrawTo(canvas, clip, destination, CombineAlpha(parent_alpha), picture->IsOpaque());
  return true;
}

void Image::HandleResize(KivSize old_size, KivSize new_size) {
  ReleaseCache();
  UIObject::HandleResize(old_size, new_size);
}

void Image::ApplyAutoSize() {
  if (const BitmapRef* const picture = loader_.GetBitmapRef()) TakeNaturalSize(picture->GetSize());
}

void Image::OnLoadCompleted() {
  // Taken first, so that the event tells of this load even if a call below leads to another.
  const bool loaded = loader_.GetBitmapRef() != nullptr;
  if (GetAutoSize()) ApplyAutoSize();
  Update();
  (loaded ? load_event : error_event).Raise(this);
}

}  // namespace Kiv
