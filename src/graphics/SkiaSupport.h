#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <numbers>

#include "foundation/Geometry.h"
#include "graphics/Canvas.h"
#include "graphics/PixelView.h"
#include "include/core/SkBlendMode.h"
#include "include/core/SkPixmap.h"
#include "include/core/SkRect.h"
#include "include/core/SkRefCnt.h"

// Between our types and Skia's. For this folder only.
namespace Kiv::Graphic {

inline SkRect ToSkia(const KivRect& rect) {
  return SkRect::Make(SkIRect{rect.left, rect.top, rect.right, rect.bottom});
}
inline KivRect FromSkia(const SkIRect& rect) { return {rect.left(), rect.top(), rect.right(), rect.bottom()}; }

inline SkPixmap ToSkia(const PixelView& view) {
  return {SkImageInfo::Make(view.width, view.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType), view.pixels,
          static_cast<size_t>(view.row_bytes)};
}

/// Skia's blend modes in the order of ours.
inline constexpr std::array kSkiaBlendModes = {
    SkBlendMode::kSrcOver, SkBlendMode::kDstOver, SkBlendMode::kSrc,      SkBlendMode::kSrcIn,
    SkBlendMode::kDstIn,   SkBlendMode::kSrcOut,  SkBlendMode::kDstOut,   SkBlendMode::kSrcATop,
    SkBlendMode::kDstATop, SkBlendMode::kXor,     SkBlendMode::kMultiply,
};

/// An unknown value acts as SrcOver.
inline SkBlendMode ToSkia(BlendMode mode) {
  const auto index = static_cast<size_t>(mode);
  return index < kSkiaBlendModes.size() ? kSkiaBlendModes[index] : SkBlendMode::kSrcOver;
}

/// A mode that has no value of ours, which a paint can only have been given elsewhere, is SrcOver too.
inline BlendMode FromSkia(SkBlendMode mode) {
  const auto found = std::ranges::find(kSkiaBlendModes, mode);
  return found != kSkiaBlendModes.end() ? static_cast<BlendMode>(found - kSkiaBlendModes.begin()) : BlendMode::kSrcOver;
}

inline float ToDegrees(float radians) { return static_cast<float>(radians * 180.0f / std::numbers::pi); }

/// The same reference, in a form that a header can hold without including Skia.
template <class T>
std::shared_ptr<T> ToShared(sk_sp<T> object) {
  return {object.release(), SkSafeUnref<T>};
}

}  // namespace Kiv::Graphic
