#include "graphics/image/GIFReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace Kiv::Graphic {
namespace {

constexpr uint32_t kTransparent = 0;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

/// Every `step`th row of a frame, from `first` on.
struct Pass {
  int32_t first;
  int32_t step;
};

constexpr Pass kSequential[] = {{0, 1}};
constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

int OnRead(GifFileType* gif, GifByteType* buffer, int size) {
  return static_cast<int>(static_cast<IFile*>(gif->UserData)->Read(buffer, static_cast<size_t>(size)).value_or(0));
}

/// The data of a sub-block, which giflib hands out after its length. Null is the block that ends an extension.
std::span<const uint8_t> DataOf(const GifByteType* block) {
  return block ? std::span(block + 1, block[0]) : std::span<const uint8_t>();
}

bool NamesLoopingExtension(std::span<const uint8_t> block) {
  const std::string_view name(reinterpret_cast<const char*>(block.data()), block.size());
  return name == "NETSCAPE2.0" || name == "ANIMEXTS1.0";
}

void CopyRow(std::span<const uint8_t> indexes, const uint32_t* colours, uint8_t* pixel) {
  for (const uint8_t index : indexes) {
    std::memcpy(pixel, &colours[index], sizeof(uint32_t));
    pixel += sizeof(uint32_t);
  }
}

void DrawRow(std::span<const uint8_t> indexes, const uint32_t* colours, uint8_t* pixel) {
  for (const uint8_t index : indexes) {
    if (colours[index] != kTransparent) std::memcpy(pixel, &colours[index], sizeof(uint32_t));
    pixel += sizeof(uint32_t);
  }
}

}  // namespace

std::optional<GIFReader> GIFReader::Open(IFile& stream) {
  GifFileType* gif = DGifOpen(&stream, OnRead, nullptr);
  if (!gif) return std::nullopt;
  return GIFReader(gif);
}

std::optional<GIFFrame> GIFReader::NextFrame() {
  // Disposal and transparency hold until the next graphic control; a delay holds for one frame.
  frame_.delay = GIFFrame::kDefaultDelay;
  GifRecordType type;
  while (!ended_ && DGifGetRecordType(gif_.get(), &type) == GIF_OK) {
    if (type == IMAGE_DESC_RECORD_TYPE && ReadDescriptor()) return frame_;
    if (type != EXTENSION_RECORD_TYPE || !ReadExtension()) break;
  }
  ended_ = true;
  return std::nullopt;
}

bool GIFReader::ReadExtension() {
  int code;
  GifByteType* block;
  if (DGifGetExtension(gif_.get(), &code, &block) != GIF_OK) return false;

  if (code == GRAPHICS_EXT_FUNC_CODE) {
    ReadGraphicControl(DataOf(block));
  } else if (code == APPLICATION_EXT_FUNC_CODE && NamesLoopingExtension(DataOf(block))) {
    if (DGifGetExtensionNext(gif_.get(), &block) != GIF_OK) return false;
    const std::span<const uint8_t> data = DataOf(block);
    if (data.size() == 3 && data[0] == 1) loop_count_ = data[1] | data[2] << 8;
  }
  while (block) {
    if (DGifGetExtensionNext(gif_.get(), &block) != GIF_OK) return false;
  }
  return true;
}

void GIFReader::ReadGraphicControl(std::span<const uint8_t> block) {
  GraphicsControlBlock control;
  if (DGifExtensionToGCB(block.size(), block.data(), &control) != GIF_OK) return;
  frame_.delay = control.DelayTime != 0 ? std::chrono::milliseconds(control.DelayTime * 10) : GIFFrame::kDefaultDelay;
  frame_.disposal = static_cast<GIFDisposal>(control.DisposalMode);
  frame_.transparent_index.reset();
  if (control.TransparentColor != NO_TRANSPARENT_COLOR) frame_.transparent_index = control.TransparentColor;
}

