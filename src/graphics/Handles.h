#pragma once

#include <kiv/drawing.h>

#include "foundation/Geometry.h"

// The C interface's view of the drawing classes. A handle is the object's address, and null stays null. A host's
// bitmap handle owns one reference; its other handles own their object, which was made with new.
namespace Kiv::Graphic {

class Bitmap;
class Canvas;
class Font;
class Gradient;
class Path;

inline Bitmap* FromHandle(BitmapHandle handle) { return reinterpret_cast<Bitmap*>(handle); }
inline Canvas* FromHandle(CanvasHandle handle) { return reinterpret_cast<Canvas*>(handle); }
inline Font* FromHandle(FontHandle handle) { return reinterpret_cast<Font*>(handle); }
inline Gradient* FromHandle(GradientHandle handle) { return reinterpret_cast<Gradient*>(handle); }
inline Path* FromHandle(PathHandle handle) { return reinterpret_cast<Path*>(handle); }

inline BitmapHandle ToHandle(Bitmap* bitmap) { return reinterpret_cast<BitmapHandle>(bitmap); }
inline CanvasHandle ToHandle(Canvas* canvas) { return reinterpret_cast<CanvasHandle>(canvas); }
inline FontHandle ToHandle(Font* font) { return reinterpret_cast<FontHandle>(font); }
inline GradientHandle ToHandle(Gradient* gradient) { return reinterpret_cast<GradientHandle>(gradient); }
inline PathHandle ToHandle(Path* path) { return reinterpret_cast<PathHandle>(path); }

constexpr KivRect FromC(const ::KivRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
constexpr ::KivRect ToC(const KivRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
constexpr ::KivSize ToC(KivSize size) { return {size.width, size.height}; }

}  // namespace Kiv::Graphic
