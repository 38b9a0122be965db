/*
 * Fuzzes a canvas with pseudo-random calls whose arguments are often NaN, infinite, huge or tiny,
 * then checks that it still draws. The test gives each of 500 seeds a fresh sheet and lets a
 * `Scribbler` take twenty steps inside a saved state, which is restored before the final
 * rectangle. Path and canvas state build up from step to step, so later calls meet what earlier
 * ones left behind. A failure names its seed, which is enough to replay the calls.
 */
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <random>

#include "Sheet.h"
#include "graphics/Font.h"
#include "graphics/Gradient.h"
#include "graphics/Path.h"

namespace Kiv::Graphic {
namespace {

/// Calls a canvas as a careless script might, with the same numbers for the same seed.
class Scribbler {
 public:
  Scribbler(Sheet& sheet, uint32_t seed) : sheet_(sheet), canvas_(sheet.canvas), random_(seed) {}

  void Step() {
    // All ten values are drawn before the switch, whether the chosen call uses them or not. Braces
    // evaluate their elements from left to right, which function arguments do not promise, so a
    // seed gives the same calls with any compiler.
    const std::array n{Number(), Number(), Number(), Number(), Number(), Number()};
    const KivRect rect{Integer(), Integer(), Integer(), Integer()};
    const uint8_t choice = random_() % 12;
    switch (random_() % 30) {
      case 0:
        return canvas_.Translate(n[0], n[1]);
      case 1:
        return canvas_.Scale(n[0], n[1]);
      case 2:
        return canvas_.Rotate(n[0]);
      case 3:
        // Three target corners are random while the fourth stays at {0, 9}, so the square may fold
        // over, collapse or stretch without limit.
        canvas_.SetMapPolygon({{{0, 0}, {9, 0}, {9, 9}, {0, 9}}}, {{{n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]}, {0, 9}}});
        return;
      case 4:
        return canvas_.ClipRect(rect);
      case 5:
        return canvas_.ClipPath(path_);
      case 6:
        return canvas_.SetStrokeWidth(n[0]);
      case 7:
        return canvas_.SetLineDashStyle(DashStyle{choice % 5});
      case 8:
        return canvas_.SetLineDashPattern(std::span(n).first(2));
      case 9:
        return canvas_.SetDrawStyle(DrawStyle{1 + choice % 2});
      case 10:
        // Of these calls, just the two for text switch smoothing on again, so shapes drawn until
        // then go without it.
        return canvas_.SetSmooth(false);
      case 11:
        // A negative `left` wraps to a huge size: -1 becomes 4294967295.
        return canvas_.SetFont(
            Font("", {.size = static_cast<uint32_t>(rect.left), .weight = rect.top, .underline = true}));
      case 12:
        return SetGradient(Gradient(Gradient::Linear{n[0], n[1], n[2], n[3]}));
      case 13:
        return SetGradient(Gradient(Gradient::Radial{n[0], n[1], n[2], n[3], n[4], n[5]}));
      case 14:
        // The path is never reset, so it grows over the steps, and drawing, clipping and clearing
        // take it as it stands.
        return path_.LineTo(n[0], n[1]);
      case 15:
        return path_.QuadraticCurveTo(n[0], n[1], n[2], n[3]);
      case 16:
        return path_.BezierCurveTo(n[0], n[1], n[2], n[3], n[4], n[5]);
      case 17:
        return path_.ArcTo(n[0], n[1], n[2], n[3], n[4]);
      case 18:
        return path_.AddArc(n[0], n[1], n[2], n[3], n[4], choice % 2);
      case 19:
        return path_.AddRoundRect(n[0], n[1], n[2], n[3], n[4], n[5]);
      case 20:
        return canvas_.DrawPath(path_);
      case 21:
        return canvas_.DrawPoint(n[0], n[1]);
      case 22:
        return canvas_.DrawLine(n[0], n[1], n[2], n[3]);
      case 23:
        return canvas_.DrawRectangle(n[0], n[1], n[2], n[3]);
      case 24:
        return canvas_.DrawRoundRect(n[0], n[1], n[2], n[3], n[4], n[5]);
      case 25:
        return canvas_.DrawCircle(n[0], n[1], n[2]);
      case 26:
        return canvas_.DrawBitmap(*sheet_.bitmap, rect);
      // Text stays smooth, because text that is not can, very rarely, crash the glyph cache of Wine 8's DirectWrite.
      case 27:
        canvas_.SetSmooth(true);
        return canvas_.DrawText("Some\ntext", rect, {choice, choice % 3 == 0, true});
      case 28:
        canvas_.SetSmooth(true);
        canvas_.MeasureTextSize("Some\ntext", rect, choice % 2);
        return;
      case 29:
        // Sends the bounds of the path through the current map, so extreme points and extreme
        // transforms meet here.
        return canvas_.Clear(canvas_.GetMapRect(path_.GetBounds()));
    }
  }

 private:
  float Number() {
    constexpr float kNumbers[] = {NAN, INFINITY, FLT_MAX, 1e20f, 3e9f, 1e7f, 7e4f, 1e-3f, 1e-30f, 0};
    // Two numbers in three are whole and from 0 to 31, which keeps many calls on the 32-pixel
    // sheet; the rest come from the table. One in five is then negated.
    const float number = random_() % 3 ? static_cast<float>(random_() % 32) : kNumbers[random_() % std::size(kNumbers)];
    return random_() % 5 ? number : -number;
  }

  int32_t Integer() {
    constexpr int32_t kIntegers[] = {INT_MIN, -70'000, -1, 0, 300, 70'000, INT_MAX};
    // Rectangles made of these may be inverted, or wider than an int32_t can tell: INT_MIN to
    // INT_MAX spans 4294967295.
    return random_() % 3 ? static_cast<int32_t>(random_() % 32) : kIntegers[random_() % std::size(kIntegers)];
  }

  void SetGradient(Gradient gradient) {
    gradient.AddColorStop(0.5f, kRed);
    // This offset may lie outside 0 to 1 or be NaN, next to a stop that is ordinary.
    gradient.AddColorStop(Number(), kBlue);
    canvas_.SetGradient(gradient);
  }

  // The sheet must outlive the scribbler, which holds references to it and to its canvas.
  Sheet& sheet_;
  Canvas& canvas_;
  Path path_;
  std::mt19937 random_;
};

TEST(ExtremeNumbers, LeaveTheCanvasUsable) {
  for (uint32_t seed = 0; seed < 500; ++seed) {
    Sheet sheet({32, 32});
    {
      const ScopedSave save(sheet.canvas);
      Scribbler scribbler(sheet, seed);
      for (int step = 0; step < 20; ++step) scribbler.Step();
    }
    // The block above has ended, so a transform, clip or style that survived the restore would
    // keep the corner pixel from turning black.
    sheet.canvas.DrawRectangle({0, 0, 32, 32});
    ASSERT_EQ(sheet.At(31, 31), kBlack) << "seed " << seed;
  }
}

}  // namespace
}  // namespace Kiv::Graphic
