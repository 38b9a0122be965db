/*
 * Drives the C interface for bitmaps, canvases, paths, gradients and fonts as a host would, and
 * checks both what the calls answer and which pixels they leave. The owning wrappers destroy their
 * handles at the end of a scope; where a test destroys handles by hand, it does so to show that
 * the canvas still works. Pixels are read through a lock, from the host's own array, or by turning
 * a handle back into its C++ object. Two tests make Skia's allocations fail for the length of a
 * scope and then check that the canvas or path recovers.
 */
#include <kiv/drawing.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "graphics/Handles.h"
#include "platform/CPtr.h"
#include "support/Pixels.h"
#include "support/RefusedMemory.h"

namespace {

using OwnedBitmap = Kiv::CPtr<KivBitmap, kivBitmapDestroy>;
using OwnedCanvas = Kiv::CPtr<KivCanvas, kivCanvasDestroy>;
using OwnedPath = Kiv::CPtr<KivPath, kivPathDestroy>;

// The pixels are compared by address, so a lock has to point into the bitmap's own memory and not
// to a copy.
auto Fields(const LockedBits& bits) { return std::tuple(bits.width, bits.height, bits.rowBytes, bits.pixels); }
auto Fields(const KivRect& rect) { return std::tuple(rect.left, rect.top, rect.right, rect.bottom); }

TEST(DrawingExports, ImpossibleBitmapsAreRefused) {
  // Besides the empty and negative sizes, these overflow 32-bit arithmetic: at 4 bytes a pixel, a
  // row of 2^30 pixels takes 2^32 bytes, and 2^16 by 2^16 pixels wrap to a count of 0.
  const KivSize sizes[] = {{0, 5}, {5, -1}, {1 << 30, 1}, {1 << 16, 1 << 14}, {1 << 16, 1 << 16}, {INT_MAX, INT_MAX}};
  for (const auto [width, height] : sizes) EXPECT_FALSE(kivBitmapCreate(width, height)) << width << 'x' << height;

  uint32_t pixels[8];
  EXPECT_FALSE(kivBitmapCreateFromData(nullptr, 2, 2, 8));
  EXPECT_FALSE(kivBitmapCreateFromData(pixels, 1 << 30, 1, 0));
  // A row of 2 pixels needs 8 bytes, so 4 and 7 are too short, and 9 is not a whole number of
  // pixels. With 2^30 bytes a row, two rows come to 2^31, one more than an int holds.
  for (const int stride : {-8, 4, 7, 9, 1 << 30}) EXPECT_FALSE(kivBitmapCreateFromData(pixels, 2, 2, stride)) << stride;
}

TEST(DrawingExports, LocksStayInsideTheHostsMemory) {
  uint32_t memory[3][5] = {};
  // The rows are 5 pixels long but the bitmap is 4 wide, so the last column belongs to the host
  // alone and must stay 0 when the canvas is filled.
  const OwnedBitmap bitmap(kivBitmapCreateFromData(memory, 4, 3, sizeof memory[0]));
  const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap.get()));
  kivCanvasDrawColor(canvas.get(), 0xFF112233, nullptr);
  EXPECT_EQ(memory[2][3], 0xFF112233);
  EXPECT_EQ(memory[0][4], 0u);

  // Locks count in pixels of the bitmap, so the matrix of the canvas must not move them.
  kivCanvasTranslate(canvas.get(), 1, 1);
  // The rectangle is cut to the bitmap: {2, 1, 9, 9} leaves columns 2 and 3 of rows 1 and 2,
  // starting at memory[1][2]. Where nothing is left, the size is 0 and the pointer null, but the
  // row length is still given.
  const std::pair<KivRect, LockedBits> cases[] = {
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {4, 3, 20, memory}},
      {{2, 1, 9, 9}, {2, 2, 20, &memory[1][2]}},
      {{4, 0, 9, 9}, {0, 0, 20, nullptr}},
      {{3, 2, 1, 1}, {0, 0, 20, nullptr}},
  };
  for (const auto& [rect, expected] : cases) {
    LockedBits bits{};
    // For an empty area the two locks answer differently: the bitmap's reports failure, the
    // canvas's success, and both fill in the same fields.
    EXPECT_EQ(kivBitmapLockBits(bitmap.get(), &rect, &bits), expected.pixels != nullptr);
    EXPECT_EQ(Fields(bits), Fields(expected));
    bits = {};
    EXPECT_TRUE(kivCanvasLockBits(canvas.get(), &rect, &bits));
    EXPECT_EQ(Fields(bits), Fields(expected));
  }
}

