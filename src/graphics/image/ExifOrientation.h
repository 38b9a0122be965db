#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "graphics/image/ImageTypes.h"

namespace Kiv::Graphic {

/// Whether the data of a JPEG's APP1 segment is Exif.
bool IsExif(std::span<const uint8_t> segment);

/// The orientation that an Exif segment gives an image of `stored_size`. Empty when it gives none, or is damaged.
std::optional<ImageOrientation> ReadExifOrientation(std::span<const uint8_t> segment, KivSize stored_size);

}  // namespace Kiv::Graphic
