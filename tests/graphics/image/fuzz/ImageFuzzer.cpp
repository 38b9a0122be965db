#include <string>
#include <vector>

#include "graphics/image/ImageDecoderHandle.h"
#include "support/MemoryFile.h"

namespace Kiv::Graphic {
namespace {

/// Larger images reach no other code, and would take all of the time.
constexpr int32_t kMaxPixels = 512 * 512;

void Exercise(const std::string& bytes, const DecodeOptions& options) {
  Testing::MemoryFile file(bytes);
  std::optional<ImageDecoderHandle> image = ImageDecoderHandle::Open(file, options);
  if (!image || image->GetInfo().format != ImageFormat::KIV_FUZZED_FORMAT) return;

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
  const std::string bytes(data, data + size);
  Exercise(bytes, {});
  Exercise(bytes, {.want_rgba32 = false, .jpeg_fast_scale = JpegScale{3, 8}});
  return 0;
}
