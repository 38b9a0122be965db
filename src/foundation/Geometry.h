#pragma once

#include <algorithm>
#include <cstdint>

// Coordinates come from scripts and may be anything. The project is compiled with wrapping signed arithmetic, so
// extreme values give a useless rectangle and nothing worse.
namespace Kiv::Type {

struct KivPoint {
  friend constexpr KivPoint operator+(KivPoint a, KivPoint b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr KivPoint operator-(KivPoint a, KivPoint b) { return {a.x - b.x, a.y - b.y}; }
  bool operator==(const KivPoint&) const = default;

  int32_t x = 0;
  int32_t y = 0;
};

struct KivSize {
  bool operator==(const KivSize&) const = default;

  int32_t width = 0;
  int32_t height = 0;
};

/// The right and bottom edges lie outside the rectangle.
struct KivRect {
  static constexpr KivRect At(KivPoint origin, KivSize size) {
    return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
  }

  /// What the two have in common, or all zeros. Rectangles that only touch have nothing in common.
  static constexpr KivRect Intersect(const KivRect& a, const KivRect& b) {
    return OrZero(
        {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)});
  }

  /// The smallest rectangle around both; an empty one does not count. All zeros when there is none.
  static constexpr KivRect Union(const KivRect& a, const KivRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? KivRect{} : b;
    if (b.IsEmpty()) return a;
    return OrZero(
        {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)});
  }

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr KivPoint Origin() const { return {left, top}; }
  constexpr KivSize Size() const { return {Width(), Height()}; }

  /// Whether the width or the height is zero. A rectangle turned inside out is not empty.
  constexpr bool IsEmpty() const { return left == right || top == bottom; }

  constexpr bool Contains(KivPoint point) const {
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
  }

  friend constexpr KivRect operator+(const KivRect& rect, KivPoint by) { return At(rect.Origin() + by, rect.Size()); }
  friend constexpr KivRect operator-(const KivRect& rect, KivPoint by) { return At(rect.Origin() - by, rect.Size()); }
  bool operator==(const KivRect&) const = default;

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

 private:
  static constexpr KivRect OrZero(const KivRect& rect) {
    return rect.left < rect.right && rect.top < rect.bottom ? rect : KivRect{};
  }
};

}  // namespace Kiv::Type

namespace Kiv {
using Type::KivPoint;
using Type::KivRect;
using Type::KivSize;
}  // namespace Kiv
