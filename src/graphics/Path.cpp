#include "graphics/Path.h"

#include <cmath>

#include "graphics/SkiaSupport.h"
#include "include/core/SkPath.h"

namespace Kiv::Graphic {

Path::Path() : path_(std::make_unique<SkPath>()) {}

Path::~Path() = default;

void Path::Begin() { path_->rewind(); }

void Path::Close() { path_->close(); }

void Path::MoveTo(float x, float y) { path_->moveTo(x, y); }

void Path::LineTo(float x, float y) { path_->lineTo(x, y); }

void Path::QuadraticCurveTo(float cx, float cy, float x, float y) { path_->quadTo(cx, cy, x, y); }

void Path::BezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  path_->cubicTo(c1x, c1y, c2x, c2y, x, y);
}

void Path::ArcTo(float x1, float y1, float x2, float y2, float radius) { path_->arcTo(x1, y1, x2, y2, radius); }

void Path::AddArc(float cx, float cy, float radius, float start, float end, bool anticlockwise) {
  constexpr float kTurn = 360;
  const SkRect oval{cx - radius, cy - radius, cx + radius, cy + radius};
  // Skia nudges the end of a nearly full arc until it differs from the start, which a large angle never does.
  const float from = std::fmod(ToDegrees(start), kTurn);
  float sweep = ToDegrees(end - start);
  if (!std::isfinite(from) || !std::isfinite(sweep)) return;

  if (std::abs(sweep) >= kTurn) {
    path_->arcTo(oval, from, 0, /*forceMoveTo=*/false);
    path_->addOval(oval);
    path_->arcTo(oval, from + sweep, 0, /*forceMoveTo=*/true);
    return;
  }
  if (anticlockwise && sweep > 0) sweep -= kTurn;
  if (!anticlockwise && sweep < 0) sweep += kTurn;
  path_->arcTo(oval, from, sweep, /*forceMoveTo=*/false);
}

void Path::AddCircle(float cx, float cy, float radius) { path_->addCircle(cx, cy, radius); }

void Path::AddEllipse(float x, float y, float width, float height) {
  path_->addOval(SkRect::MakeXYWH(x, y, width, height));
}

void Path::AddRectangle(float x, float y, float width, float height) {
  path_->addRect(SkRect::MakeXYWH(x, y, width, height));
}

void Path::AddRoundRect(float x, float y, float width, float height, float rx, float ry) {
  path_->addRoundRect(SkRect::MakeXYWH(x, y, width, height), rx, ry);
}

KivRect Path::GetBounds() const { return FromSkia(path_->getBounds().roundOut()); }

}  // namespace Kiv::Graphic
