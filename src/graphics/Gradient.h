#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "graphics/Color.h"

class SkShader;

namespace Kiv::Graphic {

/// Colours that blend into each other along a line or between two circles, with the end colours continuing beyond the
/// ends. Without stops it is transparent. A canvas takes a gradient as it is at that moment and does not refer to it.
class Gradient {
 public:
  struct Linear {
    float x0, y0, x1, y1;
  };
  struct Radial {
    float x0, y0, r0, x1, y1, r1;
  };

  explicit Gradient(const Linear& line) : shape_(line) {}
  explicit Gradient(const Radial& circles) : shape_(circles) {}

  /// Ignored unless `offset` is from 0 to 1. Stops at the same offset keep their order and make a hard edge.
  void AddColorStop(float offset, Color color);

 private:
  friend class Canvas;

  struct Stop {
    float offset;
    Color color;
  };

  /// Built on first use and again after each new stop.
  SkShader& GetShader() const;

  std::variant<Linear, Radial> shape_;
  /// By ascending offset.
  std::vector<Stop> stops_;
  mutable std::shared_ptr<SkShader> shader_;
};

}  // namespace Kiv::Graphic
