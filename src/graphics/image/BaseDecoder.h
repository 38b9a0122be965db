#pragma once

#include <optional>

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
  ImageInfo info_;
};

}  // namespace Kiv::Graphic
