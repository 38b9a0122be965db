#pragma once

#include <memory>

#include "app/view/PixelScale.h"
#include "app/view/UIObject.h"
#include "controls/Gradient.h"
#include "graphics/Canvas.h"
#include "graphics/Path.h"

namespace Kiv {

/// An object that scripts draw on. It keeps the picture, and each drawing call repaints only what it touched.
///
/// Coordinates are logical units, and the calls mean what they do in Graphic::Canvas and Graphic::Path. A resize loses
/// the picture, the path and all settings but the fill and stroke colours. While the object's pixels, or those of an
/// object that it draws, do not fit in memory, the calls throw std::bad_alloc.
class Canvas final : public UIObject {
 public:
  static constexpr const char* kTypeName = "Canvas";

  Canvas();
  ~Canvas() override;

  // The path. It stays after it has been used.

  void BeginPath() { GetPath().Begin(); }
  void ClosePath() { GetPath().Close(); }
  void MoveTo(float x, float y) { GetPath().MoveTo(x, y); }
  void LineTo(float x, float y) { GetPath().LineTo(x, y); }
  void QuadraticCurveTo(float cx, float cy, float x, float y) { GetPath().QuadraticCurveTo(cx, cy, x, y); }
  void BezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    GetPath().BezierCurveTo(c1x, c1y, c2x, c2y, x, y);
  }
  void ArcTo(float x1, float y1, float x2, float y2, float radius) { GetPath().ArcTo(x1, y1, x2, y2, radius); }
  void Arc(float cx, float cy, float radius, float start, float end, bool anticlockwise) {
    GetPath().AddArc(cx, cy, radius, start, end, anticlockwise);
  }
  void Rectangle(float x, float y, float width, float height) { GetPath().AddRectangle(x, y, width, height); }
  void Ellipse(float x, float y, float width, float height) { GetPath().AddEllipse(x, y, width, height); }
  void Circle(float cx, float cy, float radius) { GetPath().AddCircle(cx, cy, radius); }

  void Fill();
  void Stroke();
  void Clip() { GetPainter().ClipPath(GetPath()); }

  /// What Fill and Stroke paint with. A gradient is kept, so stops that are added later count; a colour replaces it.
  void SetFillColor(Graphic::Color color);
  void SetFillGradient(const Gradient& gradient);
  void SetStrokeColor(Graphic::Color color);
  void SetStrokeGradient(const Gradient& gradient);

  // Shapes that are drawn at once, with the draw colour or gradient and in the draw mode.

  void DrawLine(float x0, float y0, float x1, float y1);
  void DrawRectangle(float x, float y, float width, float height);
  void DrawEllipse(float x, float y, float width, float height);
  void DrawCircle(float cx, float cy, float radius);

  void SetDrawColor(Graphic::Color color);
  void SetDrawGradient(const Gradient& gradient) { GetPainter().SetGradient(gradient.GetHandle()); }
  void SetDrawMode(uint8_t mode) { GetPainter().SetDrawStyle(Graphic::DrawStyle{mode}); }

  /// Scales a picture of any object into a box. That may be this canvas, or a view around it.
  void DrawView(UIObject& object, KivPoint position, KivSize size);

  void Clear();
  void ClearRect(KivRect rect);

  // Settings for all drawing.

  void Save() { GetPainter().Save(); }
  void Restore() { GetPainter().Restore(); }
  void Translate(float dx, float dy) { GetPainter().Translate(dx, dy); }
  void Scale(float sx, float sy) { GetPainter().Scale(sx, sy); }
  void Rotate(float radians) { GetPainter().Rotate(radians); }

  void SetGlobalAlpha(uint8_t alpha) { GetPainter().SetAlpha(alpha); }
  void SetGlobalBlendMode(uint8_t mode) { GetPainter().SetBlendMode(Graphic::BlendMode{mode}); }
  void SetLineDashStyle(uint8_t style) { GetPainter().SetLineDashStyle(Graphic::DashStyle{style}); }
  void SetStrokeCap(uint8_t cap) { GetPainter().SetStrokeCap(Graphic::StrokeCap{cap}); }
  void SetStrokeJoin(uint8_t join) { GetPainter().SetStrokeJoin(Graphic::StrokeJoin{join}); }
  void SetStrokeWidth(float width) { GetPainter().SetStrokeWidth(width); }

  RefPtr<Gradient> CreateLinearGradient(float x0, float y0, float x1, float y1) const;
  RefPtr<Gradient> CreateRadialGradient(float x0, float y0, float r0, float x1, float y1, float r1) const;

  bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) override;

 private:
  struct Surface;
  struct Box;

  bool HandleMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  void HandleResize(KivSize old_size, KivSize new_size) override;

  Surface& EnsureSurface();
  Graphic::Canvas& GetPainter();
  Graphic::Path& GetPath();

  void DrawPath(Graphic::DrawStyle style, Graphic::Color color, const Gradient* gradient);

  // These take the painter's coordinates. They reach the host, which may resize the canvas, so they come last.
  void InvalidateOutlined(const Box& box);
  void InvalidateDrawn(const KivRect& rect);

  const float scale_ = PixelScale::Get();
  Graphic::Color fill_color_ = 0xFF000000;
  Graphic::Color stroke_color_ = 0xFF000000;
  std::unique_ptr<Surface> surface_;
};

}  // namespace Kiv
