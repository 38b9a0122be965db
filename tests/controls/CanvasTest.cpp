/*
 * Tests of how a canvas draws, what it invalidates and how its styles, size and focus behave.
 * ShowCanvas puts a 100 by 100 canvas alone in a root view of the same size, so canvas coordinates
 * are also surface coordinates at scale 1. Most tests draw and then read the painted surface back
 * through PixelAt or InkBounds. The invalidation tests instead record the reported boxes, or
 * compare a partial repaint with a full one.
 */
#include "controls/Canvas.h"

#include <climits>
#include <cmath>

#include "controls/ControlTest.h"

namespace Kiv::Testing {
namespace {

class CanvasTest : public ControlTest {
 protected:
  // The pixel scale is global and the scale test leaves it at 1.25, so it must go back to 1 before
  // another test runs.
  ~CanvasTest() override { PixelScale::Set(1); }

  Canvas& ShowCanvas() {
    Show("<View size='100,100'><Canvas id='c' size='100,100'/></View>");
    return Find<Canvas>("c");
  }

  // Fill leaves the path in place, so a Stroke straight after this outlines the same square. Two
  // tests rely on that.
  static void FillSquare(Canvas& canvas, float x, float y) {
    canvas.BeginPath();
    canvas.Rectangle(x, y, 10, 10);
    canvas.Fill();
  }
};

TEST_F(CanvasTest, InvalidatesTheBoxThatItTouched) {
  Canvas& canvas = ShowCanvas();
  canvas.SetStrokeWidth(1.5f);
  std::vector<KivRect> boxes;
  // Five drawings yield four boxes, because the circle at x 500 lies wholly outside and must
  // report nothing. The circle at 95 would reach past x 105, so its box is cut at 100. The square
  // at 10 is moved by the translation to 30, and stroking that same path widens its box by 2 on
  // each side.
  On(canvas.invalidated_event, [&](UIObject*, KivRect box) { boxes.push_back(box); });
  canvas.DrawLine(10.7f, 5, 2, 5);
  canvas.DrawCircle(95, 50, 10);
  canvas.DrawCircle(500, 50, 10);
  canvas.Translate(20, 0);
  FillSquare(canvas, 10, 10);
  canvas.Stroke();
  EXPECT_THAT(boxes, ElementsAre(KivRect{0, 3, 13, 8}, KivRect{83, 38, 100, 63}, KivRect{30, 10, 40, 20},
                                 KivRect{28, 8, 42, 22}));
}

// At a fractional scale the canvas's picture is stretched over pixels that it does not match, and at an odd offset
// each of its pixels falls across two.
TEST_F(CanvasTest, WhatItInvalidatesCoversWhatItDrew) {
  for (const float scale : {1.0f, 2.0f, 1.5f, 1.25f}) {
    // The scale is set before Show so that the canvas and its surface are both created under it.
    PixelScale::Set(scale);
    Show("<View size='100,100'><Canvas id='c' size='97,97' margin='1,1,0,0'/></View>");
    Canvas& canvas = Find<Canvas>("c");
    // The drawings run in this order on one canvas and share its state. The rotated Stroke, for
    // example, outlines the path that the FillSquare before it left behind, and the rotation stays
    // in force for the drawings after it.
    const std::function<void()> drawings[] = {
        // A sharp mitred corner reaches almost four stroke widths past its vertex.
        [&] {
          canvas.SetStrokeJoin(0), canvas.BeginPath(), canvas.MoveTo(20, 60), canvas.LineTo(50, 68);
          canvas.LineTo(20, 76), canvas.Stroke(), canvas.SetStrokeJoin(1);
        },
        [&] { canvas.DrawRectangle(60.5f, 60.5f, -20, -20); },
        [&] { canvas.DrawEllipse(5, 5, 30, 20); },
        [&] { FillSquare(canvas, 70.5f, 10.5f); },
        [&] { canvas.Rotate(0.3f), canvas.Stroke(); },
        [&] {
          canvas.ClearRect({10, 0, 70, 50});
        },
        [&] { canvas.DrawLine(-1e6f, 30, 1e6f, 30); },
        [&] { canvas.DrawCircle(NAN, INFINITY, 1e30f); },
        [&] { canvas.Clear(); },
    };
    canvas.SetStrokeWidth(5);
    canvas.SetDrawMode(2);
    for (const auto& draw : drawings) {
      // This paint uses up what is already invalid, so the paint after draw() repaints only what
      // that one drawing invalidated. Any pixel changed outside the reported box then differs from
      // PaintAll.
      surface_->Paint();
      draw();
      const RefPtr<const Graphic::Bitmap> repainted = &surface_->Paint();
      EXPECT_TRUE(SamePixels(*repainted, surface_->PaintAll())) << &draw - drawings << " at " << scale;
    }
  }
}

// A gradient is held by reference: the green stop is added after SetFillGradient and still colours
// the first square. Fill and draw styles are separate, so making the fill red leaves DrawRectangle
// with the green gradient until SetDrawColor replaces it.
TEST_F(CanvasTest, EachStyleIsItsLatestColourOrGradient) {
  Canvas& canvas = ShowCanvas();
  const RefPtr gradient = canvas.CreateLinearGradient(0, 0, 100, 0);
  canvas.SetFillGradient(*gradient);
  gradient->AddColorStop(0, kGreen);
  FillSquare(canvas, 0, 0);
  canvas.SetDrawGradient(*gradient);
  canvas.SetFillColor(kRed);
  FillSquare(canvas, 10, 0);
  canvas.DrawRectangle(20, 0, 10, 10);
  canvas.SetDrawColor(kBlue);
  canvas.DrawRectangle(30, 0, 10, 10);
  EXPECT_THAT((std::vector{PixelAt({5, 5}), PixelAt({15, 5}), PixelAt({25, 5}), PixelAt({35, 5})}),
              ElementsAre(kGreen, kRed, kGreen, kBlue));

  // A new size empties the picture and drops the gradient, so the fill falls back to the last
  // plain colour, red, although the gradient was set after it.
  canvas.SetFillGradient(*gradient);
  canvas.SetSize({50, 50});
  FillSquare(canvas, 0, 20);
  EXPECT_EQ(InkBounds(surface_->Paint()), (KivRect{0, 20, 10, 30}));
  EXPECT_EQ(PixelAt({5, 25}), kRed);
}

TEST_F(CanvasTest, DrawsAnyObjectEvenItselfAndItsParent) {
  Canvas& canvas = ShowCanvas();
  const RefPtr view = MakeView({0, 0, 4, 4});
  canvas.DrawView(Fill(*view, kRed), {0, 0}, {20, 20});
  // The canvas copies itself at full size to x 50, which moves the red square from 0..20 to
  // 50..70. The root, halved into 50 by 50 at y 50, then shows the two squares at x 0..10 and
  // 25..35, down to y 60. That gives the ink bounds of 70 by 60.
  canvas.DrawView(canvas, {50, 0}, {100, 100});
  canvas.DrawView(*root_, {0, 50}, {50, 50});
  for (const KivPoint point : {KivPoint{15, 15}, {65, 15}, {5, 55}, {30, 55}}) EXPECT_EQ(PixelAt(point), kRed);
  EXPECT_EQ(InkBounds(surface_->Paint()), (KivRect{0, 0, 70, 60}));
}

// Both sides are tried, a source without a surface and a canvas without one, and neither may throw
// or leave ink.
TEST_F(CanvasTest, ASizeThatHasNoSurfaceIsHarmless) {
  for (const KivSize size : {KivSize{0, 0}, {-5, 9}}) {
    Canvas& canvas = ShowCanvas();
    canvas.DrawView(Fill(*MakeView(KivRect::At({}, size)), kRed), {}, {10, 10});
    canvas.SetSize(size);
    FillSquare(canvas, 0, 0);
    canvas.DrawView(canvas, {}, {10, 10});
    EXPECT_EQ(InkBounds(surface_->Paint()), KivRect{});
  }
}

// Drawing that would be lost fails instead.
TEST_F(CanvasTest, ASizeWhosePixelsDoNotFitFailsToDraw) {
  Canvas& canvas = ShowCanvas();
  EXPECT_THROW(canvas.DrawView(Fill(*MakeView(KivRect::At({}, {INT_MAX, INT_MAX})), kRed), {}, {10, 10}),
               std::bad_alloc);
  // SetSize itself accepts the size; the failure comes from the first drawing that needs the
  // pixels. Painting must still work afterwards, and a smaller size makes the canvas usable again.
  canvas.SetSize({INT_MAX, INT_MAX});
  EXPECT_THROW(FillSquare(canvas, 0, 0), std::bad_alloc);
  EXPECT_THROW(canvas.DrawView(canvas, {}, {10, 10}), std::bad_alloc);
  EXPECT_EQ(InkBounds(surface_->Paint()), KivRect{});

  canvas.SetSize({50, 50});
  FillSquare(canvas, 0, 0);
  EXPECT_EQ(InkBounds(surface_->Paint()), (KivRect{0, 0, 10, 10}));
}

TEST_F(CanvasTest, APressGivesItTheFocusAndStillReachesListeners) {
  Canvas& canvas = ShowCanvas();
  Log(canvas.mouse_down_event, "down");
  surface_->Press({5, 5});
  EXPECT_TRUE(canvas.IsFocused());
  EXPECT_THAT(Take(), ElementsAre("c down"));
}

}  // namespace
}  // namespace Kiv::Testing
