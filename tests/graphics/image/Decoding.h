#pragma once

#include <map>
#include <string>
#include <vector>

#include "graphics/image/ImageDecoderHandle.h"
#include "support/MemoryFile.h"
#include "support/Test.h"

namespace Kiv::Graphic {

/// What every pixel holds before it is decoded.
constexpr uint32_t kUntouched = 0xABABABAB;

struct Picture {
  FrameInfo frame;
  std::vector<uint32_t> pixels;  ///< The bytes of each pixel, the first lowest: 0xAARRGGBB, 0xRRGGBB or an index.
  std::vector<uint32_t> palette;
};

/// A file in memory with a handle on it.
struct TestImage {
  explicit TestImage(std::string bytes, const DecodeOptions& options = {})
      : file(std::move(bytes)), handle(ImageDecoderHandle::Open(file, options)) {}

  const ImageInfo& Info() const { return handle.value().GetInfo(); }

  /// Decodes into padded rows, and fails the test if the padding changes.
  std::optional<Picture> Decode(uint32_t index = 0);

  Testing::MemoryFile file;
  std::optional<ImageDecoderHandle> handle;
};

/// The first frame; throws when there is none.
inline Picture Decode(std::string bytes, const DecodeOptions& options = {}) {
  return TestImage(std::move(bytes), options).Decode().value();
}

/// The files that come with a library, by name. `folder` is "png", "jpeg" or "gif".
std::map<std::string, std::string> ReadSamples(const std::string& folder, const std::string& extension);

/// How far the channels of two pictures lie apart.
struct Difference {
  int largest = 0;
  double mean = 0;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

}  // namespace Kiv::Graphic
