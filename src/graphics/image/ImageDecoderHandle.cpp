/*
 * Picks a decoder by the file's signature and guards every call to it. A handle exists only once
 * its decoder has read the header. Decoding checks the size limit and the caller's buffer first,
 * and one failure there blocks all later operations.
 */
#include "graphics/image/ImageDecoderHandle.h"

#include <array>
#include <string_view>

#include "graphics/image/GIFDecoder.h"
#include "graphics/image/JPEGDecoder.h"
#include "graphics/image/PNGDecoder.h"

namespace Kiv::Graphic {
namespace {

/// The decoder that the first bytes call for, or null. The stream is left where it was.
std::unique_ptr<BaseDecoder> CreateDecoder(IFile& stream, const DecodeOptions& options) {
  std::array<char, 8> bytes;
  const size_t count = stream.Read(bytes.data(), bytes.size()).value_or(0);
  // The seek is tested first so that the position is restored even when the file is too short to
  // be recognised.
  if (!stream.Seek(-static_cast<int64_t>(count), SeekOrigin::kCurrent) || count < bytes.size()) return nullptr;

  const std::string_view signature(bytes.data(), bytes.size());
  if (signature == "\x89PNG\r\n\x1A\n") return std::make_unique<PNGDecoder>(stream, options);
  if (signature.starts_with("\xFF\xD8\xFF")) return std::make_unique<JPEGDecoder>(stream, options);
  if (signature.starts_with("GIF")) return std::make_unique<GIFDecoder>(stream);
  return nullptr;
}

bool HasRoom(const FrameBuffer& buffer, const ImageInfo& info) {
  // A partial buffer must match the covered rectangle exactly; a larger or smaller one is refused.
  if (!buffer.area.IsEmpty() && buffer.area != info.covered) return false;
  const KivSize size = buffer.area.IsEmpty() ? info.size : buffer.area.Size();
  const size_t row_size = static_cast<size_t>(size.width) * info.bits_per_pixel / 8;
  // Passing this keeps the subtraction below from wrapping. For 10 by 3 pixels of 32 bits with
  // 48-byte rows, 136 bytes are enough: (136 - 40) / 48 + 1 = 3.
  if (buffer.row_bytes < row_size || buffer.pixels.size() < row_size) return false;
  // The last row needs no padding.
  const size_t rows = (buffer.pixels.size() - row_size) / buffer.row_bytes + 1;
  return rows >= static_cast<size_t>(size.height);
}

}  // namespace

std::optional<ImageDecoderHandle> ImageDecoderHandle::Open(IFile& stream, const DecodeOptions& options) {
  std::unique_ptr<BaseDecoder> decoder = CreateDecoder(stream, options);
  if (!decoder || !decoder->Open()) return std::nullopt;
  return ImageDecoderHandle(std::move(decoder));
}

ImageDecoderHandle::ImageDecoderHandle(std::unique_ptr<BaseDecoder> decoder) : decoder_(std::move(decoder)) {}
// The special members are defaulted here because the header only declares BaseDecoder, and
// unique_ptr needs the complete type to delete it.
ImageDecoderHandle::ImageDecoderHandle(ImageDecoderHandle&&) noexcept = default;
ImageDecoderHandle& ImageDecoderHandle::operator=(ImageDecoderHandle&&) noexcept = default;
ImageDecoderHandle::~ImageDecoderHandle() = default;

const ImageInfo& ImageDecoderHandle::GetInfo() const { return decoder_->GetInfo(); }

std::optional<FrameInfo> ImageDecoderHandle::DecodeFrame(const FrameBuffer& buffer) {
  // The order matters: the size limit rules out sides below 1 before the room is calculated from
  // them.
  const bool possible = !failed_ && !IsImageSizeTooLarge(GetInfo().size) && HasRoom(buffer, GetInfo());
  const std::optional<FrameInfo> frame = possible ? decoder_->DecodeFrame(buffer) : std::nullopt;
  // A buffer that is too small counts as a failure too, so a retry with a larger one needs a new
  // handle.
  failed_ = !frame;
  return frame;
}

bool ImageDecoderHandle::SelectFrame(uint32_t index) {
  if (!failed_) decoder_->SelectFrame(index);
  return !failed_;
}

bool ImageDecoderHandle::ScanFrames() {
  if (!failed_) decoder_->ScanFrames();
  return !failed_;
}

}  // namespace Kiv::Graphic