TEST(DrawingExports, PremultipliesAndBack) {
  std::array<uint32_t, 3> pixels = {0x80FF0040, 0xFF123456, 0x00FFFFFF};
  const OwnedBitmap bitmap(kivBitmapCreateFromData(pixels.data(), 3, 1, 12));
  EXPECT_EQ(kivBitmapPreMultiply(bitmap.get()), 1);
  // Red becomes 255 * 128 / 255 = 0x80 and blue 64 * 128 / 255 = 0x20. An opaque pixel stays as it
  // is, and one with alpha 0 loses its colour. The change happens in the host's own array.
  EXPECT_EQ(pixels, (std::array<uint32_t, 3>{0x80800020, 0xFF123456, 0}));
  EXPECT_EQ(kivColorUnPreMultiply(0x80800020), 0x80FF0040);
  // With alpha 0 there is nothing to divide by, so the answer is 0 whatever the colour bits say.
  EXPECT_EQ(kivColorUnPreMultiply(0x00101010), 0u);
}

TEST(DrawingExports, ACanvasOutlivesWhatItWasGiven) {
  const BitmapHandle bitmap = kivBitmapCreate(40, 40);
  const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap));
  const GradientHandle gradient = kivGradientCreateLinear(0, 0, 40, 0);
  const FontHandle font = kivFontCreate(nullptr, KIV_FONT_UNDERLINE, 400, 20);
  kivGradientAddColorStop(gradient, 0, 0xFF00FF00);
  kivCanvasSetGradient(canvas.get(), gradient);
  kivCanvasSetFont(canvas.get(), font);
  // Each destroy answers 1. From here on only the canvas can keep the bitmap, the gradient and the
  // font alive.
  EXPECT_EQ(kivBitmapDestroy(bitmap) + kivGradientDestroy(gradient) + kivFontDestroy(font), 3);

  const KivRect box{0, 0, 40, 40};
  // Spaces leave no ink but their underline, so green pixels prove at once that the font, the
  // gradient and the bitmap are all still in use.
  EXPECT_EQ(kivCanvasDrawText(canvas.get(), "   ", &box, 0, false, false), 1);
  LockedBits bits;
  ASSERT_TRUE(kivCanvasLockBits(canvas.get(), nullptr, &bits));
  const auto* pixels = static_cast<const uint32_t*>(bits.pixels);
  EXPECT_GT(std::count(pixels, pixels + 40 * 40, 0xFF00FF00), 10);
}

TEST(DrawingExports, ACanvasWithoutPixelsMeasuresAndMaps) {
  // Even a negative height gives a canvas. It has no pixels to lock, yet text can be drawn on it
  // without effect, measured and mapped.
  const OwnedCanvas canvas(kivCanvasCreate(100, -20));
  const KivRect box{0, 0, 100, 20};
  LockedBits bits;
  KivSize size;
  EXPECT_EQ(kivCanvasDrawText(canvas.get(), "Hello", &box, 0, true, true), 1);
  EXPECT_FALSE(kivCanvasLockBits(canvas.get(), nullptr, &bits));
  EXPECT_FALSE(kivCanvasMeasureTextSize(canvas.get(), "", &box, 0, false, &size));
  ASSERT_TRUE(kivCanvasMeasureTextSize(canvas.get(), "Hello", &box, 0, false, &size));
  EXPECT_GT(size.width, size.height);

  const float from[] = {0, 0};
  const float to[] = {3, 4};
  // One pair of points can only move: (0, 0) goes to (3, 4), and the box is shifted by that much.
  EXPECT_TRUE(kivCanvasSetMapPolygon(canvas.get(), from, to, 1));
  // The arrays hold a single point, so a bad count has to be refused before any point is read. The
  // points are swapped here, so a call that went through would show in the mapped box.
  for (const int count : {-1, 0, 5}) EXPECT_FALSE(kivCanvasSetMapPolygon(canvas.get(), to, from, count));
  KivRect mapped;
  kivCanvasGetMapRect(canvas.get(), &box, &mapped);
  EXPECT_EQ(Fields(mapped), std::tuple(3, 4, 103, 24));
}

