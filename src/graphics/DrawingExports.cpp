/*
 * Lets a host drive bitmaps, canvases, paths, gradients and fonts through plain C functions. They
 * turn handles back into objects, convert rectangles and sizes between the C structs and the
 * library's own types, and forward to the class that does the work. Call and Create run that work
 * inside Guarded, so that running out of memory reaches the host as a failed result and not as an
 * exception. Null handles are caught before they are dereferenced. A handle lives from its create
 * function to its destroy function and must not be used after that.
 */
#include <kiv/drawing.h>

#include <functional>
#include <span>
#include <vector>

#include "foundation/Export.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Gradient.h"
#include "graphics/Handles.h"
#include "graphics/Path.h"

using namespace Kiv::Graphic;
using Kiv::Guarded;

namespace {

// Makes a T that the host will own through its handle. If the constructor throws, the new
// expression frees the memory itself, so nothing leaks on the way out.
template <class T>
auto Create(const auto&... arguments) {
  return Guarded([&] { return ToHandle(new T(arguments...)); });
}

// For objects made by Create, which have exactly one owner. Deleting null does nothing, so a null
// handle merely gives false. Bitmaps are reference counted and must go through Release instead.
bool Destroy(auto handle) {
  delete FromHandle(handle);
  return handle != nullptr;
}

/// Runs `operation` on the object behind `handle`. False when there is none or the operation ran out of memory.
bool Call(auto handle, auto operation, const auto&... arguments) {
  // The null test comes first, so the handle is dereferenced only when there is an object.
  // std::invoke accepts a pointer to a member function as well as a lambda that takes the object.
  // The operation's own result is dropped: true means that it ran to its end, not that it changed
  // anything.
  return handle && Guarded([&] {
           std::invoke(operation, *FromHandle(handle), arguments...);
           return true;
         });
}

// Describes the pixels without copying them, so what the host writes there changes the picture
// itself. A null `rect` means the whole view.
LockedBits Lock(const PixelView& all, const KivRect* rect) {
  const PixelView view = rect ? all.Crop(FromC(*rect)) : all;
  return {view.width, view.height, view.row_bytes, view.pixels};
}

// Reads 2 * count floats as x and y in turn: with a count of 2, the numbers 1, 2, 3, 4 become the
// points (1, 2) and (3, 4). The caller must have checked the pointer and the count.
std::vector<PointF> ToPoints(const float* coordinates, int count) {
  std::vector<PointF> points;
  for (int i = 0; i < count; ++i) points.push_back({coordinates[2 * i], coordinates[2 * i + 1]});
  return points;
}

}  // namespace

BitmapHandle kivBitmapCreate(int width, int height) {
  // Leak passes the reference on to the handle. Otherwise the smart pointer would drop it at the
  // end of the lambda and the host would get a dangling address.
  return Guarded([&] { return ToHandle(Bitmap::Create({width, height}).Leak()); });
}

BitmapHandle kivBitmapCreateFromData(void* pixels, int width, int height, int stride) {
  return Guarded([&] { return ToHandle(Bitmap::CreateFromData(pixels, {width, height}, stride).Leak()); });
}

// Gives up only the host's reference. A canvas that draws into the bitmap holds its own, so the
// pixels last as long as that canvas needs them.
int kivBitmapDestroy(BitmapHandle bitmap) { return Call(bitmap, &Bitmap::Release); }

int kivBitmapGetSize(BitmapHandle bitmap, KivSize* size) {
  // `size` is tested before the call and written only once the bitmap has answered, so a failure
  // leaves the host's struct as it was.
  return size && Call(bitmap, [&](Bitmap& self) { *size = ToC(self.GetSize()); });
}

bool kivBitmapLockBits(BitmapHandle bitmap, const KivRect* rect, LockedBits* bits) {
  if (!bitmap || !bits) return false;
  *bits = Lock(FromHandle(bitmap)->GetPixels(), rect);
  // The struct has been filled in by now, even when the answer is false because the view has no
  // pixels.
  return bits->pixels != nullptr;
}

// Locking takes nothing that has to be given back, so this only reports whether there is a handle.
int kivBitmapUnlockBits(BitmapHandle bitmap) { return bitmap != nullptr; }

int kivBitmapPreMultiply(BitmapHandle bitmap) { return Call(bitmap, &Bitmap::PreMultiply); }

uint32_t kivColorUnPreMultiply(uint32_t pixel) { return UnPreMultiply(pixel); }

// The qualified name matters: a plain KivSize would here be the C struct of the same name, which
// Canvas does not take.
CanvasHandle kivCanvasCreate(int width, int height) { return Create<Canvas>(Kiv::KivSize{width, height}); }

