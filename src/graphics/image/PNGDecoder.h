#pragma once

#include <png.h>

#include "foundation/IFileSystem.h"
#include "graphics/image/BaseDecoder.h"

namespace Kiv::Graphic {

/// Reads a PNG's default image through libpng. Samples come as stored: gamma and colour profiles are not applied.
class PNGDecoder final : public BaseDecoder {
 public:
  PNGDecoder(IFile& stream, const DecodeOptions& options) : stream_(stream), want_rgba32_(options.want_rgba32) {}
  ~PNGDecoder() override;

  bool Open() override;
  std::optional<FrameInfo> DecodeFrame(const FrameBuffer& buffer) override;

 private:
  // These may end in a jump: see CatchJump.
  void ReadHeader();
  void ChooseTransformations();
  void ReadRows(const FrameBuffer& buffer, png_byte* spare);
  /// Whether the pixels of every row have been read, also after an error.
  bool HasAllRows() const;

  std::span<const png_color> GetColours() const;
  void CopyPalette(std::span<uint32_t> palette) const;

  IFile& stream_;
  const bool want_rgba32_;
  png_struct* png_ = nullptr;
  png_info* header_ = nullptr;
  int passes_ = 1;
  AlphaKind alpha_kind_ = AlphaKind::kOpaque;
  bool decoded_ = false;
};

}  // namespace Kiv::Graphic
