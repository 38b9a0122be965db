#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/Geometry.h"

namespace Kiv::Graphic {

enum class ImageFormat { kJpeg, kPng, kGif };

/// How a decoded frame uses transparency. Colours are never premultiplied.
enum class AlphaKind {
  kOpaque,
  kTransparentColour,  ///< Pixels are opaque or fully transparent.
  kAlphaChannel,
};

/// A factor for a JPEG's size, which the library rounds up to the next eighth.
struct JpegScale {
  uint16_t numerator = 1;
  uint16_t denominator = 1;
};

struct DecodeOptions {
  /// Every pixel comes as the bytes B, G, R, A. Otherwise a JPEG comes as B, G, R, and a PNG in the smallest form that
  /// holds it: a byte of grey, a palette index, B, G, R or B, G, R, A. A GIF always has four bytes per pixel.
  bool want_rgba32 = true;
  /// Decodes a JPEG at this scale, and favours speed over accuracy.
  std::optional<JpegScale> jpeg_fast_scale;
};

/// What a JPEG's Exif data says about turning it upright. The decoded pixels are always as stored.
struct ImageOrientation {
  bool operator==(const ImageOrientation&) const = default;

  int32_t orientation = 1;  ///< The Exif value, 1 to 8.
  KivSize upright_size;
};

struct ImageInfo {
  ImageFormat format{};
  KivSize size;  ///< Of the output: a JPEG's after scaling, a GIF's logical screen.
  int32_t bits_per_pixel = 32;
  int32_t palette_count = 0;  ///< The entries of a PNG's palette.
  int32_t frame_count = 1;    ///< For a GIF, 0 until its end has been read.
  int32_t loop_count = 0;     ///< For a GIF, 1 until the file has said otherwise.
  std::optional<ImageOrientation> orientation;
  /// Where the pixels of the first frame lie: the whole picture, but for a GIF whose first frame is smaller than its
  /// screen, which is transparent around it.
  KivRect covered;
};

/// The caller's memory that a frame is decoded into.
struct FrameBuffer {
  uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y - area.top) * row_bytes; }

  std::span<uint8_t> pixels;  ///< The rows of the area, top first.
  size_t row_bytes = 0;
  std::span<uint32_t> palette;  ///< Receives as many 0xAARRGGBB entries as fit, when the pixels are palette indexes.
  /// The part of the picture that the rows hold. Empty for all of it; else, for the first frame only, what that frame
  /// covers (`ImageInfo::covered`), which is all that is not transparent.
  KivRect area;
  /// Whether every byte is zero already, as in new memory, so that no pixel needs to be written twice.
  bool cleared = false;
};

struct FrameInfo {
  KivRect rect;  ///< A GIF frame's place on the screen. A JPEG gives its whole area, a PNG none.
  std::chrono::milliseconds delay{0};
  AlphaKind alpha_kind = AlphaKind::kOpaque;
};

/// Whether an image of this size is refused, as an empty one also is. A file of a few bytes can claim any size, so ask
/// before making room for its pixels.
constexpr bool IsImageSizeTooLarge(KivSize size) {
  constexpr int32_t kMaxSide = 32767;
  constexpr int32_t kMaxPixels = 16383 * 16383;
  return size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide ||
         size.width * size.height > kMaxPixels;
}

}  // namespace Kiv::Graphic