CanvasHandle kivCanvasCreateFromBitmap(BitmapHandle bitmap) {
  // The canvas requires a bitmap that is not null, so that case ends here.
  return bitmap ? Create<Canvas>(FromHandle(bitmap)) : nullptr;
}

int kivCanvasDestroy(CanvasHandle canvas) { return Destroy(canvas); }

int kivCanvasSave(CanvasHandle canvas) {
  // A successful Save returns at least 1, so -1 cannot be mistaken for a count.
  return canvas ? Guarded(-1, [&] { return FromHandle(canvas)->Save(); }) : -1;
}

int kivCanvasRestore(CanvasHandle canvas) { return Call(canvas, &Canvas::Restore); }

int kivCanvasTranslate(CanvasHandle canvas, float dx, float dy) {
  // Translate is overloaded, so its address alone would not tell Call which one is meant. The
  // lambda leaves that choice to the argument types, as it does below for Clear, DrawColor,
  // DrawRectangle and DrawBitmap.
  return Call(canvas, [&](Canvas& self) { self.Translate(dx, dy); });
}

int kivCanvasScale(CanvasHandle canvas, float sx, float sy) { return Call(canvas, &Canvas::Scale, sx, sy); }

int kivCanvasRotate(CanvasHandle canvas, float radians) { return Call(canvas, &Canvas::Rotate, radians); }

bool kivCanvasSetMapPolygon(CanvasHandle canvas, const float* from, const float* to, int count) {
  // Limits what ToPoints reads to at most eight floats from each array. A negative count fails the
  // test before the cast, which would turn it into a huge number.
  if (!canvas || !from || !to || count < 1 || static_cast<size_t>(count) > Canvas::kMaxPolygonPoints) return false;
  // The temporary vectors outlive the call, so the spans made from them stay valid throughout it.
  // False may also mean that no matrix maps the points as asked.
  return Guarded([&] { return FromHandle(canvas)->SetMapPolygon(ToPoints(from, count), ToPoints(to, count)); });
}

int kivCanvasGetMapRect(CanvasHandle canvas, const KivRect* rect, KivRect* mapped) {
  // `mapped` may be the same struct as `rect`, because the input is read in full before the result
  // is stored.
  return rect && mapped && Call(canvas, [&](Canvas& self) { *mapped = ToC(self.GetMapRect(FromC(*rect))); });
}

int kivCanvasClipRect(CanvasHandle canvas, const KivRect* rect) {
  return rect && Call(canvas, &Canvas::ClipRect, FromC(*rect));
}

int kivCanvasClipPath(CanvasHandle canvas, PathHandle path) {
  // Call takes its arguments by const reference, so the path is not copied on its way to the
  // canvas.
  return path && Call(canvas, &Canvas::ClipPath, *FromHandle(path));
}

int kivCanvasClear(CanvasHandle canvas, const KivRect* rect) {
  // Without a rectangle the whole clip is cleared.
  return Call(canvas, [&](Canvas& self) { rect ? self.Clear(FromC(*rect)) : self.Clear(); });
}

int kivCanvasDrawColor(CanvasHandle canvas, uint32_t color, const KivRect* rect) {
  // The rectangle decides more than the area: with one, the paint's blend mode applies, and
  // without one the colour is blended over the clip whatever the paint says.
  return Call(canvas, [&](Canvas& self) { rect ? self.DrawColor(color, FromC(*rect)) : self.DrawColor(color); });
}

int kivCanvasDrawPoint(CanvasHandle canvas, float x, float y) { return Call(canvas, &Canvas::DrawPoint, x, y); }

int kivCanvasDrawLine(CanvasHandle canvas, float x0, float y0, float x1, float y1) {
  return Call(canvas, &Canvas::DrawLine, x0, y0, x1, y1);
}

int kivCanvasDrawRectangle(CanvasHandle canvas, float x, float y, float width, float height) {
  return Call(canvas, [&](Canvas& self) { self.DrawRectangle(x, y, width, height); });
}

int kivCanvasDrawRoundRect(CanvasHandle canvas, float x, float y, float width, float height, float rx, float ry) {
  return Call(canvas, &Canvas::DrawRoundRect, x, y, width, height, rx, ry);
}

int kivCanvasDrawEllipse(CanvasHandle canvas, float x, float y, float width, float height) {
  return Call(canvas, &Canvas::DrawEllipse, x, y, width, height);
}

int kivCanvasDrawCircle(CanvasHandle canvas, float cx, float cy, float radius) {
  return Call(canvas, &Canvas::DrawCircle, cx, cy, radius);
}