TEST(DrawingExports, ShapesAndPathsTakeAPlaceAndASize) {
  // Each pair draws one figure directly and through a path. The last two cross over: an ellipse in
  // the box from (4, 6) of size 20 is the circle around (14, 16) of radius 10, so both ways of
  // giving a place must agree.
  const std::pair<void (*)(CanvasHandle), void (*)(PathHandle)> shapes[] = {
      {[](CanvasHandle c) { kivCanvasDrawRectangle(c, 4, 6, 20, 20); },
       [](PathHandle p) { kivPathAddRectangle(p, 4, 6, 20, 20); }},
      {[](CanvasHandle c) { kivCanvasDrawRoundRect(c, 4, 6, 20, 20, 8, 3); },
       [](PathHandle p) { kivPathAddRoundRect(p, 4, 6, 20, 20, 8, 3); }},
      {[](CanvasHandle c) { kivCanvasDrawEllipse(c, 4, 6, 20, 20); },
       [](PathHandle p) { kivPathAddCircle(p, 14, 16, 10); }},
      {[](CanvasHandle c) { kivCanvasDrawCircle(c, 14, 16, 10); },
       [](PathHandle p) { kivPathAddEllipse(p, 4, 6, 20, 20); }},
  };
  const OwnedPath path(kivPathCreate());
  for (const auto& [draw, add] : shapes) {
    const OwnedBitmap direct(kivBitmapCreate(40, 40));
    // The temporary canvas lives until the end of this statement, which is long enough for the
    // draw.
    draw(OwnedCanvas(kivCanvasCreateFromBitmap(direct.get())).get());

    // One path serves all the shapes. This far point would stretch the bounds to 99 if
    // kivPathBegin did not empty the path.
    kivPathMoveTo(path.get(), 99, 99);
    kivPathBegin(path.get());
    add(path.get());
    KivRect bounds;
    kivPathGetBounds(path.get(), &bounds);
    EXPECT_EQ(Fields(bounds), std::tuple(4, 6, 24, 26));

    const OwnedBitmap through_path(kivBitmapCreate(40, 40));
    kivCanvasDrawPath(OwnedCanvas(kivCanvasCreateFromBitmap(through_path.get())).get(), path.get());
    using Kiv::Graphic::FromHandle;
    // The two ways may shade a curved edge a little differently, hence the tolerance.
    EXPECT_TRUE(Kiv::Testing::SamePixels(*FromHandle(direct.get()), *FromHandle(through_path.get()), 16));
  }
}