bool GIFReader::ReadDescriptor() {
  // Unlike DGifGetImageDesc, this keeps no list of all the frames so far.
  if (DGifGetImageHeader(gif_.get()) != GIF_OK) return false;
  const GifImageDesc& image = gif_->Image;
  frame_.rect = KivRect::At({image.Left, image.Top}, {image.Width, image.Height});
  return frame_.rect.right <= gif_->SWidth && frame_.rect.bottom <= gif_->SHeight;
}

GIFReader::ColourTable GIFReader::GetColours() const {
  ColourTable colours;
  colours.fill(kOpaqueBlack);
  if (const ColorMapObject* map = gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap) {
    for (size_t i = 0; i < std::min<size_t>(map->ColorCount, colours.size()); ++i) {
      colours[i] |= map->Colors[i].Red << 16 | map->Colors[i].Green << 8 | map->Colors[i].Blue;
    }
  } else {
    for (uint32_t grey = 0; grey < colours.size(); ++grey) colours[grey] |= grey * 0x010101;
  }
  if (frame_.transparent_index) colours[*frame_.transparent_index] = kTransparent;
  return colours;
}

bool GIFReader::ReadRows(const auto& use) {
  const KivRect& rect = frame_.rect;
  if (rect.IsEmpty()) {
    // giflib passes over the rest of a frame's data with its last pixel, and this frame has none.
    GifByteType* block;
    do {
      ended_ = DGifGetCodeNext(gif_.get(), &block) != GIF_OK;
    } while (!ended_ && block);
    return true;
  }

  std::vector<uint8_t> indexes(rect.Width());
  for (const Pass& pass : gif_->Image.Interlace ? std::span<const Pass>(kInterlaced) : kSequential) {
    for (int32_t y = rect.top + pass.first; y < rect.bottom; y += pass.step) {
      ended_ = DGifGetLine(gif_.get(), indexes.data(), rect.Width()) != GIF_OK;
      if (ended_) return false;
      use(y, indexes);
    }
  }
  return true;
}

// A code of the compressed data has one bit or more, as giflib reads it, and stands for a string of pixels at most one
// longer than any that came before it, and at most 4096 long.
KivRect GIFReader::GetReachableRect(uint64_t data_bytes) const {
  const KivRect& rect = frame_.rect;
  if (rect.IsEmpty()) return rect;
  constexpr uint64_t kLongestString = 4096;
  const uint64_t codes = data_bytes * 8;
  const uint64_t rising = std::min(codes, kLongestString);
  const uint64_t pixels = rising * (rising + 1) / 2 + (codes - rising) * kLongestString;

  uint64_t rows = pixels / static_cast<uint64_t>(rect.Width()) + 1;
  int32_t bottom = rect.top;
  for (const Pass& pass : gif_->Image.Interlace ? std::span<const Pass>(kInterlaced) : kSequential) {
    for (int32_t y = rect.top + pass.first; y < rect.bottom && rows > 0; y += pass.step, --rows) {
      bottom = std::max(bottom, y + 1);
    }
  }
  return {rect.left, rect.top, rect.right, bottom};
}

bool GIFReader::WriteRows(const FrameBuffer& screen, const auto& write_row) {
  const ColourTable colours = GetColours();
  const size_t left = static_cast<size_t>(frame_.rect.left - screen.area.left) * sizeof(uint32_t);
  return ReadRows([&](int32_t y, std::span<const uint8_t> indexes) {
    // No row lies below the area that the data can reach, but the buffer is kept whatever the data does.
    if (screen.area.IsEmpty() || y < screen.area.bottom) write_row(indexes, colours.data(), screen.Row(y) + left);
  });
}

void GIFReader::DrawFrame(const FrameBuffer& screen) { WriteRows(screen, DrawRow); }

bool GIFReader::CopyFrame(const FrameBuffer& screen) { return WriteRows(screen, CopyRow); }

void GIFReader::SkipFrame() {
  ReadRows([](int32_t, std::span<const uint8_t>) {});
}

}  // namespace Kiv::Graphic
