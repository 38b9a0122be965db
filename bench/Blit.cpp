/*
 * Copies one 1024 by 768 bitmap onto another in each timed iteration, by a canvas draw in Ours and
 * by a plain memory copy in Base. Everything else, including the choice of blend mode, happens
 * before the loop, so neither side is timed for setup. Main.cpp finds the two sides by the row's
 * name followed by /ours and /base.
 */
#include <kiv/drawing.h>

#include <cstring>
#include <vector>

#include "Rows.h"

// An unscaled copy of a whole bitmap onto a canvas with the source blend mode, against memcpy of the same pixels.
namespace Kiv::Bench {
namespace {

KIV_ROW(blit, 2);

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void Ours(benchmark::State& state) {
  const BitmapHandle source = kivBitmapCreate(kWidth, kHeight);
  const BitmapHandle target = kivBitmapCreate(kWidth, kHeight);
  const CanvasHandle canvas = kivCanvasCreateFromBitmap(target);
  kivCanvasSetBlendMode(canvas, KIV_BLEND_SRC);
  const KivRect whole = {0, 0, kWidth, kHeight};
  for (auto _ : state) {
    kivCanvasDrawBitmap(canvas, source, nullptr, &whole);
    // Makes the compiler treat the written pixels as observed, so the copy stays in the loop.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
  kivCanvasDestroy(canvas);
  kivBitmapDestroy(target);
  kivBitmapDestroy(source);
}

void Base(benchmark::State& state) {
  std::vector<uint32_t> source(kWidth * kHeight, 0x80402010), target(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * 4);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(target.data());
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

BENCHMARK(Ours)->Name("blit/ours");
BENCHMARK(Base)->Name("blit/base");

}  // namespace
}  // namespace Kiv::Bench