int kivCanvasDrawPath(CanvasHandle canvas, PathHandle path) {
  return path && Call(canvas, &Canvas::DrawPath, *FromHandle(path));
}

int kivCanvasDrawBitmap(CanvasHandle canvas, BitmapHandle bitmap, const KivRect* source, const KivRect* destination) {
  if (!bitmap || !destination) return 0;
  return Call(canvas, [&](Canvas& self) {
    const Bitmap& image = *FromHandle(bitmap);
    // A null `source` stands for the whole bitmap, whereas the destination has no such default and
    // was required above.
    self.DrawBitmap(image, source ? FromC(*source) : image.GetBounds(), FromC(*destination));
  });
}

int kivCanvasDrawText(CanvasHandle canvas, const char* text, const KivRect* box, uint32_t flags, bool multiline,
                      bool ellipsis) {
  // `text` must end in a zero byte, since its length is measured when it becomes a string_view.
  return text && box && Call(canvas, &Canvas::DrawText, text, FromC(*box), TextFormat{flags, multiline, ellipsis});
}

bool kivCanvasMeasureTextSize(CanvasHandle canvas, const char* text, const KivRect* box, uint32_t /*flags*/,
                              bool multiline, KivSize* size) {
  // Empty text counts as a failure and leaves `size` untouched. The pointer has to be tested
  // before its first character.
  if (!text || !*text || !box || !size) return false;
  return Call(canvas, [&](Canvas& self) { *size = ToC(self.MeasureTextSize(text, FromC(*box), multiline)); });
}

// Like the other setters that return nothing, this drops Call's result, so a null handle is
// silently ignored.
void kivCanvasSetColor(CanvasHandle canvas, uint32_t color) { Call(canvas, &Canvas::SetColor, color); }

void kivCanvasSetAlpha(CanvasHandle canvas, uint8_t alpha) { Call(canvas, &Canvas::SetAlpha, alpha); }

// Without a canvas the answer is 255, which is opaque.
uint8_t kivCanvasGetAlpha(CanvasHandle canvas) { return canvas ? FromHandle(canvas)->GetAlpha() : 255; }

// The braces refuse a narrowing conversion, so the parameter must keep the enum's underlying type.
// They do not check the value: 200 passes through as a mode without a name.
void kivCanvasSetBlendMode(CanvasHandle canvas, uint8_t mode) { Call(canvas, &Canvas::SetBlendMode, BlendMode{mode}); }

uint8_t kivCanvasGetBlendMode(CanvasHandle canvas) {
  // 0 is kSrcOver, the first mode, and so a valid answer even without a canvas.
  return canvas ? static_cast<uint8_t>(FromHandle(canvas)->GetBlendMode()) : 0;
}

void kivCanvasSetDrawStyle(CanvasHandle canvas, int style) { Call(canvas, &Canvas::SetDrawStyle, DrawStyle{style}); }

void kivCanvasSetStrokeWidth(CanvasHandle canvas, float width) { Call(canvas, &Canvas::SetStrokeWidth, width); }

// Without a canvas this is 1 and not 0, because a width of 0 means a hairline.
float kivCanvasGetStrokeWidth(CanvasHandle canvas) { return canvas ? FromHandle(canvas)->GetStrokeWidth() : 1.0f; }

void kivCanvasSetStrokeCap(CanvasHandle canvas, int cap) { Call(canvas, &Canvas::SetStrokeCap, StrokeCap{cap}); }

void kivCanvasSetStrokeJoin(CanvasHandle canvas, int join) { Call(canvas, &Canvas::SetStrokeJoin, StrokeJoin{join}); }

void kivCanvasSetLineDashStyle(CanvasHandle canvas, int style) {
  Call(canvas, &Canvas::SetLineDashStyle, DashStyle{style});
}

void kivCanvasSetLineDashPattern(CanvasHandle canvas, const float* intervals, int count) {
  // A null pointer or a count below 1 gives an empty span, so a null pointer with a count of 4
  // reads nothing.
  Call(canvas, &Canvas::SetLineDashPattern, std::span(intervals, intervals && count > 0 ? count : 0));
}

void kivCanvasSetSmooth(CanvasHandle canvas, int smooth) { Call(canvas, &Canvas::SetSmooth, smooth != 0); }

void kivCanvasSetFont(CanvasHandle canvas, FontHandle font) {
  // The canvas keeps its own copy, so the host may destroy the font right after this.
  if (font) Call(canvas, &Canvas::SetFont, *FromHandle(font));
}