TEST(DrawingExports, StrokeSettingsShapeTheInk) {
  // The inner function copies the setting, because it runs later from the table, when the
  // parameter of the outer one is gone.
  const auto rectangle = [](int style) {
    return [=](CanvasHandle canvas) {
      kivCanvasSetStrokeWidth(canvas, 4);
      kivCanvasSetDrawStyle(canvas, style);
      kivCanvasDrawRectangle(canvas, 10, 10, 20, 20);
    };
  };
  const auto line = [](int cap) {
    return [=](CanvasHandle canvas) {
      kivCanvasSetStrokeWidth(canvas, 6);
      kivCanvasSetStrokeCap(canvas, cap);
      kivCanvasDrawLine(canvas, 10, 20, 30, 20);
    };
  };
  const auto point = [](int cap) {
    return [=](CanvasHandle canvas) {
      kivCanvasSetStrokeWidth(canvas, 6);
      kivCanvasSetStrokeCap(canvas, cap);
      kivCanvasDrawPoint(canvas, 20, 20);
    };
  };
  // A peak at (20, 10), whose corner reaches up to y = 3.3 as a miter, 7 when round and 8.7 when bevelled.
  const auto peak = [](int join) {
    return [=](CanvasHandle canvas) {
      const OwnedPath path(kivPathCreate());
      // The open ends at y = 30 are cut square to the slanted legs. Half the width, 3, reaches
      // about 2.7 sideways and 1.3 down there, which gives the bounds 7, 33 and 31 under every
      // join.
      kivPathMoveTo(path.get(), 10, 30);
      kivPathLineTo(path.get(), 20, 10);
      kivPathLineTo(path.get(), 30, 30);
      kivCanvasSetDrawStyle(canvas, KIV_DRAW_STROKE);
      kivCanvasSetStrokeWidth(canvas, 6);
      kivCanvasSetStrokeJoin(canvas, join);
      kivCanvasDrawPath(canvas, path.get());
    };
  };
  const auto hairline = [](CanvasHandle canvas) {
    // The scale puts the line at y = 20.5, the middle of row 20, and x from 8 to 32. No width is
    // set, and the line must stay one pixel thick instead of growing to four.
    kivCanvasScale(canvas, 4, 4);
    kivCanvasSetDrawStyle(canvas, KIV_DRAW_STROKE);
    kivCanvasDrawLine(canvas, 2, 5.125f, 8, 5.125f);
  };

  // Half the stroke width lies on either side of the outline: a box from 10 to 30 with width 4
  // inks 8 to 32. A cap adds 3 to each end of a line of width 6, and its corner pixel tells round
  // from square. Unknown values fall back to fill, butt and miter.
  const struct {
    const char* what;
    std::function<void(CanvasHandle)> draw;
    KivRect ink;
    int x, y;  // A pixel that is inked or not.
    bool inked;
  } cases[] = {
      {"fill", rectangle(KIV_DRAW_FILL), {10, 10, 30, 30}, 20, 20, true},
      {"stroke", rectangle(KIV_DRAW_STROKE), {8, 8, 32, 32}, 20, 20, false},
      {"stroke and fill", rectangle(KIV_DRAW_STROKE_AND_FILL), {8, 8, 32, 32}, 20, 20, true},
      {"unknown style", rectangle(7), {10, 10, 30, 30}, 20, 20, true},
      {"butt cap", line(KIV_CAP_BUTT), {10, 17, 30, 23}, 10, 17, true},
      {"round cap", line(KIV_CAP_ROUND), {7, 17, 33, 23}, 7, 17, false},
      {"square cap", line(KIV_CAP_SQUARE), {7, 17, 33, 23}, 7, 17, true},
      {"unknown cap", line(9), {10, 17, 30, 23}, 10, 17, true},
      {"round point", point(KIV_CAP_ROUND), {17, 17, 23, 23}, 17, 17, false},
      {"square point", point(KIV_CAP_SQUARE), {17, 17, 23, 23}, 17, 17, true},
      {"miter join", peak(KIV_JOIN_MITER), {7, 4, 33, 31}, 20, 4, true},
      {"round join", peak(KIV_JOIN_ROUND), {7, 7, 33, 31}, 20, 7, true},
      {"bevel join", peak(KIV_JOIN_BEVEL), {7, 9, 33, 31}, 20, 9, true},
      {"unknown join", peak(-1), {7, 4, 33, 31}, 20, 4, true},
      {"hairline under a scale", hairline, {8, 20, 32, 21}, 20, 20, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const OwnedBitmap bitmap(kivBitmapCreate(40, 40));
    const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap.get()));
    // Without smoothing every edge falls on whole pixels.
    kivCanvasSetSmooth(canvas.get(), 0);
    test.draw(canvas.get());
    const auto& drawn = *Kiv::Graphic::FromHandle(bitmap.get());
    EXPECT_EQ(Fields(Kiv::Graphic::ToC(Kiv::Testing::InkBounds(drawn))), Fields(test.ink));
    EXPECT_EQ(Kiv::Testing::PixelAt(drawn, test.x, test.y) != 0, test.inked);
  }
}

