#include <kiv/drawing.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <tuple>

#include "graphics/Handles.h"
#include "platform/CPtr.h"
#include "support/Pixels.h"

namespace {

using OwnedBitmap = Kiv::CPtr<KivBitmap, kivBitmapDestroy>;
using OwnedCanvas = Kiv::CPtr<KivCanvas, kivCanvasDestroy>;
using OwnedPath = Kiv::CPtr<KivPath, kivPathDestroy>;

auto Fields(const LockedBits& bits) { return std::tuple(bits.width, bits.height, bits.rowBytes, bits.pixels); }
auto Fields(const KivRect& rect) { return std::tuple(rect.left, rect.top, rect.right, rect.bottom); }

TEST(DrawingExports, ImpossibleBitmapsAreRefused) {
  const KivSize sizes[] = {{0, 5}, {5, -1}, {1 << 30, 1}, {1 << 16, 1 << 14}, {1 << 16, 1 << 16}, {INT_MAX, INT_MAX}};
  for (const auto [width, height] : sizes) EXPECT_FALSE(kivBitmapCreate(width, height)) << width << 'x' << height;

  uint32_t pixels[8];
  EXPECT_FALSE(kivBitmapCreateFromData(nullptr, 2, 2, 8));
  EXPECT_FALSE(kivBitmapCreateFromData(pixels, 1 << 30, 1, 0));
  for (const int stride : {-8, 4, 7, 9, 1 << 30}) EXPECT_FALSE(kivBitmapCreateFromData(pixels, 2, 2, stride)) << stride;
}

TEST(DrawingExports, LocksStayInsideTheHostsMemory) {
  uint32_t memory[3][5] = {};
  const OwnedBitmap bitmap(kivBitmapCreateFromData(memory, 4, 3, sizeof memory[0]));
  const OwnedCanvas canvas(kivCanvasCreateFromBitmap(bitmap.get()));
  kivCanvasDrawColor(canvas.get(), 0xFF112233, nullptr);
  EXPECT_EQ(memory[2][3], 0xFF112233);
  EXPECT_EQ(memory[0][4], 0u);

  kivCanvasTranslate(canvas.get(), 1, 1);
  const std::pair<KivRect, LockedBits> cases[] = {
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {4, 3, 20, memory}},
      {{2, 1, 9, 9}, {2, 2, 20, &memory[1][2]}},
      {{4, 0, 9, 9}, {0, 0, 20, nullptr}},
      {{3, 2, 1, 1}, {0, 0, 20, nullptr}},
  };
  for (const auto& [rect, expected] : cases) {
    LockedBits bits{};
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
  EXPECT_EQ(pixels, (std::array<uint32_t, 3>{0x80800020, 0xFF123456, 0}));
  EXPECT_EQ(kivColorUnPreMultiply(0x80800020), 0x80FF0040);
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
  EXPECT_EQ(kivBitmapDestroy(bitmap) + kivGradientDestroy(gradient) + kivFontDestroy(font), 3);

  const KivRect box{0, 0, 40, 40};
  EXPECT_EQ(kivCanvasDrawText(canvas.get(), "   ", &box, 0, false, false), 1);
  LockedBits bits;
  ASSERT_TRUE(kivCanvasLockBits(canvas.get(), nullptr, &bits));
  const auto* pixels = static_cast<const uint32_t*>(bits.pixels);
  EXPECT_GT(std::count(pixels, pixels + 40 * 40, 0xFF00FF00), 10);
}

TEST(DrawingExports, ACanvasWithoutPixelsMeasuresAndMaps) {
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
  EXPECT_TRUE(kivCanvasSetMapPolygon(canvas.get(), from, to, 1));
  for (const int count : {-1, 0, 5}) EXPECT_FALSE(kivCanvasSetMapPolygon(canvas.get(), to, from, count));
  KivRect mapped;
  kivCanvasGetMapRect(canvas.get(), &box, &mapped);
  EXPECT_EQ(Fields(mapped), std::tuple(3, 4, 103, 24));
}

TEST(DrawingExports, ShapesAndPathsTakeAPlaceAndASize) {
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
    draw(OwnedCanvas(kivCanvasCreateFromBitmap(direct.get())).get());

    kivPathMoveTo(path.get(), 99, 99);
    kivPathBegin(path.get());
    add(path.get());
    KivRect bounds;
    kivPathGetBounds(path.get(), &bounds);
    EXPECT_EQ(Fields(bounds), std::tuple(4, 6, 24, 26));

    const OwnedBitmap through_path(kivBitmapCreate(40, 40));
    kivCanvasDrawPath(OwnedCanvas(kivCanvasCreateFromBitmap(through_path.get())).get(), path.get());
    using Kiv::Graphic::FromHandle;
    EXPECT_TRUE(Kiv::Testing::SamePixels(*FromHandle(direct.get()), *FromHandle(through_path.get()), 16));
  }
}

TEST(DrawingExports, NullIsRefused) {
  EXPECT_EQ(kivCanvasSave(nullptr), -1);
  EXPECT_EQ(kivCanvasGetAlpha(nullptr), 255);
  EXPECT_EQ(kivCanvasGetStrokeWidth(nullptr), 1);
  EXPECT_EQ(kivCanvasGetBlendMode(nullptr), 0);
  EXPECT_FALSE(kivCanvasCreateFromBitmap(nullptr));
  EXPECT_FALSE(kivCanvasRestore(nullptr) || kivCanvasDestroy(nullptr) || kivBitmapDestroy(nullptr));
  EXPECT_FALSE(kivFontCheckLocalized(nullptr));

  const OwnedBitmap bitmap(kivBitmapCreate(1, 1));
  const OwnedCanvas owner(kivCanvasCreateFromBitmap(bitmap.get()));
  const CanvasHandle canvas = owner.get();
  const KivRect rect{};
  EXPECT_FALSE(kivBitmapGetSize(bitmap.get(), nullptr) || kivBitmapLockBits(bitmap.get(), &rect, nullptr));
  EXPECT_FALSE(kivCanvasLockBits(canvas, &rect, nullptr) || kivCanvasGetMapRect(canvas, &rect, nullptr));
  EXPECT_FALSE(kivCanvasClipRect(canvas, nullptr) || kivCanvasClipPath(canvas, nullptr) ||
               kivCanvasDrawPath(canvas, nullptr));
  EXPECT_FALSE(kivCanvasDrawBitmap(canvas, nullptr, &rect, &rect) ||
               kivCanvasDrawBitmap(canvas, bitmap.get(), &rect, nullptr));
  EXPECT_FALSE(kivCanvasDrawText(canvas, nullptr, &rect, 0, false, false) ||
               kivCanvasDrawText(canvas, "a", nullptr, 0, false, false));
  kivCanvasSetFont(canvas, nullptr);
  kivCanvasSetGradient(canvas, nullptr);
  kivCanvasSetLineDashPattern(canvas, nullptr, 2);
  kivCanvasSetLineDashPattern(canvas, std::array{1.0f, 1.0f}.data(), -2);
}

}  // namespace
