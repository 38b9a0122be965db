#pragma once

#include <memory>
#include <optional>

#include "foundation/IFileSystem.h"
#include "graphics/image/ImageTypes.h"

namespace Kiv::Graphic {

class BaseDecoder;

/// An open PNG, JPEG or GIF image. Nothing is logged: a file that is damaged or of another kind gives an empty result.
class ImageDecoderHandle {
 public:
  /// Tells the format from the first bytes and reads the header. The image starts at the current position of `stream`,
  /// which must outlive the handle.
  static std::optional<ImageDecoderHandle> Open(IFile& stream, const DecodeOptions& options = {});

  ImageDecoderHandle(ImageDecoderHandle&&) noexcept;
  ImageDecoderHandle& operator=(ImageDecoderHandle&&) noexcept;
  ~ImageDecoderHandle();

  const ImageInfo& GetInfo() const;

  /// Writes the picture of the selected frame, at first frame 0. Fails when the data is damaged, the size is one that
  /// `IsImageSizeTooLarge` refuses, or the buffer is too small; every operation of the handle fails from then on.
  ///
  /// A PNG that breaks off succeeds, and leaves the rows that it lacks untouched, so `buffer` should start out cleared;
  /// the frame's alpha kind then says that some pixels may be transparent. A PNG damaged after its pixels shows them
  /// all. The picture of a PNG or a JPEG can be had only once.
  std::optional<FrameInfo> DecodeFrame(const FrameBuffer& buffer);

  /// Chooses the frame of a GIF that `DecodeFrame` delivers. An index past the last frame wraps around.
  bool SelectFrame(uint32_t index);

  /// Reads a GIF to its end, so that the frame count and the loop count are known.
  bool ScanFrames();

 private:
  explicit ImageDecoderHandle(std::unique_ptr<BaseDecoder> decoder);

  std::unique_ptr<BaseDecoder> decoder_;
  bool failed_ = false;
};

}  // namespace Kiv::Graphic
