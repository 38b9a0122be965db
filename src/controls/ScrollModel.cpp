#include "controls/ScrollModel.h"

#include <algorithm>
#include <limits>

namespace Kiv {

int32_t ScrollModel::Clamp(int64_t wanted) const {
  const int64_t last = std::min<int64_t>(int64_t{max} - page, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::max<int64_t>(std::min(wanted, last), min));
}

std::optional<ScrollModel::Thumb> ScrollModel::PlaceThumb(int32_t track_length) const {
  if (track_length <= kMinThumbLength || min >= max) return std::nullopt;

  const auto to_pixels = [&](int64_t distance) {
    constexpr int64_t kMaxDistance = std::numeric_limits<uint32_t>::max();
    constexpr int64_t kMaxPixels = std::numeric_limits<int32_t>::max() - kMinThumbLength;
    const int64_t scaled = std::clamp<int64_t>(distance, 0, kMaxDistance) * (track_length - kMinThumbLength);
    return static_cast<int32_t>(std::min(scaled / (int64_t{max} - min), kMaxPixels));
  };
  const int32_t before = to_pixels(int64_t{position} - min);
  const int32_t after = to_pixels(int64_t{max} - page - position);
  if (before == 0 && after == 0) return Thumb{0, track_length};

  // Measured from the nearer end, so that rounding never keeps the thumb from touching it.
  const int32_t length = to_pixels(page) + kMinThumbLength;
  return Thumb{before >= after ? track_length - after - length : before, length};
}

int64_t ScrollModel::PositionAt(int32_t thumb_start, int32_t track_length) const {
  if (track_length <= kMinThumbLength) return position;
  return min + thumb_start * (int64_t{max} - min) / (track_length - kMinThumbLength);
}

}  // namespace Kiv
