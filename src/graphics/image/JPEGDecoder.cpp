#include "graphics/image/JPEGDecoder.h"

#include <jerror.h>

#include <algorithm>
#include <vector>

#include "graphics/image/CatchJump.h"
#include "graphics/image/ExifOrientation.h"

namespace Kiv::Graphic {
namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kMaxMarkerSize = 0xFFFF;
constexpr size_t kInkCount = 4;

// Each scan of a progressive file is a pass over the whole image, and a few bytes can repeat one without end, which the
// library allows. Encoders write about ten, so a file with more than this many is taken to be damaged.
constexpr int kMaxScans = 500;

// A scan visits each coefficient of its band in every block of its components, and a refinement scan does so even
// where the data says nothing. The standard lets a coefficient take part in 14 scans at most: the first, and one for
// each of the 13 bits that successive approximation may leave for later. A file whose scans visit more than that would
// make the decoding of a few bytes take as long as that of megabytes, so it is taken to be damaged.
constexpr uint64_t kMaxScansPerCoefficient = 14;

uint64_t CountBlocks(const jpeg_component_info& component) {
  return uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

/// Turns a row of C, M, Y, K into B, G, R, followed by A when a pixel has four bytes.
void ConvertCmyk(std::span<const uint8_t> inks, bool inverted, uint8_t* pixel, int pixel_size) {
  // An inverted sample is the light that its ink lets through, and light multiplies.
  const uint8_t to_light = inverted ? 0 : 0xFF;
  for (size_t i = 0; i < inks.size(); i += kInkCount, pixel += pixel_size) {
    const int brightness = (inks[i + 3] ^ to_light) + 1;
    for (size_t channel = 0; channel < 3; ++channel) {
      pixel[channel] = static_cast<uint8_t>((inks[i + 2 - channel] ^ to_light) * brightness >> 8);
    }
    if (pixel_size == 4) pixel[3] = 0xFF;
  }
}

}  // namespace

JPEGDecoder::JPEGDecoder(IFile& stream, const DecodeOptions& options) : stream_(stream), options_(options) {
  jpeg_.client_data = this;
  jpeg_.err = jpeg_std_error(&errors_);
  errors_.error_exit = OnError;
  errors_.output_message = [](jpeg_common_struct*) {};
  source_.init_source = [](jpeg_decompress_struct*) {};
  source_.fill_input_buffer = OnFillInput;
  source_.skip_input_data = OnSkipInput;
  source_.resync_to_restart = jpeg_resync_to_restart;
  source_.term_source = [](jpeg_decompress_struct*) {};
  progress_.progress_monitor = OnProgress;
}

JPEGDecoder::~JPEGDecoder() { jpeg_destroy_decompress(&jpeg_); }

void JPEGDecoder::OnError(jpeg_common_struct* jpeg) {
  std::longjmp(static_cast<JPEGDecoder*>(jpeg->client_data)->on_error_, 1);
}

boolean JPEGDecoder::OnFillInput(jpeg_decompress_struct* jpeg) {
  auto& self = *static_cast<JPEGDecoder*>(jpeg->client_data);
  self.source_.next_input_byte = self.input_.data();
  self.source_.bytes_in_buffer = self.stream_.Read(self.input_.data(), self.input_.size()).value_or(0);
  if (self.source_.bytes_in_buffer == 0) ERREXIT(jpeg, JERR_INPUT_EMPTY);
  return TRUE;
}

// The library reports progress before each row of blocks that it reads, and so at the start of each scan.
void JPEGDecoder::OnProgress(jpeg_common_struct* common) {
  auto* const jpeg = reinterpret_cast<jpeg_decompress_struct*>(common);
  auto& self = *static_cast<JPEGDecoder*>(jpeg->client_data);
  if (jpeg->input_scan_number > kMaxScans) ERREXIT(jpeg, JERR_NOTIMPL);
  if (jpeg->input_scan_number == self.scans_counted_) return;
  self.scans_counted_ = jpeg->input_scan_number;

  uint64_t image_blocks = 0;
  for (int i = 0; i < jpeg->num_components; ++i) image_blocks += CountBlocks(jpeg->comp_info[i]);
  uint64_t scan_blocks = 0;
  for (int i = 0; i < jpeg->comps_in_scan; ++i) scan_blocks += CountBlocks(*jpeg->cur_comp_info[i]);
  self.coefficients_visited_ += scan_blocks * static_cast<uint64_t>(jpeg->Se - jpeg->Ss + 1);
  if (self.coefficients_visited_ > kMaxScansPerCoefficient * DCTSIZE2 * image_blocks) ERREXIT(jpeg, JERR_NOTIMPL);
}

void JPEGDecoder::OnSkipInput(jpeg_decompress_struct* jpeg, long count) {
  jpeg_source_mgr& source = *jpeg->src;
  auto left = static_cast<size_t>(std::max(count, 0L));
  // No segment is longer than the buffer, so seeking would save no read.
  while (left > source.bytes_in_buffer) {
    left -= source.bytes_in_buffer;
    OnFillInput(jpeg);
  }
  source.next_input_byte += left;
  source.bytes_in_buffer -= left;
}

bool JPEGDecoder::Open() {
  if (!CatchJump(on_error_, [this] { ReadHeader(); }) || !HasDataForEveryBlock()) return false;
  info_ = {.format = ImageFormat::kJpeg,
           .size = {static_cast<int32_t>(jpeg_.output_width), static_cast<int32_t>(jpeg_.output_height)},
           .bits_per_pixel = options_.want_rgba32 ? 32 : 24};
  info_.orientation = FindOrientation();
  info_.covered = KivRect::At({}, info_.size);
  return true;
}

void JPEGDecoder::ReadHeader() {
  jpeg_create_decompress(&jpeg_);
  jpeg_.src = &source_;
  jpeg_.progress = &progress_;
  jpeg_save_markers(&jpeg_, kExifMarker, kMaxMarkerSize);
  jpeg_read_header(&jpeg_, TRUE);
  ChooseOutput();
  jpeg_calc_output_dimensions(&jpeg_);
}

// A header of a few bytes can claim any size, and the library makes up the data that a scan lacks when it meets a
// marker early. Every block of a component has a Huffman code of at least one bit for its DC difference, so a file
// whose data has fewer bits than its first component has blocks is cut short, which is not shown. Arithmetic coding
// has no such least cost.
bool JPEGDecoder::HasDataForEveryBlock() {
  if (jpeg_.arith_code) return true;
  const uint64_t bits = (source_.bytes_in_buffer + CountBytesLeft(stream_)) * 8;
  return bits >= CountBlocks(jpeg_.comp_info[0]);
}

void JPEGDecoder::ChooseOutput() {
  switch (jpeg_.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
      jpeg_.out_color_space = options_.want_rgba32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      jpeg_.out_color_space = JCS_CMYK;
      break;
    default:
      ERREXIT(&jpeg_, JERR_CONVERSION_NOTIMPL);
  }
  jpeg_.do_fancy_upsampling = FALSE;
  jpeg_.do_block_smoothing = FALSE;
  jpeg_.dct_method = options_.jpeg_fast_scale ? JDCT_IFAST : JDCT_ISLOW;
  if (options_.jpeg_fast_scale) {
    jpeg_.scale_num = options_.jpeg_fast_scale->numerator;
    jpeg_.scale_denom = options_.jpeg_fast_scale->denominator;
  }
}

std::optional<ImageOrientation> JPEGDecoder::FindOrientation() const {
  for (const jpeg_marker_struct* marker = jpeg_.marker_list; marker; marker = marker->next) {
    const std::span<const uint8_t> segment(marker->data, marker->data_length);
    if (IsExif(segment)) return ReadExifOrientation(segment, info_.size);
  }
  return std::nullopt;
}

std::optional<FrameInfo> JPEGDecoder::DecodeFrame(const FrameBuffer& buffer) {
  const bool cmyk = jpeg_.out_color_space == JCS_CMYK;
  std::vector<uint8_t> inks(cmyk ? jpeg_.output_width * kInkCount : 0);
  const bool complete = CatchJump(on_error_, [&] {
    jpeg_start_decompress(&jpeg_);
    cmyk ? ReadCmykRows(buffer, inks.data()) : ReadRows(buffer);
    jpeg_finish_decompress(&jpeg_);
  });
  if (!complete) return std::nullopt;
  return FrameInfo{.rect = KivRect::At({}, info_.size)};
}

void JPEGDecoder::ReadRows(const FrameBuffer& buffer) {
  // Subsampled colour yields several rows at once. Offered fewer, the library would copy them through a spare one.
  std::array<JSAMPROW, MAX_SAMP_FACTOR> rows;
  for (int32_t y = 0; y < info_.size.height;) {
    const int32_t count = std::min<int32_t>(rows.size(), info_.size.height - y);
    for (int32_t i = 0; i < count; ++i) rows[i] = buffer.Row(y + i);
    y += static_cast<int32_t>(jpeg_read_scanlines(&jpeg_, rows.data(), count));
  }
}

void JPEGDecoder::ReadCmykRows(const FrameBuffer& buffer, uint8_t* inks) {
  for (int32_t y = 0; y < info_.size.height; ++y) {
    jpeg_read_scanlines(&jpeg_, &inks, 1);
    ConvertCmyk({inks, jpeg_.output_width * kInkCount}, jpeg_.saw_Adobe_marker, buffer.Row(y),
                info_.bits_per_pixel / 8);
  }
}

}  // namespace Kiv::Graphic
