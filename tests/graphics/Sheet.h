/*
 * Gives tests a canvas to draw on and a bitmap to read the result from, with opaque colours to
 * compare against.
 */
#pragma once

#include "graphics/Canvas.h"
#include "support/Pixels.h"
#include "support/Test.h"

namespace Kiv::Graphic {

inline constexpr Color kBlack = 0xFF000000;
inline constexpr Color kRed = 0xFFFF0000;
inline constexpr Color kGreen = 0xFF00FF00;
inline constexpr Color kBlue = 0xFF0000FF;

/// A transparent bitmap with a canvas over it.
struct Sheet {
  explicit Sheet(KivSize size) : bitmap(Bitmap::Create(size)), canvas(bitmap) {}

  Pixel At(int32_t x, int32_t y) const { return Testing::PixelAt(*bitmap, x, y); }
  KivRect Ink() const { return Testing::InkBounds(*bitmap); }

  // Declared before `canvas`, because members are initialised in this order and the canvas is
  // built from it.
  const RefPtr<Bitmap> bitmap;
  Canvas canvas;
};

}  // namespace Kiv::Graphic