TEST(DrawingExports, SmoothingShadesTheEdges) {
  for (const int smooth : {0, 1}) {
    const OwnedBitmap bitmap(kivBitmapCreate(40, 40));
    const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap.get()));
    kivCanvasSetSmooth(canvas.get(), smooth);
    kivCanvasDrawCircle(canvas.get(), 20, 20, 8);
    LockedBits bits;
    ASSERT_TRUE(kivBitmapLockBits(bitmap.get(), nullptr, &bits));
    const auto* pixels = static_cast<const uint32_t*>(bits.pixels);
    // A shaded pixel is neither blank nor opaque; without smoothing the edge of the circle should
    // have practically none.
    const auto shaded =
        std::count_if(pixels, pixels + 40 * 40, [](uint32_t pixel) { return pixel >> 24 != 0 && pixel >> 24 != 0xFF; });
    kivBitmapUnlockBits(bitmap.get());
    EXPECT_EQ(shaded > 20, smooth != 0);
  }
}

// Skia's allocations that may not fail end the process by themselves, and a path or a stack of saves that a caller
// grows in a loop runs into one sooner or later.
TEST(DrawingExports, RunningOutOfMemoryFailsTheCallAndNothingElse) {
  // At two floats a point this many take 1 MiB, far beyond the 64 KiB below, so the path must fail
  // before the loop ends.
  constexpr int kPoints = 1 << 17;
  const OwnedBitmap bitmap(kivBitmapCreate(40, 40));
  const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap.get()));
  KivRect bounds{};
  {
    const Kiv::Testing::RefuseSkiaAllocations refused(64 * 1024);
    // A path whose points no longer fit is emptied, since Skia leaves it half grown.
    const OwnedPath path(kivPathCreate());
    // This point holds the left bound at -1. All later points lie to the right of it, so the bound
    // changes only once the path has been emptied, and stays changed until the next look.
    kivPathMoveTo(path.get(), -1, -1);
    bool emptied = false;
    for (int i = 1; i <= kPoints && !emptied; ++i) {
      kivPathLineTo(path.get(), static_cast<float>(i), 1);
      if (i % 256 == 0) {
        kivPathGetBounds(path.get(), &bounds);
        emptied = bounds.left != -1;
      }
    }
    EXPECT_TRUE(emptied);
    // Still under the refusal, this drops the points added since the emptying, and the path must
    // then take a small figure and draw it.
    kivPathBegin(path.get());
    kivPathAddRectangle(path.get(), 0, 0, 10, 10);
    EXPECT_EQ(kivCanvasDrawPath(canvas.get(), path.get()), 1);
  }
  EXPECT_EQ(Kiv::Testing::PixelAt(*Kiv::Graphic::FromHandle(bitmap.get()), 5, 5), 0xFF000000);

  // Saves stop short of exhausting memory, and the canvas stays usable.
  int saved = 0;
  for (int i = 0; i < 1 << 18 && saved >= 0; ++i) {
    saved = kivCanvasSave(canvas.get());
    // Without a change under it, a save costs Skia no record of its own, and the loop would not
    // put its stack to the test.
    kivCanvasTranslate(canvas.get(), 0, 0);
  }
  // The limit must come before 2^18 saves. A refused save answers -1 and leaves the earlier ones
  // to be restored as usual.
  EXPECT_EQ(saved, -1);
  EXPECT_EQ(kivCanvasRestore(canvas.get()), 1);
  EXPECT_EQ(kivCanvasDrawRectangle(canvas.get(), 20, 20, 5, 5), 1);
}

