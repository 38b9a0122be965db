#pragma once

#include <gif_lib.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>

#include "foundation/IFileSystem.h"
#include "graphics/image/ImageTypes.h"

namespace Kiv::Graphic {

/// What becomes of a frame's rectangle before the next frame is drawn. Values without a name keep it too.
enum class GIFDisposal : uint8_t { kKeep = 1, kClear = 2, kRestorePrevious = 3, kRestoreFirst = 4 };

/// What a GIF says about a frame, ahead of its pixels.
struct GIFFrame {
  static constexpr std::chrono::milliseconds kDefaultDelay{100};

  KivRect rect;  ///< Always inside the screen.
  std::chrono::milliseconds delay = kDefaultDelay;
  GIFDisposal disposal = GIFDisposal::kKeep;
  std::optional<uint8_t> transparent_index;
};

/// One pass through the records of a GIF, with giflib. Damage ends the pass as the end of the file does.
class GIFReader {
 public:
  /// Reads the header at the stream's position. Empty when there is none.
  static std::optional<GIFReader> Open(IFile& stream);

  KivSize GetScreenSize() const { return {gif_->SWidth, gif_->SHeight}; }
  /// Empty until a looping extension has been read.
  std::optional<int32_t> GetLoopCount() const { return loop_count_; }

  /// Reads up to the pixels of the next frame, which one of the next three must then take. Empty at the end.
  std::optional<GIFFrame> NextFrame();
  /// The part of the frame just read that `data_bytes` of data can reach at most, from its top.
  KivRect GetReachableRect(uint64_t data_bytes) const;
  /// Draws the frame, as far as its data goes, over a 32-bit picture of the screen.
  void DrawFrame(const FrameBuffer& screen);
  /// As `DrawFrame`, but transparent pixels are written too. That is quicker, and the same on a clear screen. The
  /// buffer may hold no more than the frame's area. False when the frame's data ended early.
  bool CopyFrame(const FrameBuffer& screen);
  void SkipFrame();

 private:
  struct Closer {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
  };

  /// 0xAARRGGBB for every index that a pixel can have.
  using ColourTable = std::array<uint32_t, 256>;

  explicit GIFReader(GifFileType* gif) : gif_(gif) {}

  bool ReadExtension();
  void ReadGraphicControl(std::span<const uint8_t> block);
  bool ReadDescriptor();
  uint8_t ReadCodeSize() const;
  /// The most pixels that `bits` of the frame's data can stand for.
  uint64_t CountMostPixels(uint64_t bits) const;
  ColourTable GetColours() const;
  /// Calls `use(y, indexes)` for each row of the frame, in the order of the file. False when the data ended early.
  bool ReadRows(const auto& use);
  bool WriteRows(const FrameBuffer& screen, const auto& write_row);

  std::unique_ptr<GifFileType, Closer> gif_;
  GIFFrame frame_;
  /// Of the frame just read: its codes start one bit wider.
  uint8_t code_size_ = 0;
  std::optional<int32_t> loop_count_;
  bool ended_ = false;
};

}  // namespace Kiv::Graphic
