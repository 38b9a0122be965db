#pragma once

#include <array>
#include <csetjmp>
#include <cstdio>

// jpeglib.h expects FILE and size_t to be declared already.
#include <jpeglib.h>

#include "foundation/IFileSystem.h"
#include "graphics/image/BaseDecoder.h"

namespace Kiv::Graphic {

/// Reads a JPEG through libjpeg-turbo. A file that breaks off is an error, so that no half-received image is shown.
class JPEGDecoder final : public BaseDecoder {
 public:
  JPEGDecoder(IFile& stream, const DecodeOptions& options);
  ~JPEGDecoder() override;

  bool Open() override;
  std::optional<FrameInfo> DecodeFrame(const FrameBuffer& buffer) override;

 private:
  /// The library takes its fast path only while a few kilobytes of input are at hand, so the buffer is many times that.
  static constexpr size_t kInputSize = 64 * 1024;

  // These may end in a jump: see CatchJump.
  [[noreturn]] static void OnError(jpeg_common_struct* jpeg);
  static boolean OnFillInput(jpeg_decompress_struct* jpeg);
  static void OnSkipInput(jpeg_decompress_struct* jpeg, long count);
  static void OnProgress(jpeg_common_struct* jpeg);
  void ReadHeader();
  bool HasDataForEveryBlock();
  void ChooseOutput();
  void ReadRows(const FrameBuffer& buffer);
  void ReadCmykRows(const FrameBuffer& buffer, uint8_t* inks);

  std::optional<ImageOrientation> FindOrientation() const;

  IFile& stream_;
  const DecodeOptions options_;
  jpeg_decompress_struct jpeg_{};
  jpeg_error_mgr errors_{};
  jpeg_source_mgr source_{};
  jpeg_progress_mgr progress_{};
  /// The scans whose work has been counted, and that work.
  int scans_counted_ = 0;
  uint64_t coefficients_visited_ = 0;
  std::jmp_buf on_error_;
  std::array<JOCTET, kInputSize> input_;
};

}  // namespace Kiv::Graphic
