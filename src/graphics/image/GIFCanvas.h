#pragma once

#include <optional>
#include <vector>

#include "graphics/image/GIFReader.h"

namespace Kiv::Graphic {

/// The screen of an animated GIF, on which its frames are drawn in order. It starts out transparent.
class GIFCanvas {
 public:
  explicit GIFCanvas(KivSize size);

  /// Disposes of the frame before, and returns the picture that `frame` is to be drawn over.
  FrameBuffer BeginFrame(const GIFFrame& frame);

  /// Copies out the picture with the frame begun last.
  FrameInfo CopyTo(const FrameBuffer& buffer) const;

 private:
  using Picture = std::vector<uint8_t>;

  void Dispose(const GIFFrame& frame);
  void CopyRect(const Picture& from, Picture& to, const KivRect& rect) const;

  const KivSize size_;
  const size_t row_bytes_;
  Picture picture_;
  Picture first_;     ///< Frame 0, once another has begun.
  Picture previous_;  ///< What the current frame covers, if it is to be restored. Valid only in that rectangle.
  std::optional<GIFFrame> current_;
  bool transparent_ = false;  ///< Some frame so far has had a transparent index, whose holes may still show.
};

}  // namespace Kiv::Graphic
