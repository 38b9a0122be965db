/*
 * Finds the orientation in a JPEG's Exif segment and works out the size of the image once it is
 * turned upright.
 */
#include "graphics/image/ExifOrientation.h"

#include <algorithm>
#include <array>

namespace Kiv::Graphic {
namespace {

constexpr std::array<uint8_t, 5> kSignature = {'E', 'x', 'i', 'f', 0};
// With six bytes skipped, this leaves the TIFF part at least 10 bytes, so its 8-byte header can be
// read and subtracting 2 from its size cannot wrap.
constexpr size_t kMinSegmentSize = 16;
constexpr size_t kTiffOffset = 6;

constexpr uint32_t kLittleEndian = 'I' << 8 | 'I';
constexpr uint32_t kBigEndian = 'M' << 8 | 'M';
constexpr uint32_t kTiffMagic = 42;
constexpr uint32_t kOrientationTag = 0x0112;
constexpr size_t kEntrySize = 12;
constexpr size_t kEntryValueOffset = 8;

/// The value of the orientation tag in the first directory of a TIFF structure; 0 when there is none.
uint32_t FindOrientation(std::span<const uint8_t> tiff) {
  const bool big_endian = tiff[0] == 'M';
  const auto read = [&](size_t offset, size_t size) {
    uint32_t value = 0;
    // The bytes 01 12 in a big-endian file and 12 01 in a little-endian one both give 0x0112.
    for (size_t i = 0; i < size; ++i) value = value << 8 | tiff[offset + (big_endian ? i : size - 1 - i)];
    return value;
  };

  if (read(0, 2) != (big_endian ? kBigEndian : kLittleEndian) || read(2, 2) != kTiffMagic) return 0;
  const size_t directory = read(4, 4);
  // The offset comes from the file and may be any 32-bit value; past this check, the two bytes of
  // the entry count are in range.
  if (directory > tiff.size() - 2) return 0;

  size_t entry = directory + 2;
  for (uint32_t left = read(directory, 2); left > 0 && entry + kEntrySize <= tiff.size(); --left, entry += kEntrySize) {
    if (read(entry, 2) == kOrientationTag) return read(entry + kEntryValueOffset, 2);
  }
  return 0;
}

}  // namespace

bool IsExif(std::span<const uint8_t> segment) {
  return segment.size() >= kMinSegmentSize && std::ranges::equal(segment.first(kSignature.size()), kSignature);
}

std::optional<ImageOrientation> ReadExifOrientation(std::span<const uint8_t> segment, KivSize stored_size) {
  if (!IsExif(segment)) return std::nullopt;
  const auto orientation = static_cast<int32_t>(FindOrientation(segment.subspan(kTiffOffset)));
  if (orientation < 1 || orientation > 8) return std::nullopt;
  // Values 5 to 8 involve a quarter turn, so 600 by 400 as stored becomes 400 by 600.
  const bool on_its_side = orientation >= 5;
  return ImageOrientation{orientation, on_its_side ? KivSize{stored_size.height, stored_size.width} : stored_size};
}

}  // namespace Kiv::Graphic
