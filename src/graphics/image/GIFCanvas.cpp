/*
 * Keeps the composed picture of an animated GIF between frames. Beginning a frame first undoes the
 * one before it as its disposal asks, then saves whatever the new frame will need restored, and
 * hands out the picture to draw on. Copying out comes after that drawing.
 */
#include "graphics/image/GIFCanvas.h"

#include <algorithm>

namespace Kiv::Graphic {
namespace {

constexpr size_t kPixelSize = 4;

/// Calls `use(offset, size)` with the bytes of each row of `rect`.
void ForEachRow(const KivRect& rect, size_t row_bytes, const auto& use) {
  // With rows of 40 bytes, a rectangle 3 wide at left 2 gives offset 48 and size 12 for row 1.
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    use(y * row_bytes + rect.left * kPixelSize, rect.Width() * kPixelSize);
}

}  // namespace

GIFCanvas::GIFCanvas(KivSize size)
    : size_(size), row_bytes_(size.width * kPixelSize), picture_(row_bytes_ * size.height) {}

FrameBuffer GIFCanvas::BeginFrame(const GIFFrame& frame) {
  if (current_) {
    // This has to precede the disposal, while the picture still shows frame 0 as drawn; later
    // frames find the copy filled and leave it alone.
    if (first_.empty()) first_ = picture_;
    Dispose(*current_);
  }
  // Saved after the old frame's disposal and before the new one is drawn, so restoring brings back
  // exactly what lay beneath.
  if (frame.disposal == GIFDisposal::kRestorePrevious) {
    previous_.resize(picture_.size());
    CopyRect(picture_, previous_, frame.rect);
  }
  current_ = frame;
  transparent_ |= frame.transparent_index.has_value();
  return {.pixels = picture_, .row_bytes = row_bytes_};
}

FrameInfo GIFCanvas::CopyTo(const FrameBuffer& buffer) const {
  for (int32_t y = 0; y < size_.height; ++y) std::copy_n(picture_.data() + y * row_bytes_, row_bytes_, buffer.Row(y));
  return {current_->rect, current_->delay, transparent_ ? AlphaKind::kTransparentColour : AlphaKind::kOpaque};
}

void GIFCanvas::Dispose(const GIFFrame& frame) {
  switch (frame.disposal) {
    case GIFDisposal::kKeep:
      break;
    case GIFDisposal::kClear:
      ForEachRow(frame.rect, row_bytes_,
                 [this](size_t offset, size_t size) { std::fill_n(picture_.data() + offset, size, uint8_t{0}); });
      break;
    case GIFDisposal::kRestorePrevious:
      CopyRect(previous_, picture_, frame.rect);
      break;
    case GIFDisposal::kRestoreFirst:
      CopyRect(first_, picture_, frame.rect);
      break;
  }
}

void GIFCanvas::CopyRect(const Picture& from, Picture& to, const KivRect& rect) const {
  ForEachRow(rect, row_bytes_,
             [&](size_t offset, size_t size) { std::copy_n(from.data() + offset, size, to.data() + offset); });
}

}  // namespace Kiv::Graphic
