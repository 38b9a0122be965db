#pragma once

#include <memory>

#include "foundation/Geometry.h"

class SkPath;

namespace Kiv::Graphic {

/// An outline of lines and curves, to fill, stroke or clip to. Angles are radians, clockwise on the screen. A path
/// with a coordinate that is not finite draws nothing.
///
/// An addition that runs out of memory throws std::bad_alloc, and leaves the path empty.
class Path {
 public:
  Path();
  ~Path();

  /// Empties the path.
  void Begin();
  void Close();

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void QuadraticCurveTo(float cx, float cy, float x, float y);
  void BezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);

  /// Rounds the corner at (x1, y1) on the way from the current point to (x2, y2).
  void ArcTo(float x1, float y1, float x2, float y2, float radius);

  /// An arc that a line joins to the current point. Angles a full turn or more apart give a whole clockwise circle.
  void AddArc(float cx, float cy, float radius, float start, float end, bool anticlockwise);

  /// Each of these adds a closed, clockwise contour.
  void AddCircle(float cx, float cy, float radius);
  void AddEllipse(float x, float y, float width, float height);
  void AddRectangle(float x, float y, float width, float height);
  void AddRoundRect(float x, float y, float width, float height, float rx, float ry);

  /// The smallest rectangle around all points, control points included.
  KivRect GetBounds() const;

 private:
  friend class Canvas;

  const std::unique_ptr<SkPath> path_;
};

}  // namespace Kiv::Graphic
