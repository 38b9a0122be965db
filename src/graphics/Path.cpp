#include "graphics/Path.h"

#include <cmath>

#include "graphics/SkiaSupport.h"
#include "include/core/SkPath.h"

namespace Kiv::Graphic {
namespace {

// Skia adds a verb and then its points, each to an array of its own, so one that runs out of memory in between leaves
// the path out of step with itself. Such a path is emptied before the failure goes on to the caller.
void Grow(SkPath& path, const auto& edit) {
  try {
    edit(path);
  } catch (...) {
    path.reset();
    throw;
  }
}

}  // namespace

Path::Path() : path_(std::make_unique<SkPath>()) {}

Path::~Path() = default;

void Path::Begin() { path_->rewind(); }

void Path::Close() {
  Grow(*path_, [](SkPath& path) { path.close(); });
}

void Path::MoveTo(float x, float y) {
  Grow(*path_, [&](SkPath& path) { path.moveTo(x, y); });
}

void Path::LineTo(float x, float y) {
  Grow(*path_, [&](SkPath& path) { path.lineTo(x, y); });
}

void Path::QuadraticCurveTo(float cx, float cy, float x, float y) {
  Grow(*path_, [&](SkPath& path) { path.quadTo(cx, cy, x, y); });
}

void Path::BezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  Grow(*path_, [&](SkPath& path) { path.cubicTo(c1x, c1y, c2x, c2y, x, y); });
}

void Path::ArcTo(float x1, float y1, float x2, float y2, float radius) {
  Grow(*path_, [&](SkPath& path) { path.arcTo(x1, y1, x2, y2, radius); });
}

void Path::AddArc(float cx, float cy, float radius, float start, float end, bool anticlockwise) {
  constexpr float kTurn = 360;
  const SkRect oval{cx - radius, cy - radius, cx + radius, cy + radius};
  // Skia nudges the end of a nearly full arc until it differs from the start, which a large angle never does.
  const float from = std::fmod(ToDegrees(start), kTurn);
  float sweep = ToDegrees(end - start);
  if (!std::isfinite(from) || !std::isfinite(sweep)) return;

  Grow(*path_, [&](SkPath& path) {
    if (std::abs(sweep) >= kTurn) {
      path.arcTo(oval, from, 0, /*forceMoveTo=*/false);
      path.addOval(oval);
      path.arcTo(oval, from + sweep, 0, /*forceMoveTo=*/true);
      return;
    }
    if (anticlockwise && sweep > 0) sweep -= kTurn;
    if (!anticlockwise && sweep < 0) sweep += kTurn;
    path.arcTo(oval, from, sweep, /*forceMoveTo=*/false);
  });
}

void Path::AddCircle(float cx, float cy, float radius) {
  Grow(*path_, [&](SkPath& path) { path.addCircle(cx, cy, radius); });
}

void Path::AddEllipse(float x, float y, float width, float height) {
  Grow(*path_, [&](SkPath& path) { path.addOval(SkRect::MakeXYWH(x, y, width, height)); });
}

void Path::AddRectangle(float x, float y, float width, float height) {
  Grow(*path_, [&](SkPath& path) { path.addRect(SkRect::MakeXYWH(x, y, width, height)); });
}

void Path::AddRoundRect(float x, float y, float width, float height, float rx, float ry) {
  Grow(*path_, [&](SkPath& path) { path.addRoundRect(SkRect::MakeXYWH(x, y, width, height), rx, ry); });
}

KivRect Path::GetBounds() const { return FromSkia(path_->getBounds().roundOut()); }

}  // namespace Kiv::Graphic