// Skia's record of a save is made at the first change under it, and past the few that a canvas holds inside itself
// that takes memory. Skia leaves its stack broken when it cannot have it.
TEST(DrawingExports, AChangeThatRunsOutOfMemoryLeavesTheCanvasSafe) {
  constexpr int kDepth = 40;
  const OwnedPath circle(kivPathCreate());
  kivPathAddCircle(circle.get(), 20, 20, 15);
  const std::array from{0.0f, 0.0f}, to{1.0f, 1.0f};
  const KivRect area{0, 0, 30, 30};
  // Each change has to make room for the pending save first, so each must answer 0 when that
  // memory is refused.
  const std::pair<const char*, std::function<int(CanvasHandle)>> changes[] = {
      {"translate", [](CanvasHandle canvas) { return kivCanvasTranslate(canvas, 1, 0); }},
      {"scale", [](CanvasHandle canvas) { return kivCanvasScale(canvas, 2, 2); }},
      {"rotate", [](CanvasHandle canvas) { return kivCanvasRotate(canvas, 0.5f); }},
      {"clip rectangle", [&](CanvasHandle canvas) { return kivCanvasClipRect(canvas, &area); }},
      {"clip path", [&](CanvasHandle canvas) { return kivCanvasClipPath(canvas, circle.get()); }},
      {"map polygon",
       [&](CanvasHandle canvas) { return int{kivCanvasSetMapPolygon(canvas, from.data(), to.data(), 1)}; }},
  };
  for (const auto& [name, change] : changes) {
    const OwnedBitmap bitmap(kivBitmapCreate(40, 40));
    const OwnedCanvas owner(kivCanvasCreateFromBitmap(bitmap.get()));
    const CanvasHandle canvas = owner.get();
    const auto at = [&](int x, int y) { return Kiv::Testing::PixelAt(*Kiv::Graphic::FromHandle(bitmap.get()), x, y); };
    kivCanvasDrawColor(canvas, 0xFF0000FF, nullptr);
    // These use up the records that a canvas holds inside itself, so that the next one has to be
    // allocated.
    for (int i = 0; i < kDepth; ++i) {
      kivCanvasSave(canvas);
      kivCanvasTranslate(canvas, 0, 0.25f);
    }
    {
      const Kiv::Testing::RefuseSkiaAllocations refused(1);
      // The save still succeeds, as its record is put off until the first change; the failure
      // belongs to the change after it.
      EXPECT_EQ(kivCanvasSave(canvas), kDepth + 1) << name;
      EXPECT_EQ(change(canvas), 0) << name;
    }
    // Until the saves that were open are restored, where drawing would go is unknown, so nothing is drawn.
    kivCanvasSetColor(canvas, 0xFFFF0000);
    // The call answers 1 although nothing is drawn, so only the blue pixel shows that the canvas
    // is holding back.
    EXPECT_EQ(kivCanvasDrawRectangle(canvas, 0, 0, 40, 40), 1) << name;
    EXPECT_EQ(at(20, 20), 0xFF0000FF) << name;
    // 41 saves are open, the refused change being under the last. After 40 restores one is left,
    // so drawing is still held back; the restore after the checks closes it.
    for (int i = 0; i < kDepth; ++i) EXPECT_EQ(kivCanvasRestore(canvas), 1) << name;
    EXPECT_EQ(kivCanvasDrawRectangle(canvas, 0, 0, 40, 40), 1) << name;
    EXPECT_EQ(at(20, 20), 0xFF0000FF) << name;
    EXPECT_EQ(kivCanvasRestore(canvas), 1) << name;

    // Then the canvas is whole again, with no matrix and no clip, and the pixels are those drawn before.
    EXPECT_EQ(kivCanvasSave(canvas), 1) << name;
    for (int i = 0; i < 2 * kDepth; ++i) {
      EXPECT_EQ(kivCanvasSave(canvas), i + 2) << name;
      // 80 steps of 0.25 add up to 20, so the square of 10 drawn below covers 20 to 30: (25, 25)
      // turns green, while (19, 19) and (31, 31) stay blue.
      EXPECT_EQ(kivCanvasTranslate(canvas, 0.25f, 0.25f), 1) << name;
    }
    kivCanvasSetColor(canvas, 0xFF00FF00);
    EXPECT_EQ(kivCanvasDrawRectangle(canvas, 0, 0, 10, 10), 1) << name;
    // One more round than the loop above, for the save made before it.
    for (int i = 0; i <= 2 * kDepth; ++i) kivCanvasRestore(canvas);
    // The restores brought back the paint from before the saves, so the colour has to be set
    // again.
    kivCanvasSetColor(canvas, 0xFF00FF00);
    // This corner lies outside both clips of the table, which end at 30 and 35, so a clip left
    // over from the failed change would keep (37, 37) blue.
    EXPECT_EQ(kivCanvasDrawRectangle(canvas, 35, 35, 5, 5), 1) << name;
    EXPECT_EQ(std::tuple(at(19, 19), at(25, 25), at(31, 31), at(37, 37)),
              std::tuple(0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00))
        << name;
  }
}

