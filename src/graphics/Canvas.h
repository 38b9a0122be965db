#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "foundation/Geometry.h"
#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/PixelView.h"
#include "graphics/TextFormat.h"

namespace Kiv::Graphic {

class Font;
class Gradient;
class Path;

// Hosts and scripts give these as numbers, which may be cast unchecked: an unknown value acts as the first one.
enum class BlendMode : uint8_t {
  kSrcOver,
  kDstOver,
  kSrc,
  kSrcIn,
  kDstIn,
  kSrcOut,
  kDstOut,
  kSrcATop,
  kDstATop,
  kXor,
  kMultiply
};
enum class DrawStyle : int32_t { kFill, kStroke, kStrokeAndFill };
enum class StrokeCap : int32_t { kButt, kRound, kSquare };
enum class StrokeJoin : int32_t { kMiter, kRound, kBevel };
enum class DashStyle : int32_t { kSolid, kDash, kDot, kDashDot, kDashDotDot };

struct PointF {
  float x, y;
};

struct RectF {
  float left, top, right, bottom;
};

/// Draws into a bitmap through a matrix and a clip, with one current paint: colour or gradient, alpha, blend mode,
/// stroke and font. The paint starts out as a smooth, opaque black fill.
///
/// Any number is a safe argument. What cannot be drawn, such as a shape with a coordinate that is not finite, is not,
/// and an outline that would have tens of thousands of dashes is drawn solid. A call that runs out of memory throws
/// std::bad_alloc and draws nothing more. One that changes the matrix or the clip loses both as well: until the saves
/// then open are restored, the clip is empty, and after that there is neither. The saves and the paint are kept.
class Canvas {
 public:
  static constexpr size_t kMaxPolygonPoints = 4;

  /// A canvas without pixels: everything works, but drawing changes nothing. A negative side counts as 0.
  explicit Canvas(KivSize size);
  /// Draws into `bitmap`, which must not be null, and keeps it alive.
  explicit Canvas(RefPtr<Bitmap> bitmap);
  ~Canvas();

  /// Saves the matrix, the clip and the paint, but not the dash style. Returns 1 plus the number of earlier saves
  /// that are still open. Past 65536 open saves it throws std::length_error.
  int32_t Save();
  /// Undoes the latest Save. Without one it resets the paint.
  void Restore();

  void Translate(float dx, float dy);
  void Translate(KivPoint by) { Translate(static_cast<float>(by.x), static_cast<float>(by.y)); }
  void Scale(float sx, float sy);
  void Rotate(float radians);
  /// Replaces the matrix by the one that maps one to four points onto as many others. False when there is none.
  bool SetMapPolygon(std::span<const PointF> from, std::span<const PointF> to);
  /// The pixels that `rect` covers under the current matrix. Edges beyond the range of an integer stop at its limits.
  KivRect GetMapRect(const KivRect& rect) const;

  /// These narrow the clip, without smoothing its edges.
  void ClipRect(const KivRect& rect);
  void ClipPath(const Path& path);
  /// The smallest rectangle of pixels around the clip.
  KivRect GetClipBounds() const;

  /// The colour's own alpha counts only while the paint is opaque; a translucent paint keeps its alpha.
  void SetColor(Color color);
  /// Takes the place of the colour until a Restore or ClearGradient.
  void SetGradient(const Gradient& gradient);
  void ClearGradient();
  void SetAlpha(uint8_t alpha);
  uint8_t GetAlpha() const;
  void SetBlendMode(BlendMode mode);
  BlendMode GetBlendMode() const;
  /// Whether edges are anti-aliased and scaled bitmaps filtered.
  void SetSmooth(bool smooth);
  void SetFont(const Font& font);

  void SetDrawStyle(DrawStyle style);
  /// 0 is a hairline: one pixel wide under any matrix.
  void SetStrokeWidth(float width);
  float GetStrokeWidth() const;
  /// How far past a shape's outline a stroke of the current width, cap and join may paint: half the width, more at a
  /// mitred corner or a square cap, and a pixel for a hairline.
  float GetStrokeReach() const;
  void SetStrokeCap(StrokeCap cap);
  void SetStrokeJoin(StrokeJoin join);
  /// Dashes that follow the stroke width and always have round caps.
  void SetLineDashStyle(DashStyle style);
  /// Lengths that are on and off in turn, until the dash style, the stroke width or the cap (unless it becomes round)
  /// is next changed. A pattern that cannot be used draws solid.
  void SetLineDashPattern(std::span<const float> intervals);

  /// Makes the clip, or the part of it in `rect`, transparent.
  void Clear();
  void Clear(const KivRect& rect);
  /// Blends `color` over the whole clip, whatever the paint says.
  void DrawColor(Color color);
  /// Fills `rect` with `color` in the paint's blend mode, without smoothing its edges.
  void DrawColor(Color color, const KivRect& rect);

  void DrawPoint(float x, float y);
  void DrawLine(float x0, float y0, float x1, float y1);
  void DrawRectangle(float x, float y, float width, float height);
  void DrawRectangle(const KivRect& rect);
  void DrawRoundRect(float x, float y, float width, float height, float rx, float ry);
  void DrawEllipse(float x, float y, float width, float height);
  void DrawCircle(float cx, float cy, float radius);
  void DrawPath(const Path& path);

  /// Scales the bitmap, or its part `source`, into `destination`. It may be the one that this canvas draws into.
  /// Filtering may read a pixel beyond `source`.
  void DrawBitmap(const Bitmap& bitmap, const KivRect& destination);
  void DrawBitmap(const Bitmap& bitmap, const KivRect& source, const KivRect& destination);
  /// The same, reading nothing beyond `source`: a piece cut from a picture takes none of its neighbours' colours.
  void DrawBitmapPiece(const Bitmap& bitmap, const KivRect& source, const KivRect& destination);
  /// Either of them into a destination whose edges need not be whole.
  void DrawBitmapInto(const Bitmap& bitmap, const KivRect& source, const RectF& destination, bool inside_source);
  /// Scales a picture kept of what was drawn, not the one that this canvas draws into, into `destination`. Whatever
  /// the clip, each pixel comes out the same, so a part drawn again matches the same part drawn whole.
  void DrawCopy(const Bitmap& bitmap, const KivRect& destination);

  /// Text is UTF-8, and what is not valid shows as U+FFFD. A single line is not clipped to its box.
  void DrawText(std::string_view text, const KivRect& box, const TextFormat& format);
  /// One line is as wide as its glyphs' ink and as high as the font's line spacing, whatever the box. Several lines
  /// are as wide as the box and as high as all lines together.
  KivSize MeasureTextSize(std::string_view text, const KivRect& box, bool multiline) const;

  /// All pixels of the canvas, whatever the matrix and the clip; empty when it has none. Those under a rectangle in
  /// the current coordinates are `GetPixels().Crop(KivRect::Intersect(GetMapRect(rect), GetClipBounds()))`.
  PixelView GetPixels() const;

 private:
  struct State;

  /// Gives the paint the dashes, or the lack of them, that the dash style and the stroke width call for.
  void ApplyDashStyle();

  const std::unique_ptr<State> state_;
};

/// Saves a canvas now and restores it at the end of the scope.
class [[nodiscard]] ScopedSave {
 public:
  explicit ScopedSave(Canvas& canvas) : canvas_(canvas) { canvas_.Save(); }
  ScopedSave(const ScopedSave&) = delete;
  ScopedSave& operator=(const ScopedSave&) = delete;
  ~ScopedSave() { canvas_.Restore(); }

 private:
  Canvas& canvas_;
};

}  // namespace Kiv::Graphic
