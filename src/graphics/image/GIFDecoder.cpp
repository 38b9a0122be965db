#include "graphics/image/GIFDecoder.h"

#include <algorithm>
#include <cstdint>

namespace Kiv::Graphic {
namespace {

/// Whether some pixel of the whole screen is still transparent: where no frame has drawn, where one was cleared, or
/// where its data ended.
bool HasHoles(const FrameBuffer& buffer, KivSize size) {
  constexpr size_t kAlpha = 3;
  for (int32_t y = 0; y < size.height; ++y) {
    const uint8_t* row = buffer.Row(y);
    for (int32_t x = 0; x < size.width; ++x) {
      if (row[x * sizeof(uint32_t) + kAlpha] == 0) return true;
    }
  }
  return false;
}

}  // namespace

bool GIFDecoder::Open() {
  reader_ = GIFReader::Open(stream_);
  if (!reader_) return false;
  info_ = {.format = ImageFormat::kGif, .size = reader_->GetScreenSize(), .frame_count = 0, .loop_count = 1};
  LookAhead();
  // A screen or a frame of any size costs a few bytes of the file, and what the rest of the file can fill of the first
  // frame may be only a little of it.
  const bool covers = next_ && !next_->rect.IsEmpty();
  info_.covered = covers ? reader_->GetReachableRect(CountBytesLeft(stream_)) : KivRect::At({}, {1, 1});
  return true;
}

std::optional<FrameInfo> GIFDecoder::DecodeFrame(const FrameBuffer& buffer) {
  // That the selection lies past the end may only show on the way to it. The second round then knows where it wraps to.
  for (int round = 0; round < 2; ++round) {
    const uint32_t index = GetWrappedSelection();
    if (index == 0) return DecodeFirstFrame(buffer);
    if (!buffer.area.IsEmpty() || !PlayTo(index)) break;
    if (frames_read_ > index) {
      std::optional<FrameInfo> frame = canvas_->CopyTo(buffer);
      // A picture that is reported opaque replaces what lies under it, so a hole in it would wipe that out.
      if (frame && frame->alpha_kind == AlphaKind::kOpaque && HasHoles(buffer, info_.size))
        frame->alpha_kind = AlphaKind::kTransparentColour;
      return frame;
    }
  }
  return std::nullopt;
}

void GIFDecoder::ScanFrames() {
  while (next_ && info_.frame_count == 0) {
    canvas_.reset();
    reader_->SkipFrame();
    ++frames_read_;
    LookAhead();
  }
}

// The frame's pixels are written over a clear buffer, which is cleared first unless it is clear already.
std::optional<FrameInfo> GIFDecoder::DecodeFirstFrame(const FrameBuffer& buffer) {
  if (!Rewind() || !next_) return std::nullopt;
  const KivRect area = buffer.area.IsEmpty() ? KivRect::At({}, info_.size) : buffer.area;
  if (!buffer.cleared) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
      std::fill_n(buffer.Row(y), area.Width() * sizeof(uint32_t), uint8_t{0});
    }
  }
  const bool whole = reader_->CopyFrame(buffer);
  // Pixels are transparent where the frame says so, around it, and where its data ended.
  const bool opaque = !next_->transparent_index && whole && next_->rect == KivRect::At({}, info_.size);
  const FrameInfo frame{next_->rect, next_->delay, opaque ? AlphaKind::kOpaque : AlphaKind::kTransparentColour};
  ++frames_read_;
  LookAhead();
  return frame;
}

bool GIFDecoder::PlayTo(uint32_t index) {
  if (!canvas_ || frames_read_ - 1 > index) {
    if (!Rewind() || !next_) return false;
    canvas_.emplace(info_.size);
  }
  while (next_ && frames_read_ <= index) {
    reader_->DrawFrame(canvas_->BeginFrame(*next_));
    ++frames_read_;
    LookAhead();
  }
  return true;
}

uint32_t GIFDecoder::GetWrappedSelection() const {
  return info_.frame_count > 0 ? selected_ % static_cast<uint32_t>(info_.frame_count) : selected_;
}

bool GIFDecoder::Rewind() {
  canvas_.reset();
  if (frames_read_ == 0) return true;
  if (!stream_.Seek(start_, SeekOrigin::kStart)) return false;
  reader_ = GIFReader::Open(stream_);
  // The file may have been rewritten since, and the buffers were measured for the screen that it had.
  if (!reader_ || reader_->GetScreenSize() != info_.size) return false;
  frames_read_ = 0;
  LookAhead();
  return true;
}

void GIFDecoder::LookAhead() {
  next_ = reader_->NextFrame();
  info_.loop_count = reader_->GetLoopCount().value_or(info_.loop_count);
  if (!next_) info_.frame_count = static_cast<int32_t>(frames_read_);
}

}  // namespace Kiv::Graphic
