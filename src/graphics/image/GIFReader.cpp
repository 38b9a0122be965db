#include "graphics/image/GIFReader.h"

#include <algorithm>
#include <bit>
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
  code_size_ = ReadCodeSize();
  const GifImageDesc& image = gif_->Image;
  frame_.rect = KivRect::At({image.Left, image.Top}, {image.Width, image.Height});
  return frame_.rect.right <= gif_->SWidth && frame_.rect.bottom <= gif_->SHeight;
}

// giflib keeps the code size of the frame's data to itself, and it is the byte that was read last. Without it, a code
// is taken to have as few bits as giflib allows.
uint8_t GIFReader::ReadCodeSize() const {
  auto& stream = *static_cast<IFile*>(gif_->UserData);
  uint8_t size = 0;
  if (!stream.Seek(-1, SeekOrigin::kCurrent)) return 0;
  if (stream.Read(&size, 1) != 1) return 0;
  return std::min<uint8_t>(size, 8);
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

// The codes of the compressed data start as wide as the frame's code size says and widen as the table fills, up to 12
// bits. A code stands for a string of pixels at most one longer than any that came before it, and at most as long as
// the table has entries. Once the table is full, every code has 12 bits. A clear code starts the strings again at one
// pixel, so codes after it make no more than these.
uint64_t GIFReader::CountMostPixels(uint64_t bits) const {
  constexpr uint64_t kTableSize = 4096;
  constexpr uint64_t kWidest = 12;
  const uint64_t narrowest = uint64_t{code_size_} + 1;
  uint64_t pixels = 0;
  uint64_t longest = 0;
  // The first code adds no entry to the table, and each one after it adds one.
  for (uint64_t code = 0, entry = (uint64_t{1} << code_size_) + 2; entry <= kTableSize; ++code) {
    const uint64_t width = std::clamp<uint64_t>(std::bit_width(entry) - 1, narrowest, kWidest);
    if (bits < width) return pixels;
    bits -= width;
    longest = std::min(longest + 1, kTableSize);
    pixels += longest;
    if (code > 0) ++entry;
  }
  return pixels + bits / kWidest * kTableSize;
}

KivRect GIFReader::GetReachableRect(uint64_t data_bytes) const {
  const KivRect& rect = frame_.rect;
  if (rect.IsEmpty()) return rect;
  const uint64_t pixels = CountMostPixels(data_bytes * 8);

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