void kivCanvasSetGradient(CanvasHandle canvas, GradientHandle gradient) {
  // The canvas takes the gradient as it is now. Stops added later show only after it is set again.
  if (gradient) Call(canvas, &Canvas::SetGradient, *FromHandle(gradient));
}

bool kivCanvasLockBits(CanvasHandle canvas, const KivRect* rect, LockedBits* bits) {
  if (!canvas || !bits) return false;
  const PixelView pixels = FromHandle(canvas)->GetPixels();
  // A canvas without pixels fails here and leaves `bits` alone. Past this point the answer is
  // true, even if `rect` lies outside the canvas.
  if (pixels.IsEmpty()) return false;
  *bits = Lock(pixels, rect);
  return true;
}

int kivCanvasUnlockBits(CanvasHandle canvas) { return canvas != nullptr; }

PathHandle kivPathCreate() { return Create<Path>(); }

int kivPathDestroy(PathHandle path) { return Destroy(path); }

void kivPathBegin(PathHandle path) { Call(path, &Path::Begin); }

void kivPathMoveTo(PathHandle path, float x, float y) { Call(path, &Path::MoveTo, x, y); }

void kivPathLineTo(PathHandle path, float x, float y) { Call(path, &Path::LineTo, x, y); }

// The control point comes first and the end point last, as in the Bezier function below.
void kivPathQuadraticCurveTo(PathHandle path, float cx, float cy, float x, float y) {
  Call(path, &Path::QuadraticCurveTo, cx, cy, x, y);
}

void kivPathBezierCurveTo(PathHandle path, float c1x, float c1y, float c2x, float c2y, float x, float y) {
  Call(path, &Path::BezierCurveTo, c1x, c1y, c2x, c2y, x, y);
}

void kivPathArcTo(PathHandle path, float x1, float y1, float x2, float y2, float radius) {
  Call(path, &Path::ArcTo, x1, y1, x2, y2, radius);
}

void kivPathAddArc(PathHandle path, float cx, float cy, float radius, float start, float end, int anticlockwise) {
  Call(path, &Path::AddArc, cx, cy, radius, start, end, anticlockwise != 0);
}

void kivPathAddCircle(PathHandle path, float cx, float cy, float radius) {
  Call(path, &Path::AddCircle, cx, cy, radius);
}

void kivPathAddEllipse(PathHandle path, float x, float y, float width, float height) {
  Call(path, &Path::AddEllipse, x, y, width, height);
}

void kivPathAddRectangle(PathHandle path, float x, float y, float width, float height) {
  Call(path, &Path::AddRectangle, x, y, width, height);
}

void kivPathAddRoundRect(PathHandle path, float x, float y, float width, float height, float rx, float ry) {
  Call(path, &Path::AddRoundRect, x, y, width, height, rx, ry);
}

void kivPathClose(PathHandle path) { Call(path, &Path::Close); }

void kivPathGetBounds(PathHandle path, KivRect* bounds) {
  // Without a path, `bounds` keeps whatever the host had in it.
  if (path && bounds) *bounds = ToC(FromHandle(path)->GetBounds());
}

GradientHandle kivGradientCreateLinear(float x0, float y0, float x1, float y1) {
  return Create<Gradient>(Gradient::Linear{x0, y0, x1, y1});
}

GradientHandle kivGradientCreateRadial(float x0, float y0, float r0, float x1, float y1, float r1) {
  // The struct type selects the constructor, and its fields are filled by position, so the order
  // here must match that of Gradient::Radial.
  return Create<Gradient>(Gradient::Radial{x0, y0, r0, x1, y1, r1});
}

void kivGradientAddColorStop(GradientHandle gradient, float offset, uint32_t color) {
  Call(gradient, &Gradient::AddColorStop, offset, color);
}

int kivGradientDestroy(GradientHandle gradient) { return Destroy(gradient); }

FontHandle kivFontCreate(const char* family, uint32_t flags, int weight, uint32_t size) {
  // Each decoration is one bit of `flags`, and they combine freely. Other bits have no effect.
  const FontStyle style{.size = size,
                        .weight = weight,
                        .italic = (flags & KIV_FONT_ITALIC) != 0,
                        .underline = (flags & KIV_FONT_UNDERLINE) != 0,
                        .strike_through = (flags & KIV_FONT_STRIKE_THROUGH) != 0};
  // A null family becomes an empty one, which selects the default family.
  return Create<Font>(family ? family : "", style);
}

int kivFontDestroy(FontHandle font) { return Destroy(font); }

bool kivFontCheckLocalized(const char* family) {
  // A null name is simply not installed.
  return family && Guarded([&] { return Font::IsInstalled(family); });
}
