#include <zlib.h>

#include <string>
#include <vector>

#include "graphics/image/ImageDecoderHandle.h"
#include "support/MemoryFile.h"

namespace Kiv::Graphic {
namespace {

/// Larger images reach no other code, and would take all of the time.
constexpr int32_t kMaxPixels = 512 * 512;

constexpr ImageFormat kFormat = ImageFormat::KIV_FUZZED_FORMAT;

/// Gives each chunk of a PNG its right checksum. Hardly any changed file would get past its header otherwise.
void RepairChecksums(std::string& png) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
  // After the signature, each chunk is its length, its name, its data and a checksum of the last two.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    if (length > png.size() - at - 12) return;
    const uLong checksum = crc32(0, bytes + at + 4, length + 4);
    at += 8 + length;
    for (int shift = 24; shift >= 0; shift -= 8) png[at++] = static_cast<char>(checksum >> shift);
  }
}

void Exercise(const std::string& bytes, const DecodeOptions& options) {
  Testing::MemoryFile file(bytes);
  std::optional<ImageDecoderHandle> image = ImageDecoderHandle::Open(file, options);
  if (!image || image->GetInfo().format != kFormat) return;

  const KivSize size = image->GetInfo().size;
  if (IsImageSizeTooLarge(size) || size.width * size.height > kMaxPixels) return;

  // No byte to spare, so that the sanitizer sees any write outside.
  const size_t row_bytes = size.width * image->GetInfo().bits_per_pixel / 8;
  std::vector<uint8_t> pixels(row_bytes * size.height);
  std::vector<uint32_t> palette(16);
  for (const uint32_t index : {0, 2, 1, 7}) {
    if (index == 1) image->ScanFrames();
    image->SelectFrame(index);
    image->DecodeFrame({pixels, row_bytes, palette});
  }
}

}  // namespace
}  // namespace Kiv::Graphic

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv::Graphic;
  std::string bytes(data, data + size);
  if (kFormat == ImageFormat::kPng) RepairChecksums(bytes);
  Exercise(bytes, {});
  Exercise(bytes, {.want_rgba32 = false, .jpeg_fast_scale = JpegScale{3, 8}});
  return 0;
}
