#include "app/resources/BitmapRef.h"

namespace Kiv {

void BitmapRef::Draw(Graphic::Canvas& canvas, const KivRect& source, const KivRect& destination, bool piece) const {
  if (HasAllPixels()) {
    return piece ? canvas.DrawBitmapPiece(*bitmap_, source, destination)
                 : canvas.DrawBitmap(*bitmap_, source, destination);
  }

  // The part of the source that has pixels goes where the scaling puts it, and nothing is drawn for the rest.
  const KivRect shown = KivRect::Intersect(source, covered_);
  if (shown.IsEmpty()) return;
  const auto map = [](int32_t value, int32_t from, int32_t from_length, int32_t to, int32_t to_length) {
    return static_cast<float>(to + static_cast<double>(value - from) * to_length / from_length);
  };
  const Graphic::RectF onto{map(shown.left, source.left, source.Width(), destination.left, destination.Width()),
                            map(shown.top, source.top, source.Height(), destination.top, destination.Height()),
                            map(shown.right, source.left, source.Width(), destination.left, destination.Width()),
                            map(shown.bottom, source.top, source.Height(), destination.top, destination.Height())};
  canvas.DrawBitmapInto(*bitmap_, shown - covered_.Origin(), onto, piece);
}

}  // namespace Kiv
