#pragma once

#include <cstdint>
#include <optional>

#include "foundation/IFileSystem.h"
#include "graphics/image/ImageTypes.h"

namespace Kiv::Graphic {

/// One image format, as `ImageDecoderHandle` drives it. The defaults suit a format with a single frame.
///
/// The handle calls `Open` first and only once, and asks nothing more of a decoder whose operation has failed.
class BaseDecoder {
 public:
  BaseDecoder() = default;
  BaseDecoder(const BaseDecoder&) = delete;
  BaseDecoder& operator=(const BaseDecoder&) = delete;
  virtual ~BaseDecoder() = default;

  const ImageInfo& GetInfo() const { return info_; }

  /// Reads the header and fills in the information.
  virtual bool Open() = 0;
  /// The image is within the size limit, and `buffer` has room for all of its rows.
  virtual std::optional<FrameInfo> DecodeFrame(const FrameBuffer& buffer) = 0;
  virtual void SelectFrame(uint32_t /*index*/) {}
  virtual void ScanFrames() {}

 protected:
  /// How much of the file lies past where it has been read, which bounds what the rest of its data can make. A file
  /// that cannot say counts as large.
  static uint64_t CountBytesLeft(IFile& stream) {
    const int64_t here = stream.Tell();
    const bool measured = stream.Seek(0, SeekOrigin::kEnd);
    const int64_t end = stream.Tell();
    if (!stream.Seek(here, SeekOrigin::kStart) || !measured || end < here) return UINT32_MAX;
    return static_cast<uint64_t>(end - here);
  }

  ImageInfo info_;
};

}  // namespace Kiv::Graphic
