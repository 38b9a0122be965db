#pragma once

#include <cstdint>
#include <optional>

namespace Kiv {

/// The numbers behind a scroll bar, and how they map to a track. Any values are safe.
struct ScrollModel {
  /// The thumb is this much longer than its share of the track, so that it can always be grabbed.
  static constexpr int32_t kMinThumbLength = 12;

  /// In pixels from the start of the track.
  struct Thumb {
    int32_t start;
    int32_t length;
  };

  /// The nearest position at which a page ends inside the range, or `min` if there is none.
  int32_t Clamp(int64_t wanted) const;

  /// Empty when the track has no room for a thumb or the range is empty. A page that exceeds the range can give a thumb
  /// that is longer than the track.
  std::optional<Thumb> PlaceThumb(int32_t track_length) const;

  /// The position, not yet clamped, of a thumb that was dragged to `thumb_start`.
  int64_t PositionAt(int32_t thumb_start, int32_t track_length) const;

  int32_t min = 0;
  int32_t max = 100;
  int32_t page = 0;
  int32_t position = 0;
};

}  // namespace Kiv
