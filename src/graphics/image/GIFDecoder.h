#pragma once

#include "foundation/IFileSystem.h"
#include "graphics/image/BaseDecoder.h"
#include "graphics/image/GIFCanvas.h"
#include "graphics/image/GIFReader.h"

namespace Kiv::Graphic {

/// Delivers any frame of a GIF as a picture of the whole screen. A damaged frame ends the animation, and the frames
/// before it stay available.
///
/// A frame depends on those before it, so going back costs a replay from the start of the file. Frame 0, which is all
/// that a still image needs, goes straight to the caller with no canvas in between.
class GIFDecoder final : public BaseDecoder {
 public:
  explicit GIFDecoder(IFile& stream) : stream_(stream), start_(stream.Tell()) {}

  bool Open() override;
  std::optional<FrameInfo> DecodeFrame(const FrameBuffer& buffer) override;
  void SelectFrame(uint32_t index) override { selected_ = index; }
  void ScanFrames() override;

 private:
  std::optional<FrameInfo> DecodeSelectedFrame(const FrameBuffer& buffer);
  std::optional<FrameInfo> DecodeFirstFrame(const FrameBuffer& buffer);
  /// Brings the canvas to frame `index`, or to the last one when there are fewer. False when the file cannot be reread.
  bool PlayTo(uint32_t index);
  uint32_t GetWrappedSelection() const;
  bool Rewind();
  void LookAhead();

  IFile& stream_;
  const int64_t start_;
  uint32_t selected_ = 0;
  std::optional<GIFReader> reader_;
  std::optional<GIFFrame> next_;  ///< The frame whose pixels the reader stands at; empty at the end.
  uint32_t frames_read_ = 0;
  std::optional<GIFCanvas> canvas_;  ///< When there is one, it has had every frame read.
};

}  // namespace Kiv::Graphic
