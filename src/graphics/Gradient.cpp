/*
 * Collects colour stops and turns them into a Skia shader when a canvas asks for one. Adding a
 * stop discards the finished shader, and the next GetShader builds it anew from a ramp that covers
 * the full range from 0 to 1.
 */
#include "graphics/Gradient.h"

#include <algorithm>
#include <cmath>

#include "graphics/SkiaSupport.h"
#include "include/effects/SkGradientShader.h"

namespace Kiv::Graphic {
namespace {

/// Colours at ascending offsets from exactly 0 to exactly 1.
struct Ramp {
  void Add(float offset, Color color) {
    offsets.push_back(offset);
    colors.push_back(color);
  }
  int Count() const { return static_cast<int>(colors.size()); }

  std::vector<float> offsets;
  std::vector<SkColor> colors;
};

bool AreFinite(auto... values) { return (std::isfinite(values) && ...); }

sk_sp<SkShader> MakeShader(const Gradient::Linear& line, const Ramp& ramp) {
  const SkPoint ends[] = {{line.x0, line.y0}, {line.x1, line.y1}};
  return SkGradientShader::MakeLinear(ends, ramp.colors.data(), ramp.offsets.data(), ramp.Count(), SkTileMode::kClamp);
}

sk_sp<SkShader> MakeShader(const Gradient::Radial& circles, const Ramp& ramp) {
  const auto [x0, y0, r0, x1, y1, r1] = circles;
  // Null makes GetShader fall back to a single colour.
  if (!AreFinite(x0, y0, r0, x1, y1, r1)) return nullptr;
  // Circles with a common centre and no inner radius need only the simpler radial shader.
  if (x0 == x1 && y0 == y1 && r0 <= 0) {
    return SkGradientShader::MakeRadial({x1, y1}, r1, ramp.colors.data(), ramp.offsets.data(), ramp.Count(),
                                        SkTileMode::kClamp);
  }
  return SkGradientShader::MakeTwoPointConical({x0, y0}, std::max(r0, 0.0f), {x1, y1}, std::max(r1, 0.0f),
                                               ramp.colors.data(), ramp.offsets.data(), ramp.Count(),
                                               SkTileMode::kClamp);
}

}  // namespace

void Gradient::AddColorStop(float offset, Color color) {
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(offset >= 0 && offset <= 1)) return;
  // upper_bound finds the place after equal offsets: a second stop at 0.5 among 0, 0.5 and 1 lands
  // just before the 1.
  stops_.insert(std::ranges::upper_bound(stops_, offset, {}, &Stop::offset), {offset, color});
  shader_ = nullptr;
}

SkShader& Gradient::GetShader() const {
  if (shader_) return *shader_;

  // Without stops, these offsets make both tests below succeed, which gives a transparent ramp. A
  // single stop at 0.3 gives 0, 0.3 and 1 in one colour.
  const Stop first = stops_.empty() ? Stop{.offset = 1, .color = 0} : stops_.front();
  const Stop last = stops_.empty() ? Stop{.offset = 0, .color = 0} : stops_.back();
  Ramp ramp;
  if (first.offset > 0) ramp.Add(0, first.color);
  for (const Stop& stop : stops_) ramp.Add(stop.offset, stop.color);
  if (last.offset < 1) ramp.Add(1, last.color);

  sk_sp<SkShader> shader = std::visit([&](const auto& shape) { return MakeShader(shape, ramp); }, shape_);
  shader_ = ToShared(shader ? std::move(shader) : SkShaders::Color(last.color));
  return *shader_;
}

}  // namespace Kiv::Graphic