TEST(DrawingExports, NullIsRefused) {
  // A null canvas answers what cannot be mistaken for a real save, and the getters answer a plain
  // default: opaque, width 1, mode 0.
  EXPECT_EQ(kivCanvasSave(nullptr), -1);
  EXPECT_EQ(kivCanvasGetAlpha(nullptr), 255);
  EXPECT_EQ(kivCanvasGetStrokeWidth(nullptr), 1);
  EXPECT_EQ(kivCanvasGetBlendMode(nullptr), 0);
  EXPECT_FALSE(kivCanvasCreateFromBitmap(nullptr));
  EXPECT_FALSE(kivCanvasRestore(nullptr) || kivCanvasDestroy(nullptr) || kivBitmapDestroy(nullptr));
  EXPECT_FALSE(kivFontCheckLocalized(nullptr));

  // From here on the handles are real and just one argument is null, so it is that argument which
  // is refused.
  const OwnedBitmap bitmap(kivBitmapCreate(1, 1));
  const OwnedCanvas owner(kivCanvasCreateFromBitmap(bitmap.get()));
  const CanvasHandle canvas = owner.get();
  const KivRect rect{};
  // The `||` goes on only while the answers are 0, so when the check passes, every call in the
  // line has been made.
  EXPECT_FALSE(kivBitmapGetSize(bitmap.get(), nullptr) || kivBitmapLockBits(bitmap.get(), &rect, nullptr));
  EXPECT_FALSE(kivCanvasLockBits(canvas, &rect, nullptr) || kivCanvasGetMapRect(canvas, &rect, nullptr));
  EXPECT_FALSE(kivCanvasClipRect(canvas, nullptr) || kivCanvasClipPath(canvas, nullptr) ||
               kivCanvasDrawPath(canvas, nullptr));
  EXPECT_FALSE(kivCanvasDrawBitmap(canvas, nullptr, &rect, &rect) ||
               kivCanvasDrawBitmap(canvas, bitmap.get(), &rect, nullptr));
  EXPECT_FALSE(kivCanvasDrawText(canvas, nullptr, &rect, 0, false, false) ||
               kivCanvasDrawText(canvas, "a", nullptr, 0, false, false));
  // The answers of these last calls are not looked at; it is enough that they return. The two
  // patterns pair a null pointer with a count of 2, and real numbers with a negative count.
  kivCanvasSetFont(canvas, nullptr);
  kivCanvasSetGradient(canvas, nullptr);
  kivCanvasSetLineDashPattern(canvas, nullptr, 2);
  kivCanvasSetLineDashPattern(canvas, std::array{1.0f, 1.0f}.data(), -2);
}

}  // namespace
