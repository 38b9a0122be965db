#include "controls/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Kiv {
namespace {

// Drops the fraction, and stops at the limits of the result. What is not a number draws nothing, so any answer will do.
int32_t Truncate(double value) {
  using Limits = std::numeric_limits<int32_t>;
  return std::isnan(value) ? 0 : static_cast<int32_t>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

// The logical rectangle around these pixels.
KivRect CoverPixels(const KivRect& pixels, double scale) {
  return {Truncate(std::floor(pixels.left / scale)), Truncate(std::floor(pixels.top / scale)),
          Truncate(std::ceil(pixels.right / scale)), Truncate(std::ceil(pixels.bottom / scale))};
}

// The pixels for a picture of that size. An empty size has none, and then every call works and draws nothing; pixels
// that do not fit in memory throw std::bad_alloc, so that the drawing that would be lost fails instead.
RefPtr<Graphic::Bitmap> CreatePixels(KivSize size, float scale) {
  const KivSize pixels = PixelScale::ToPixelSize(size, scale);
  if (pixels.width < 1 || pixels.height < 1) return nullptr;
  RefPtr<Graphic::Bitmap> bitmap = Graphic::Bitmap::Create(pixels);
  if (!bitmap) throw std::bad_alloc();
  return bitmap;
}

}  // namespace

// All that a resize loses.
struct Canvas::Surface {
  Surface(KivSize size, float scale)
      : bitmap(CreatePixels(size, scale)), painter(bitmap ? Graphic::Canvas(bitmap) : Graphic::Canvas(KivSize{})) {
    painter.Scale(scale, scale);
  }

  const RefPtr<Graphic::Bitmap> bitmap;
  Graphic::Canvas painter;
  Graphic::Path path;
  RefPtr<const Gradient> fill_gradient;
  RefPtr<const Gradient> stroke_gradient;
};

// The edges of a shape without its outline.
struct Canvas::Box {
  // Includes the unit that the far corner lies in.
  static Box Between(double x0, double y0, double x1, double y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
  }
  static Box Of(const KivRect& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.right),
            static_cast<double>(rect.bottom)};
  }

  double left, top, right, bottom;
};

Canvas::Canvas() : UIObject(kTypeName) {}

Canvas::~Canvas() = default;

void Canvas::Fill() {
  DrawPath(Graphic::DrawStyle::kFill, fill_color_, EnsureSurface().fill_gradient.get());
  InvalidateDrawn(GetPath().GetBounds());
}

void Canvas::Stroke() {
  DrawPath(Graphic::DrawStyle::kStroke, stroke_color_, EnsureSurface().stroke_gradient.get());
  InvalidateOutlined(Box::Of(GetPath().GetBounds()));
}

void Canvas::SetFillColor(Graphic::Color color) {
  EnsureSurface().fill_gradient = nullptr;
  fill_color_ = color;
}

void Canvas::SetFillGradient(const Gradient& gradient) { EnsureSurface().fill_gradient = &gradient; }

void Canvas::SetStrokeColor(Graphic::Color color) {
  EnsureSurface().stroke_gradient = nullptr;
  stroke_color_ = color;
}

void Canvas::SetStrokeGradient(const Gradient& gradient) { EnsureSurface().stroke_gradient = &gradient; }

void Canvas::DrawLine(float x0, float y0, float x1, float y1) {
  GetPainter().DrawLine(x0, y0, x1, y1);
  InvalidateOutlined(Box::Between(x0, y0, x1, y1));
}

void Canvas::DrawRectangle(float x, float y, float width, float height) {
  GetPainter().DrawRectangle(x, y, width, height);
  InvalidateOutlined(Box::Between(x, y, x + width, y + height));
}

void Canvas::DrawEllipse(float x, float y, float width, float height) {
  GetPainter().DrawEllipse(x, y, width, height);
  InvalidateOutlined(Box::Between(x, y, x + width, y + height));
}

void Canvas::DrawCircle(float cx, float cy, float radius) {
  GetPainter().DrawCircle(cx, cy, radius);
  InvalidateOutlined(Box::Between(cx - radius, cy - radius, cx + radius, cy + radius));
}

