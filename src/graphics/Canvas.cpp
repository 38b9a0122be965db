#include "graphics/Canvas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "graphics/Gradient.h"
#include "graphics/PaintStack.h"
#include "graphics/Path.h"
#include "graphics/SkiaSupport.h"
#include "graphics/TextPainter.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkGraphics.h"
#include "include/core/SkImage.h"
#include "include/core/SkPath.h"
#include "include/core/SkShader.h"
#include "include/core/SkStrokeRec.h"
#include "include/effects/SkDashPathEffect.h"

// Skia's own switch between its older drawing loops and its pipeline.
extern bool gSkForceRasterPipelineBlitter;

namespace Kiv::Graphic {
namespace {

// Each of these is indexed by our enum of the same name.
constexpr std::array kDrawStyles = {SkPaint::kFill_Style, SkPaint::kStroke_Style, SkPaint::kStrokeAndFill_Style};
constexpr std::array kStrokeCaps = {SkPaint::kButt_Cap, SkPaint::kRound_Cap, SkPaint::kSquare_Cap};
constexpr std::array kStrokeJoins = {SkPaint::kMiter_Join, SkPaint::kRound_Join, SkPaint::kBevel_Join};

/// Lengths that are on and off in turn, in stroke widths.
struct DashPattern {
  size_t count;
  std::array<float, 6> intervals;
};
constexpr std::array<DashPattern, 5> kDashStyles = {{
    {0, {}},
    {2, {3, 3}},
    {2, {1, 3}},
    {4, {3, 3, 1, 3}},
    {6, {3, 3, 1, 3, 1, 3}},
}};

// Skia keeps a record for each save that the matrix or the clip changes under. Drawings nest a few dozen deep, and a
// loop that saves without end is stopped here, before it exhausts memory, which also bounds what a canvas set aside
// after running out of memory keeps.
constexpr size_t kMaxSaves = 1 << 16;

// Skia makes every dash of an outline, visible or not, and fills them as one path. Beyond this many that takes
// seconds, so the outline is drawn solid.
constexpr float kMaxDashes = 20'000;

/// An unknown value acts as the first one.
auto LookUp(const auto& table, auto value) {
  const auto index = static_cast<size_t>(value);
  return table[index < table.size() ? index : 0];
}

SkBitmap PrepareToDrawInto(const Bitmap& bitmap) {
  // This picks the fastest drawing loops that the processor can run.
  [[maybe_unused]] static const bool initialized = (SkGraphics::Init(), true);
  SkBitmap target;
  target.installPixels(ToSkia(bitmap.GetPixels()));
  return target;
}

bool ShareMemory(const PixelView& a, const PixelView& b) {
  const auto starts_before_end_of = [](const PixelView& first, const PixelView& second) {
    return std::less<>()(first.pixels, second.Row(second.height - 1).data() + second.width);
  };
  return !a.IsEmpty() && !b.IsEmpty() && starts_before_end_of(a, b) && starts_before_end_of(b, a);
}

float Perimeter(float width, float height) { return 2 * (std::abs(width) + std::abs(height)); }

/// The length along the control points, which no curve exceeds.
float EstimateLength(const SkPath& path) {
  double length = 0;
  SkPath::Iter segments(path, /*forceClose=*/false);
  SkPoint points[4];
  for (SkPath::Verb verb; (verb = segments.next(points)) != SkPath::kDone_Verb;) {
    if (verb == SkPath::kMove_Verb || verb == SkPath::kClose_Verb) continue;
    const int legs = verb == SkPath::kLine_Verb ? 1 : verb == SkPath::kCubic_Verb ? 3 : 2;
    for (int i = 0; i < legs; ++i) length += SkPoint::Distance(points[i], points[i + 1]);
  }
  return static_cast<float>(length);
}

/// The outline of a glyph is about as long as that of a square of the font's size.
float EstimateLength(std::string_view text, const Font& font) {
  const auto size = static_cast<float>(font.GetStyle().size);
  return static_cast<float>(text.size()) * Perimeter(size, size);
}

SkPaint MakePlainFill(Color color, SkBlendMode mode) {
  SkPaint paint;
  paint.setColor(color);
  paint.setBlendMode(mode);
  return paint;
}

RectF ToRectF(const KivRect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
          static_cast<float>(rect.bottom)};
}

/// A Skia canvas, with the link that keeps it once it has been set aside.
struct HeldCanvas {
  template <typename... Arguments>
  explicit HeldCanvas(Arguments&&... arguments) : skia(std::forward<Arguments>(arguments)...) {}

