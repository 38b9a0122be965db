#pragma once

#include "foundation/Object.h"
#include "graphics/Gradient.h"

namespace Kiv {

/// A gradient that scripts and canvases share. A Canvas makes it.
class Gradient final : public Object {
 public:
  static constexpr const char* kTypeName = "Gradient";

  explicit Gradient(const Graphic::Gradient::Linear& line) : Object(kTypeName), handle_(line) {}
  explicit Gradient(const Graphic::Gradient::Radial& circles) : Object(kTypeName), handle_(circles) {}

  /// Ignored unless `offset` is from 0 to 1.
  void AddColorStop(float offset, Graphic::Color color) { handle_.AddColorStop(offset, color); }

  const Graphic::Gradient& GetHandle() const { return handle_; }

 private:
  Graphic::Gradient handle_;
};

}  // namespace Kiv