void Canvas::SetDrawColor(Graphic::Color color) {
  GetPainter().ClearGradient();
  GetPainter().SetColor(color);
}

void Canvas::DrawView(UIObject& object, KivPoint position, KivSize size) {
  Surface picture(object.GetSize(), scale_);
  if (!picture.bitmap) return;
  object.Draw(picture.painter, object.GetBounds(), 255);

  const KivRect destination = KivRect::At(position, size);
  GetPainter().DrawBitmap(*picture.bitmap, destination);
  InvalidateDrawn(destination);
}

void Canvas::Clear() {
  GetPainter().Clear();
  Update();
}

void Canvas::ClearRect(KivRect rect) {
  GetPainter().Clear(rect);
  InvalidateDrawn(rect);
}

RefPtr<Gradient> Canvas::CreateLinearGradient(float x0, float y0, float x1, float y1) const {
  return MakeRef<Gradient>(Graphic::Gradient::Linear{x0, y0, x1, y1});
}

RefPtr<Gradient> Canvas::CreateRadialGradient(float x0, float y0, float r0, float x1, float y1, float r1) const {
  return MakeRef<Gradient>(Graphic::Gradient::Radial{x0, y0, r0, x1, y1, r1});
}

bool Canvas::Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) {
  if (!surface_ || !surface_->bitmap) return false;
  const Graphic::ScopedSave save(canvas);
  canvas.ClipRect(clip);
  canvas.SetAlpha(CombineAlpha(parent_alpha));
  // Parts of it are painted again, also where a parent's clip cuts it.
  canvas.DrawCopy(*surface_->bitmap, GetBounds());
  return true;
}

bool Canvas::HandleMouseDown(KivPoint, uint32_t, uint32_t) {
  SetFocus(true);
  return false;
}

void Canvas::HandleResize(KivSize old_size, KivSize new_size) {
  surface_ = nullptr;
  UIObject::HandleResize(old_size, new_size);
}

Canvas::Surface& Canvas::EnsureSurface() {
  if (!surface_) {
    surface_ = std::make_unique<Surface>(GetSize(), scale_);
    surface_->painter.SetStrokeCap(Graphic::StrokeCap::kRound);
    surface_->painter.SetStrokeJoin(Graphic::StrokeJoin::kRound);
  }
  return *surface_;
}

Graphic::Canvas& Canvas::GetPainter() { return EnsureSurface().painter; }

Graphic::Path& Canvas::GetPath() { return EnsureSurface().path; }

void Canvas::DrawPath(Graphic::DrawStyle style, Graphic::Color color, const Gradient* gradient) {
  const Graphic::ScopedSave save(GetPainter());
  GetPainter().SetDrawStyle(style);
  if (gradient) {
    SetDrawGradient(*gradient);
  } else {
    SetDrawColor(color);
  }
  GetPainter().DrawPath(GetPath());
}

// A sharp mitred corner reaches further than the width, up to the miter limit times half of it.
void Canvas::InvalidateOutlined(const Box& box) {
  const Graphic::Canvas& painter = GetPainter();
  const double outline =
      std::max<double>(std::trunc(painter.GetStrokeWidth()), std::ceil(painter.GetStrokeReach())) + 1;
  InvalidateDrawn({Truncate(std::trunc(box.left) - outline), Truncate(std::trunc(box.top) - outline),
                   Truncate(std::trunc(box.right) + outline), Truncate(std::trunc(box.bottom) + outline)});
}

// The picture is scaled where it is drawn, and at a fractional scale a pixel of it reaches beyond its place.
void Canvas::InvalidateDrawn(const KivRect& rect) {
  const int32_t reach = PixelScale::GetFilterReach();
  const KivRect covered = CoverPixels(GetPainter().GetMapRect(rect), scale_);
  const KivRect wide = {covered.left - reach, covered.top - reach, covered.right + reach, covered.bottom + reach};
  const KivRect touched = KivRect::Intersect(covered.IsEmpty() ? covered : wide, GetBounds());
  if (!touched.IsEmpty()) Invalidate(touched);
}

}  // namespace Kiv
