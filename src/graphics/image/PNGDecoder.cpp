#include "graphics/image/PNGDecoder.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/image/CatchJump.h"

namespace Kiv::Graphic {
namespace {

constexpr std::chrono::milliseconds kDelay{100};

[[noreturn]] void OnError(png_struct* png, const char* /*message*/) { png_longjmp(png, 1); }

void OnWarning(png_struct* /*png*/, const char* /*message*/) {}

void OnRead(png_struct* png, png_byte* buffer, size_t size) {
  if (static_cast<IFile*>(png_get_io_ptr(png))->Read(buffer, size) != size) png_error(png, "Read Error");
}

AlphaKind GetAlphaKind(int colour_type, bool has_trns, bool want_rgba32) {
  if (colour_type & PNG_COLOR_MASK_ALPHA) return AlphaKind::kAlphaChannel;
  if (!has_trns) return AlphaKind::kOpaque;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) return AlphaKind::kAlphaChannel;
  if (want_rgba32) return AlphaKind::kTransparentColour;
  return colour_type == PNG_COLOR_TYPE_GRAY ? AlphaKind::kAlphaChannel : AlphaKind::kOpaque;
}

}  // namespace

PNGDecoder::~PNGDecoder() { png_destroy_read_struct(&png_, &header_, nullptr); }

bool PNGDecoder::Open() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  header_ = png_create_info_struct(png_);
  return header_ && CatchJump(png_jmpbuf(png_), [this] { ReadHeader(); });
}

void PNGDecoder::ReadHeader() {
  png_set_read_fn(png_, &stream_, OnRead);
  // Skips every chunk that the pixels do not depend on. Texts and profiles would otherwise be inflated and kept.
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png_, header_);
  // The bits of a pixel in the file's rows, which the transformations below change for the rows that come out.
  const uint64_t file_bits = uint64_t{png_get_channels(png_, header_)} * png_get_bit_depth(png_, header_);
  ChooseTransformations();

  info_ = {.format = ImageFormat::kPng,
           .size = {static_cast<int32_t>(png_get_image_width(png_, header_)),
                    static_cast<int32_t>(png_get_image_height(png_, header_))},
           .bits_per_pixel = png_get_channels(png_, header_) * png_get_bit_depth(png_, header_),
           .palette_count = static_cast<int32_t>(GetColours().size())};
  info_.covered = KivRect::At({}, info_.size);
  // A header can claim any size, and a file that breaks off keeps the rows that it has. Deflate makes at most 1032
  // bytes of each, and every row of the file takes a filter byte and the bits of its pixels, so rows below what the
  // rest of the file can make stay transparent and get no memory. The passes of an interlaced image each reach rows all
  // the way down, but together they take the bytes of every row, so one whose data falls short of that gets the rows
  // that the same data would make without interlacing.
  constexpr uint64_t kMostInflated = 1032;
  const uint64_t made = CountBytesLeft(stream_) * kMostInflated;
  const auto row_size = [&](uint64_t width) { return width == 0 ? 0 : 1 + (width * file_bits + 7) / 8; };
  uint64_t needed = row_size(png_get_image_width(png_, header_)) * png_get_image_height(png_, header_);
  if (passes_ > 1) {
    needed = 0;
    for (int pass = 0; pass < passes_; ++pass) {
      needed += row_size(PNG_PASS_COLS(png_get_image_width(png_, header_), pass)) *
                PNG_PASS_ROWS(png_get_image_height(png_, header_), pass);
    }
  }
  if (made < needed) {
    const uint64_t rows = made / row_size(info_.size.width) + 1;
    info_.covered.bottom = static_cast<int32_t>(std::min<uint64_t>(rows, static_cast<uint64_t>(info_.size.height)));
  }
}

void PNGDecoder::ChooseTransformations() {
  const int colour_type = png_get_color_type(png_, header_);
  const bool has_trns = png_get_valid(png_, header_, PNG_INFO_tRNS) != 0;
  alpha_kind_ = GetAlphaKind(colour_type, has_trns, want_rgba32_);

  png_set_strip_16(png_);
  if (colour_type & PNG_COLOR_MASK_COLOR) png_set_bgr(png_);
  if (want_rgba32_ || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand(png_);
    png_set_gray_to_rgb(png_);
    if (!has_trns && !(colour_type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
  } else if (colour_type == PNG_COLOR_TYPE_GRAY) {
    png_set_expand_gray_1_2_4_to_8(png_);
  } else {
    png_set_packing(png_);
  }
  passes_ = png_set_interlace_handling(png_);
  png_read_update_info(png_, header_);
}

std::optional<FrameInfo> PNGDecoder::DecodeFrame(const FrameBuffer& buffer) {
  if (std::exchange(decoded_, true)) return std::nullopt;
  if (info_.bits_per_pixel == 8) CopyPalette(buffer.palette);
  // An error is no failure here: a file that breaks off shows the rows that it has, and one that is damaged after its
  // pixels shows them all.
  // The rest of the file cannot make rows below the buffer, but they are kept out of it whatever it holds. A jump
  // passes over the frames in between, so the spare row is made out here.
  const bool short_buffer = !buffer.area.IsEmpty() && buffer.area.bottom < info_.size.height;
  std::vector<png_byte> spare(short_buffer ? png_get_rowbytes(png_, header_) : 0);
  CatchJump(png_jmpbuf(png_), [&] {
    ReadRows(buffer, spare.data());
    png_read_end(png_, nullptr);
  });
  // The rows that it lacks keep what the buffer held, which for a new bitmap is transparent.
  const bool holes = !HasAllRows() && want_rgba32_ && alpha_kind_ == AlphaKind::kOpaque;
  return FrameInfo{.delay = kDelay, .alpha_kind = holes ? AlphaKind::kTransparentColour : alpha_kind_};
}

void PNGDecoder::ReadRows(const FrameBuffer& buffer, png_byte* spare) {
  const int32_t bottom = buffer.area.IsEmpty() ? info_.size.height : buffer.area.bottom;
  for (int pass = 0; pass < passes_; ++pass) {
    for (int32_t y = 0; y < info_.size.height; ++y) png_read_row(png_, y < bottom ? buffer.Row(y) : spare, nullptr);
  }
}

bool PNGDecoder::HasAllRows() const {
  // libpng counts a row once it has handed out its pixels, and a pass after its last row. The checksum of the last
  // chunk of pixels is checked after that.
  if (passes_ > 1) return png_get_current_pass_number(png_) >= passes_;
  return png_get_current_row_number(png_) >= static_cast<png_uint_32>(info_.size.height);
}

std::span<const png_color> PNGDecoder::GetColours() const {
  png_color* colours = nullptr;
  int count = 0;
  png_get_PLTE(png_, header_, &colours, &count);
  return {colours, static_cast<size_t>(count)};
}

void PNGDecoder::CopyPalette(std::span<uint32_t> palette) const {
  png_byte* alphas = nullptr;
  int alpha_count = 0;
  png_get_tRNS(png_, header_, &alphas, &alpha_count, nullptr);

  const std::span<const png_color> colours = GetColours();
  for (size_t i = 0; i < std::min(colours.size(), palette.size()); ++i) {
    const uint32_t alpha = alphas && std::cmp_less(i, alpha_count) ? alphas[i] : 0xFF;
    palette[i] = alpha << 24 | colours[i].red << 16 | colours[i].green << 8 | colours[i].blue;
  }
}

}  // namespace Kiv::Graphic
