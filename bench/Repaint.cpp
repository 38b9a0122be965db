#include <kiv/container.h>

#include <vector>

#include "Rows.h"
#include "app/view/Scene.h"
#include "graphics/Bitmap.h"
#include "graphics/Handles.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkGraphics.h"
#include "include/core/SkPaint.h"

// A busy scene: an opaque root of 800 by 600 with 1,000 filled views in a grid, every other one translucent. The host
// paints it through a container.
//
// repaint: a full repaint, against the Skia calls that draw the same fills onto a canvas directly. Like with like:
//   both sides make the same drawRect calls, one for each view with a plain paint of its colour, into the same kind of
//   bitmap, with the drawing loops that Skia picks for the processor once it is initialised.
// partial: repainting one view of the scene after a change, against a full repaint.
namespace Kiv::Bench {
namespace {

KIV_ROW(repaint, 1.3);
KIV_ROW(partial, 0.03);

constexpr KivSize kSize = {800, 600};
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr uint32_t kRoot = 0xFFFFFFFF;

KivRect CellRect(int index) {
  const int x = index % kColumns * 20, y = index / kColumns * 24;
  return {x + 1, y + 1, x + 19, y + 23};
}

uint32_t CellColor(int index) { return (index % 2 ? 0x80000000 : 0xFF000000) | (index * 2654435761u >> 8); }

class Scene {
 public:
  Scene() : root_(Testing::MakeView(KivRect::At({}, kSize))), surface_(*root_) {
    Testing::Fill(*root_, kRoot);
    for (int i = 0; i < kColumns * kRows; ++i) {
      cells_.push_back(&Testing::AddTexture(Testing::AddView(*root_, CellRect(i)), {.color = CellColor(i)}));
    }
    picture_ = Graphic::Bitmap::Create(kSize);
    canvas_ = kivCreateContainerCanvasFromBitmap(Graphic::ToHandle(picture_.get()));
  }
  ~Scene() { kivCanvasDestroy(canvas_); }

  void Paint(const KivRect& rect) {
    surface_.Entries().paint(surface_.Handle(), canvas_, rect.left, rect.top, rect.right, rect.bottom);
  }

  Texture& Cell(int index) const { return *cells_[index]; }

 private:
  const RefPtr<View> root_;
  Testing::FakeSurface surface_;
  std::vector<Texture*> cells_;
  RefPtr<Graphic::Bitmap> picture_;
  CanvasHandle canvas_ = nullptr;
};

void Full(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Paint(KivRect::At({}, kSize));
}

void Direct(benchmark::State& state) {
  const RefPtr picture = Graphic::Bitmap::Create(kSize);
  SkGraphics::Init();
  const Graphic::PixelView& pixels = picture->GetPixels();
  SkBitmap bitmap;
  bitmap.installPixels(SkImageInfo::Make(pixels.width, pixels.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                       pixels.pixels, static_cast<size_t>(pixels.row_bytes));
  SkCanvas canvas(bitmap);
  const auto fill = [&](const KivRect& rect, uint32_t color) {
    SkPaint paint;
    paint.setColor(color);
    canvas.drawRect(SkRect::MakeLTRB(rect.left, rect.top, rect.right, rect.bottom), paint);
  };
  for (auto _ : state) {
    fill(KivRect::At({}, kSize), kRoot);
    for (int i = 0; i < kColumns * kRows; ++i) fill(CellRect(i), CellColor(i));
  }
}

// The view in the middle changes colour, and only what it covers is painted.
void Partial(benchmark::State& state) {
  Scene scene;
  const int middle = kRows / 2 * kColumns + kColumns / 2;
  const KivRect rect = CellRect(middle);
  int frame = 0;
  for (auto _ : state) {
    scene.Cell(middle).SetColor(CellColor(++frame));
    scene.Paint(rect);
  }
}

BENCHMARK(Full)->Name("repaint/ours");
BENCHMARK(Direct)->Name("repaint/base");
BENCHMARK(Partial)->Name("partial/ours");
BENCHMARK(Full)->Name("partial/base");

}  // namespace
}  // namespace Kiv::Bench
