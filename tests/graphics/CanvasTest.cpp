/*
 * Draws small figures through Canvas onto sheets in memory, then compares single pixels or the
 * bounds of the ink with values worked out by hand. A sheet pairs a canvas with the bitmap under
 * it, so what goes in through `canvas` is read back through `At`, `Ink` or `bitmap`. Colours go in
 * with straight alpha, while the pixels read back are premultiplied. Fill and DrawDashes clear the
 * sheet before they draw, so a test can change one setting and measure again.
 */
#include "graphics/Canvas.h"

#include <cmath>
#include <numbers>

#include "Sheet.h"
#include "graphics/Gradient.h"
#include "graphics/Path.h"
#include "graphics/SkiaSupport.h"

namespace Kiv::Graphic {
namespace {

using Testing::SamePixel;
using Testing::SamePixels;

constexpr float kPi = std::numbers::pi_v<float>;

/// What a fill with the current paint leaves on a transparent sheet.
Pixel Fill(Sheet& sheet) {
  // Without this a translucent paint would blend with what the call before left, and the result
  // would depend on the order of the checks.
  sheet.canvas.Clear();
  sheet.canvas.DrawRectangle(sheet.bitmap->GetBounds());
  return sheet.At(0, 0);
}

TEST(Canvas, RestoreBringsBackThePaintOfItsOwnSave) {
  Sheet sheet({1, 1});
  Canvas& canvas = sheet.canvas;
  canvas.SetColor(kRed);
  // Save answers how many saves are open, itself included.
  EXPECT_EQ(canvas.Save(), 1);
  EXPECT_EQ(canvas.Save(), 2);
  canvas.SetColor(kGreen);
  canvas.Save();
  canvas.Save();
  canvas.SetGradient(Gradient(Gradient::Linear{0, 0, 1, 0}));
  // A gradient without stops paints nothing. The restores below must take it away again, since it
  // belongs to the paint as much as the colour does.
  EXPECT_EQ(Fill(sheet), 0u);

  // The last restore has no save, and resets the paint.
  for (const Color expected : {kGreen, kGreen, kRed, kRed, kBlack}) {
    canvas.Restore();
    EXPECT_EQ(Fill(sheet), expected);
  }
}

// The alpha 0x80 of the first colour stays when an opaque green follows, so full green is stored
// as 255 * 128 / 255 = 0x80. Only SetAlpha makes the paint opaque again.
TEST(Canvas, ATranslucentPaintKeepsItsAlphaAcrossColours) {
  Sheet sheet({1, 1});
  sheet.canvas.SetColor(0x80FF0000);
  sheet.canvas.SetColor(kGreen);
  EXPECT_EQ(Fill(sheet), 0x80008000);
  sheet.canvas.SetAlpha(255);
  EXPECT_EQ(Fill(sheet), kGreen);
}

TEST(Canvas, BlendModes) {
  // Red at an alpha of 0.8 goes onto blue at 0.4.
  const Pixel expected[] = {0xE0CC0014, 0xE07A0066, 0xCCCC0000, 0x52520000, 0x52000052, 0x7A7A0000,
                            0x14000014, 0x66520014, 0xCC7A0052, 0x8F7A0014, 0xE07A0014, 0xE0CC0014};
  // The last entry, 11, is past the modes that exist, and must read and draw as SrcOver: alpha 0.8
  // + 0.4 * 0.2 = 0.88, or 0xE0, with blue 0.4 * 0.2 = 0.08, or 0x14.
  for (uint8_t value = 0; value < std::size(expected); ++value) {
    Sheet sheet({2, 1});
    sheet.canvas.SetBlendMode(BlendMode{value});
    EXPECT_EQ(sheet.canvas.GetBlendMode(), value <= 10 ? BlendMode{value} : BlendMode::kSrcOver);

    // Filling the whole canvas has to give the same blue under every mode; only the fill with a
    // rectangle is blended by the mode. Pixel 1 lies outside that rectangle and must keep the
    // blue.
    sheet.canvas.DrawColor(0x660000FF);
    sheet.canvas.DrawColor(0xCCFF0000, {0, 0, 1, 1});
    EXPECT_TRUE(SamePixel(sheet.At(0, 0), expected[value], 1)) << "mode " << +value;
    EXPECT_EQ(sheet.At(1, 0), 0x66000066u);
  }
}

// A paint may have been given any of Skia's modes elsewhere; one that has no value of ours reads as SrcOver.
TEST(Canvas, EveryBlendModeReadsAsOneOfOurs) {
  for (int value = 0; value <= static_cast<int>(SkBlendMode::kLastMode); ++value) {
    const auto mode = static_cast<SkBlendMode>(value);
    const bool ours = std::ranges::count(kSkiaBlendModes, mode) == 1;
    EXPECT_EQ(ToSkia(FromSkia(mode)), ours ? mode : SkBlendMode::kSrcOver) << SkBlendMode_Name(mode);
    // SrcOver may come only from Skia's own SrcOver or from a mode without a counterpart, so none
    // of our other modes can slip into it unnoticed.
    EXPECT_EQ(FromSkia(mode) == BlendMode::kSrcOver, !ours || mode == SkBlendMode::kSrcOver) << SkBlendMode_Name(mode);
  }
}

TEST(Canvas, MatrixAndClipApplyUntilTheScopeEnds) {
  Sheet sheet({40, 40});
  Canvas& canvas = sheet.canvas;
  {
    const ScopedSave save(canvas);
    canvas.Translate({30, 4});
    canvas.Rotate(kPi / 2);
    canvas.Scale(2, 1);
    // The last call applies first: (x, y) is scaled to (2x, y), turned to (-y, 2x) and moved to
    // (30 - y, 4 + 2x). So x runs from 10 to 30 and y from 4 to 14.
    EXPECT_EQ(canvas.GetMapRect({0, 0, 5, 20}), (KivRect{10, 4, 30, 14}));
    canvas.ClipRect({0, 0, 5, 100});
    // The clip maps to x from -70 to 30, and the edge of the sheet cuts that to 0.
    EXPECT_EQ(canvas.GetClipBounds(), (KivRect{0, 4, 30, 14}));
    canvas.DrawColor(kRed);
  }
  EXPECT_EQ(sheet.Ink(), (KivRect{0, 4, 30, 14}));
  canvas.Clear({0, 0, 20, 40});
  EXPECT_EQ(sheet.Ink(), (KivRect{20, 4, 30, 14}));

  Path circle;
  circle.AddCircle(20, 20, 10);
  canvas.Clear();
  canvas.ClipPath(circle);
  // The clip was fixed by the matrix of its own moment, so moving by half a pixel afterwards must
  // not shift the circle.
  canvas.Translate(0.5f, 0.5f);
  canvas.DrawColor(kRed);
  EXPECT_EQ(sheet.Ink(), (KivRect{10, 10, 30, 30}));
  EXPECT_EQ(sheet.At(11, 11), 0u);
  // The mapped edges 0.5 and 2.5 are rounded outwards to 0 and 3.
  EXPECT_EQ(canvas.GetMapRect({0, 0, 2, 2}), (KivRect{0, 0, 3, 3}));
}

TEST(Canvas, FourPointsReplaceTheMatrixByAPerspective) {
  Sheet sheet({40, 40});
  const PointF square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const PointF trapezium[] = {{15, 10}, {25, 10}, {35, 30}, {5, 30}};
  const PointF one_spot[4] = {};
  // This would push the figure off the sheet if SetMapPolygon added to the matrix instead of
  // replacing it.
  sheet.canvas.Translate(100, 100);
  ASSERT_TRUE(sheet.canvas.SetMapPolygon(square, trapezium));
  // Four corners in one spot span no area, so the call fails, and the mapping set before must
  // stay.
  EXPECT_FALSE(sheet.canvas.SetMapPolygon(one_spot, trapezium));

  sheet.canvas.DrawRectangle(0, 0, 1, 1);
  EXPECT_EQ(sheet.Ink(), (KivRect{5, 10, 35, 30}));
  // The left edge slants from x = 15 at the top to 5 at the bottom. In row 12 it is near 13.8, so
  // x = 8 is blank; in row 29 it is near 5.3, so x = 8 is inked.
  EXPECT_EQ(sheet.At(8, 12), 0u);
  EXPECT_EQ(sheet.At(8, 29), kBlack);
}

/// The lengths of the inked and the blank stretches, in turn, along a line that is drawn from the left edge.
std::vector<int> DrawDashes(Sheet& sheet) {
  sheet.canvas.Clear();
  // The line runs past the right edge, so the last stretch is cut off by the sheet and not by the
  // end of the line.
  sheet.canvas.DrawLine(0, 4, 100, 4);
  std::vector<int> runs{0};
  for (int x = 0; x < sheet.bitmap->GetSize().width; ++x) {
    const bool inked = sheet.At(x, 4) >> 24 > 0x60;
    // An odd number of runs means that the current one is ink. A row that starts blank therefore
    // begins with a 0.
    if (inked != (runs.size() % 2 == 1)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TEST(Canvas, DashStylesFollowTheStrokeWidth) {
  Sheet sheet({40, 8});
  sheet.canvas.SetLineDashStyle(DashStyle::kDashDot);
  sheet.canvas.SetStrokeWidth(2);
  // A round cap adds half the width to either end of a dash, and no other cap lasts.
  sheet.canvas.SetStrokeCap(StrokeCap::kButt);
  // At width 2 the dash is 6, the dot 2 and the gaps 6. Caps of 1 at both ends make them 8, 4 and
  // 4; the first dash loses one cap beyond the left edge, which leaves 7.
  EXPECT_THAT(DrawDashes(sheet), ElementsAre(7, 4, 4, 4, 8, 4, 4, 4, 1));
  sheet.canvas.SetStrokeWidth(4);
  EXPECT_THAT(DrawDashes(sheet), ElementsAre(14, 8, 8, 8, 2));
  sheet.canvas.SetLineDashStyle(DashStyle{5});
  EXPECT_THAT(DrawDashes(sheet), ElementsAre(40));
}

TEST(Canvas, ADashPatternLastsUntilTheWidthChanges) {
  Sheet sheet({20, 8});
  sheet.canvas.SetStrokeWidth(2);
  sheet.canvas.SetLineDashPattern(std::vector<float>{7, 3});
  sheet.canvas.SetStrokeWidth(2);
  // The lengths of a pattern are plain units, not multiples of the width, and setting the same
  // width again keeps them.
  EXPECT_THAT(DrawDashes(sheet), ElementsAre(7, 3, 7, 3));
  sheet.canvas.SetStrokeWidth(4);
  EXPECT_THAT(DrawDashes(sheet), ElementsAre(20));
}

TEST(Canvas, ADashPatternThatCannotBeUsedDrawsSolid) {
  Sheet sheet({20, 8});
  sheet.canvas.SetStrokeWidth(2);
  const std::vector<float> patterns[] = {{}, {4}, {4, 4, 4}, {4, -1}, {0, 0}, {4, NAN}, {0.0001f, 0.001f}};
  for (const std::vector<float>& pattern : patterns) {
    // A good pattern goes first, so that a bad one which was merely ignored would show up as 7, 3
    // instead of a solid line.
    sheet.canvas.SetLineDashPattern(std::vector<float>{7, 3});
    sheet.canvas.SetLineDashPattern(pattern);
    EXPECT_THAT(DrawDashes(sheet), ElementsAre(20)) << testing::PrintToString(pattern);
  }
}

TEST(Canvas, DrawsABitmapAsItIsAtThatMoment) {
  Sheet source({2, 1});
  Sheet sheet({8, 4});
  sheet.canvas.SetSmooth(false);
  for (const Color color : {kRed, kGreen}) {
    // This writes to the memory directly, past any canvas. A draw from a copy kept since the first
    // round would still show red in the second.
    source.bitmap->GetPixels().Row(0)[1] = color;
    sheet.canvas.DrawBitmap(*source.bitmap, {1, 0, 2, 1}, {2, 1, 6, 3});
    EXPECT_EQ(sheet.Ink(), (KivRect{2, 1, 6, 3}));
    EXPECT_EQ(sheet.At(2, 1), color);
  }

  sheet.canvas.SetBlendMode(BlendMode::kSrc);
  sheet.canvas.SetAlpha(128);
  sheet.canvas.DrawBitmap(*source.bitmap, {0, 0, 8, 4});
  // kSrc replaces instead of blending: the transparent left pixel, stretched over x 0 to 4, wipes
  // out the green that was there, and the right half becomes half transparent.
  EXPECT_EQ(sheet.Ink(), (KivRect{4, 0, 8, 4}));
  EXPECT_TRUE(SamePixel(sheet.At(4, 1), 0x80008000, 1));
}

TEST(Canvas, DrawsItsOwnBitmapIntoItself) {
  Sheet sheet({16, 16});
  Sheet expected({16, 16});
  sheet.canvas.DrawCircle(6, 6, 5);
  expected.canvas.DrawBitmap(*sheet.bitmap, {1, 1, 17, 17});

  // Transparent pixels must overwrite the old circle too. The circle spans 1 to 11, so row 0 and
  // column 0, which the shifted copy does not reach, are blank in both sheets.
  sheet.canvas.SetBlendMode(BlendMode::kSrc);
  sheet.canvas.DrawBitmap(*sheet.bitmap, {1, 1, 17, 17});
  EXPECT_TRUE(SamePixels(*sheet.bitmap, *expected.bitmap));
}

TEST(Path, ArcsTurnTheWayTheyAreTold) {
  const struct {
    float start, end;
    bool anticlockwise;
    KivRect bounds;
  } cases[] = {
      {0, kPi / 2, false, {20, 20, 30, 30}}, {0, kPi / 2, true, {10, 10, 30, 30}}, {kPi, 0, false, {10, 10, 30, 20}},
      {kPi, 0, true, {10, 20, 30, 30}},      {0, 2 * kPi, true, {10, 10, 30, 30}}, {0, -7, false, {10, 10, 30, 30}},
  };
  for (const auto& arc : cases) {
    Sheet sheet({40, 40});
    Path path;
    // From the centre the arc closes to a slice. As y grows downwards, 0 to pi / 2 clockwise is
    // the lower right quarter, and anticlockwise the other three.
    path.MoveTo(20, 20);
    path.AddArc(20, 20, 10, arc.start, arc.end, arc.anticlockwise);
    sheet.canvas.SetSmooth(false);
    sheet.canvas.DrawPath(path);
    EXPECT_EQ(sheet.Ink(), arc.bounds) << arc.start << " to " << arc.end;
  }
}

TEST(Path, AFullCircleLeavesTheCurrentPointAtItsEnd) {
  Sheet sheet({40, 40});
  Path path;
  path.AddArc(20, 20, 10, 0, 2.5f * kPi, false);
  // 2.5 pi is a full turn and a quarter, so the current point is the bottom, (20, 30), and this
  // line goes straight down through (20, 32). From the start of the arc, (30, 20), it would miss
  // that pixel.
  path.LineTo(20, 38);
  sheet.canvas.SetDrawStyle(DrawStyle::kStroke);
  sheet.canvas.SetStrokeWidth(2);
  sheet.canvas.DrawPath(path);
  EXPECT_EQ(sheet.At(20, 32), kBlack);
  EXPECT_EQ(sheet.At(20, 20), 0u);
}

TEST(Gradient, ColoursAlongARow) {
  using Linear = Gradient::Linear;
  using Radial = Gradient::Radial;
  constexpr Pixel kPurple = 0xFF800080;
  // Stops outside 0 to 1 or NaN are dropped, others are sorted by offset, and equal offsets keep
  // the order in which they were added. With circles of radius 30 and 70, x = 50 is halfway and
  // gives purple, while 10 and 90 take the end colours.
  const struct {
    const char* what;
    Gradient gradient;
    std::vector<std::pair<float, Color>> stops;
    Pixel at_10_50_90[3];
  } cases[] = {
      {"no stops", Gradient(Linear{0, 0, 100, 0}), {{-0.1f, kRed}, {1.1f, kRed}, {NAN, kRed}}, {0, 0, 0}},
      {"out of order", Gradient(Linear{0, 0, 100, 0}), {{0.8f, kBlue}, {0.2f, kRed}}, {kRed, kPurple, kBlue}},
      {"hard edge", Gradient(Linear{0, 0, 100, 0}), {{0.3f, kBlue}, {0.3f, kRed}}, {kBlue, kRed, kRed}},
      {"one circle", Gradient(Radial{10, 0, 0, 10, 0, 80}), {{0, kRed}, {1, kBlue}}, {kRed, kPurple, kBlue}},
      {"two circles", Gradient(Radial{0, 0, 30, 0, 0, 70}), {{0, kRed}, {1, kBlue}}, {kRed, kPurple, kBlue}},
      {"no shape", Gradient(Radial{0, 0, 0, 0, 0, -1}), {{0, kRed}, {1, kBlue}}, {kBlue, kBlue, kBlue}},
  };
  for (const auto& test : cases) {
    Sheet sheet({100, 1});
    Gradient gradient = test.gradient;
    // Stops count even when they come after the first use.
    sheet.canvas.SetGradient(gradient);
    for (const auto& [offset, color] : test.stops) gradient.AddColorStop(offset, color);
    sheet.canvas.SetGradient(gradient);
    Fill(sheet);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixel(sheet.At(10 + 40 * i, 0), test.at_10_50_90[i], 4)) << test.what;
  }
}

}  // namespace
}  // namespace Kiv::Graphic