  SkCanvas skia;
  HeldCanvas* next = nullptr;
};

// Skia canvases that failed while changing their matrix, clip or saves. Skia leaves their stacks broken, and even their
// destructors would walk them, so they are kept here unused for the life of the process.
std::atomic<HeldCanvas*> set_aside{nullptr};

void SetAside(std::unique_ptr<HeldCanvas> canvas) {
  HeldCanvas* const held = canvas.release();
  held->next = set_aside.load(std::memory_order_relaxed);
  while (!set_aside.compare_exchange_weak(held->next, held, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

}  // namespace

struct Canvas::State {
  explicit State(KivSize canvas_size) : size{std::max(canvas_size.width, 0), std::max(canvas_size.height, 0)} {
    held = Make();
  }
  explicit State(RefPtr<Bitmap> target) : bitmap(std::move(target)) { held = Make(); }

  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() = default;

  /// Skia's canvas, made again first if the last one was set aside. Throws std::bad_alloc when it cannot be made.
  SkCanvas& Skia() {
    if (!held) held = Remake();
    return held->skia;
  }

  /// Runs `change` on Skia's canvas. Should it throw, the canvas is set aside and the next call makes a new one.
  template <typename Operation>
  decltype(auto) Change(Operation&& change) {
    SkCanvas& skia = Skia();
    try {
      return std::forward<Operation>(change)(skia);
    } catch (...) {
      SetAside(std::move(held));
      throw;
    }
  }

  const SkPaint& GetPaint() const { return paints.Get().skia; }
  SkPaint& EditPaint() { return paints.Edit().skia; }

  /// The paint for an outline of at most that length, valid until the next call.
  const SkPaint& GetPaintFor(float length) {
    const float density = paints.Get().dash_density;
    if (density == 0 || length * density <= kMaxDashes) return GetPaint();
    undashed = GetPaint();
    undashed.setPathEffect(nullptr);
    return undashed;
  }

  const RefPtr<Bitmap> bitmap;
  const KivSize size{};
  std::unique_ptr<HeldCanvas> held;
  /// The saves that are open, whichever Skia canvas they were made on.
  size_t saves = 0;
  PaintStack paints;
  SkPaint undashed;
  DashStyle dash_style = DashStyle::kSolid;

 private:
  std::unique_ptr<HeldCanvas> Make() const {
    return bitmap ? std::make_unique<HeldCanvas>(PrepareToDrawInto(*bitmap))
                  : std::make_unique<HeldCanvas>(size.width, size.height);
  }

  /// A canvas in place of one set aside. Its matrix and clip are lost, so until the saves that are open are restored,
  /// its clip is empty: nothing lands where the caller did not mean it. Then it draws with neither.
  std::unique_ptr<HeldCanvas> Remake() const {
    std::unique_ptr<HeldCanvas> fresh = Make();
    if (saves == 0) return fresh;
    try {
      // The first records live inside the canvas, and a save that nothing changes under is only counted.
      fresh->skia.save();
      fresh->skia.clipRect(SkRect::MakeEmpty());
      for (size_t i = 1; i < saves; ++i) fresh->skia.save();
    } catch (...) {
      SetAside(std::move(fresh));
      throw;
    }
    return fresh;
  }
};

Canvas::Canvas(KivSize size) : state_(std::make_unique<State>(size)) {}

Canvas::Canvas(RefPtr<Bitmap> bitmap) : state_(std::make_unique<State>(std::move(bitmap))) {}

Canvas::~Canvas() = default;

int32_t Canvas::Save() {
  SkCanvas& skia = state_->Skia();
  if (state_->saves >= kMaxSaves) throw std::length_error("too many saves");
  // Nothing here takes memory: Skia only counts the save until something changes under it.
  state_->paints.Save();
  ++state_->saves;
  return skia.save();
}

void Canvas::Restore() {
  state_->paints.Restore();
  if (state_->saves > 0) --state_->saves;
  if (!state_->held) return;
  // Undoing a save takes no memory. Should Skia ever fail here all the same, its canvas is set aside like any other,
  // and a restore stays one that does not fail, as ScopedSave needs.
  try {
    state_->Change([](SkCanvas& skia) { skia.restore(); });
  } catch (...) {
  }
}

void Canvas::Translate(float dx, float dy) {
  state_->Change([&](SkCanvas& skia) { skia.translate(dx, dy); });
}

void Canvas::Scale(float sx, float sy) {
  state_->Change([&](SkCanvas& skia) { skia.scale(sx, sy); });
}

void Canvas::Rotate(float radians) {
  state_->Change([&](SkCanvas& skia) { skia.rotate(ToDegrees(radians)); });
}

bool Canvas::SetMapPolygon(std::span<const PointF> from, std::span<const PointF> to) {
  if (from.empty() || from.size() > kMaxPolygonPoints || from.size() != to.size()) return false;
  const auto convert = [](std::span<const PointF> polygon) {
    std::array<SkPoint, kMaxPolygonPoints> points{};
    std::ranges::transform(polygon, points.begin(), [](PointF point) { return SkPoint{point.x, point.y}; });
    return points;
  };

  SkMatrix matrix;
  if (!matrix.setPolyToPoly(convert(from).data(), convert(to).data(), static_cast<int>(from.size()))) return false;
  if (!matrix.isFinite()) return false;
  state_->Change([&](SkCanvas& skia) { skia.setMatrix(matrix); });
  return true;
}

KivRect Canvas::GetMapRect(const KivRect& rect) const {
  return FromSkia(state_->Skia().getTotalMatrix().mapRect(ToSkia(rect)).roundOut());
}

void Canvas::ClipRect(const KivRect& rect) {
  state_->Change([&](SkCanvas& skia) { skia.clipRect(ToSkia(rect)); });
}

void Canvas::ClipPath(const Path& path) {
  state_->Change([&](SkCanvas& skia) { skia.clipPath(*path.path_); });
}

KivRect Canvas::GetClipBounds() const { return FromSkia(state_->Skia().getDeviceClipBounds()); }

void Canvas::SetColor(Color color) {
  const uint8_t alpha = GetAlpha();
  state_->EditPaint().setColor(alpha == SK_AlphaOPAQUE ? color : SkColorSetA(color, alpha));
}

void Canvas::SetGradient(const Gradient& gradient) { state_->EditPaint().setShader(sk_ref_sp(&gradient.GetShader())); }

void Canvas::ClearGradient() { state_->EditPaint().setShader(nullptr); }

void Canvas::SetAlpha(uint8_t alpha) { state_->EditPaint().setAlpha(alpha); }

uint8_t Canvas::GetAlpha() const { return state_->GetPaint().getAlpha(); }

void Canvas::SetBlendMode(BlendMode mode) { state_->EditPaint().setBlendMode(ToSkia(mode)); }

BlendMode Canvas::GetBlendMode() const { return FromSkia(state_->GetPaint().getBlendMode()); }

void Canvas::SetSmooth(bool smooth) {
  SkPaint& paint = state_->EditPaint();
  paint.setAntiAlias(smooth);
  paint.setFilterQuality(smooth ? kLow_SkFilterQuality : kNone_SkFilterQuality);
}

void Canvas::SetFont(const Font& font) { state_->paints.Edit().font = font; }

void Canvas::SetDrawStyle(DrawStyle style) { state_->EditPaint().setStyle(LookUp(kDrawStyles, style)); }

void Canvas::SetStrokeWidth(float width) {
  if (width == GetStrokeWidth()) return;
  state_->EditPaint().setStrokeWidth(width);
  ApplyDashStyle();
}

float Canvas::GetStrokeWidth() const { return state_->GetPaint().getStrokeWidth(); }

float Canvas::GetStrokeReach() const {
  const SkPaint& paint = state_->GetPaint();
  return SkStrokeRec::GetInflationRadius(paint.getStrokeJoin(), paint.getStrokeMiter(), paint.getStrokeCap(),
                                         paint.getStrokeWidth());
}

void Canvas::SetStrokeCap(StrokeCap cap) {
  state_->EditPaint().setStrokeCap(LookUp(kStrokeCaps, cap));
  if (cap != StrokeCap::kRound) ApplyDashStyle();
}

void Canvas::SetStrokeJoin(StrokeJoin join) { state_->EditPaint().setStrokeJoin(LookUp(kStrokeJoins, join)); }

void Canvas::SetLineDashStyle(DashStyle style) {
  if (std::exchange(state_->dash_style, style) != style) ApplyDashStyle();
}

void Canvas::SetLineDashPattern(std::span<const float> intervals) {
  Paint& paint = state_->paints.Edit();
  // Skia makes no effect of a pattern that it cannot use.
  paint.skia.setPathEffect(SkDashPathEffect::Make(intervals.data(), static_cast<int>(intervals.size()), 0));
  const float period = std::accumulate(intervals.begin(), intervals.end(), 0.0f);
  paint.dash_density = paint.skia.getPathEffect() ? static_cast<float>(intervals.size() / 2) / period : 0;
}

void Canvas::ApplyDashStyle() {
  DashPattern pattern = LookUp(kDashStyles, state_->dash_style);
  for (float& interval : pattern.intervals) interval *= GetStrokeWidth();
  SetLineDashPattern(std::span(pattern.intervals).first(pattern.count));
  if (pattern.count > 0) state_->EditPaint().setStrokeCap(SkPaint::kRound_Cap);
}

void Canvas::Clear() { state_->Skia().clear(SK_ColorTRANSPARENT); }

void Canvas::Clear(const KivRect& rect) {
  state_->Skia().drawRect(ToSkia(rect), MakePlainFill(SK_ColorTRANSPARENT, SkBlendMode::kSrc));
}

void Canvas::DrawColor(Color color) { state_->Skia().drawColor(color); }

void Canvas::DrawColor(Color color, const KivRect& rect) {
  state_->Skia().drawRect(ToSkia(rect), MakePlainFill(color, state_->GetPaint().getBlendMode()));
}

void Canvas::DrawPoint(float x, float y) { state_->Skia().drawPoint(x, y, state_->GetPaint()); }

void Canvas::DrawLine(float x0, float y0, float x1, float y1) {
  state_->Skia().drawLine(x0, y0, x1, y1, state_->GetPaintFor(std::hypot(x1 - x0, y1 - y0)));
}

void Canvas::DrawRectangle(float x, float y, float width, float height) {
  state_->Skia().drawRect(SkRect::MakeXYWH(x, y, width, height), state_->GetPaintFor(Perimeter(width, height)));
}

void Canvas::DrawRectangle(const KivRect& rect) {
  const SkRect area = ToSkia(rect);
  state_->Skia().drawRect(area, state_->GetPaintFor(Perimeter(area.width(), area.height())));
}

void Canvas::DrawRoundRect(float x, float y, float width, float height, float rx, float ry) {
  state_->Skia().drawRoundRect(SkRect::MakeXYWH(x, y, width, height), rx, ry,
                               state_->GetPaintFor(Perimeter(width, height)));
}

void Canvas::DrawEllipse(float x, float y, float width, float height) {
  state_->Skia().drawOval(SkRect::MakeXYWH(x, y, width, height), state_->GetPaintFor(Perimeter(width, height)));
}

void Canvas::DrawCircle(float cx, float cy, float radius) {
  state_->Skia().drawCircle(cx, cy, radius, state_->GetPaintFor(Perimeter(2 * radius, 2 * radius)));
}

void Canvas::DrawPath(const Path& path) {
  const float length = state_->GetPaint().getPathEffect() ? EstimateLength(*path.path_) : 0;
  state_->Skia().drawPath(*path.path_, state_->GetPaintFor(length));
}

void Canvas::DrawBitmap(const Bitmap& bitmap, const KivRect& destination) {
  DrawBitmap(bitmap, bitmap.GetBounds(), destination);
}

void Canvas::DrawBitmap(const Bitmap& bitmap, const KivRect& source, const KivRect& destination) {
  DrawBitmapInto(bitmap, source, ToRectF(destination), false);
}

void Canvas::DrawBitmapPiece(const Bitmap& bitmap, const KivRect& source, const KivRect& destination) {
  DrawBitmapInto(bitmap, source, ToRectF(destination), true);
}

void Canvas::DrawBitmapInto(const Bitmap& bitmap, const KivRect& source, const RectF& destination, bool inside_source) {
  // Skia would read pixels that it has already drawn over.
  const sk_sp<SkImage> copy =
      ShareMemory(bitmap.GetPixels(), GetPixels()) ? SkImage::MakeRasterCopy(ToSkia(bitmap.GetPixels())) : nullptr;
  state_->Skia().drawImageRect(
      copy ? copy.get() : &bitmap.GetImage(), ToSkia(source),
      SkRect::MakeLTRB(destination.left, destination.top, destination.right, destination.bottom), &state_->GetPaint(),
      inside_source ? SkCanvas::kStrict_SrcRectConstraint : SkCanvas::kFast_SrcRectConstraint);
}

// Skia's older loops step through a scaled bitmap in fixed point from the start of each span, so that a pixel's colour
// depends on where a clip made its span begin; the pipeline works each pixel out by itself. Drawing is for one thread.
// An edge that falls between pixels covers them whole or not at all, as that of a clip does, since the part of a pixel
// that an anti-aliased edge covers also depends on where a clip cut it.
void Canvas::DrawCopy(const Bitmap& bitmap, const KivRect& destination) {
  const SkImage& image = bitmap.GetImage();
  const SkRect source = ToSkia(bitmap.GetBounds());
  // Pixel for pixel onto whole pixels, every loop copies exactly, and the older ones fastest.
  const SkMatrix& matrix = state_->Skia().getTotalMatrix();
  const SkRect placed = matrix.mapRect(ToSkia(destination));
  if (matrix.rectStaysRect() && placed.width() == static_cast<float>(image.width()) &&
      placed.height() == static_cast<float>(image.height()) && placed.left() == std::floor(placed.left()) &&
      placed.top() == std::floor(placed.top())) {
    state_->Skia().drawImageRect(&image, source, ToSkia(destination), &state_->GetPaint(),
                                 SkCanvas::kFast_SrcRectConstraint);
    return;
  }
  SkPaint paint = state_->GetPaint();
  paint.setAntiAlias(false);
  // Put back even when the drawing runs out of memory, or every later drawing would keep to the pipeline.
  struct ForcePipeline {
    ForcePipeline() : legacy(!std::exchange(gSkForceRasterPipelineBlitter, true)) {}
    ForcePipeline(const ForcePipeline&) = delete;
    ForcePipeline& operator=(const ForcePipeline&) = delete;
    ~ForcePipeline() {
      if (legacy) gSkForceRasterPipelineBlitter = false;
    }
    const bool legacy;
  } const pipeline;
  state_->Skia().drawImageRect(&image, source, ToSkia(destination), &paint, SkCanvas::kFast_SrcRectConstraint);
}

void Canvas::DrawText(std::string_view text, const KivRect& box, const TextFormat& format) {
  if (text.empty()) return;
  const Font& font = state_->paints.Get().GetFont();
  TextPainter(text, font, state_->GetPaintFor(EstimateLength(text, font))).Draw(state_->Skia(), box, format);
}

KivSize Canvas::MeasureTextSize(std::string_view text, const KivRect& box, bool multiline) const {
  const Font& font = state_->paints.Get().GetFont();
  return TextPainter(text, font, state_->GetPaintFor(EstimateLength(text, font))).Measure(box, multiline);
}

PixelView Canvas::GetPixels() const { return state_->bitmap ? state_->bitmap->GetPixels() : PixelView{}; }

}  // namespace Kiv::Graphic
