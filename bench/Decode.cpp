// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
//
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Rows.h"
#include "graphics/image/ImageDecoderHandle.h"
#include "support/Png.h"

// A photo-like PNG and JPEG decoded to B, G, R, A, against the libraries' own simplest way to do the same.
namespace Kiv::Bench {
namespace {

KIV_ROW(decode, 1.1);
// Declared without KIV_ROW, because the macro builds a variable name from the row's name and a dot
// cannot be part of one.
const Row png_row("decode.png", 1.1);
const Row jpeg_row("decode.jpeg", 1.1);

constexpr KivSize kSize = {1024, 768};

/// Smooth shades with a little noise, as a photograph has.
std::vector<uint32_t> Scene() {
  std::vector<uint32_t> pixels;
  uint32_t noise = 1;
  for (int y = 0; y < kSize.height; ++y) {
    for (int x = 0; x < kSize.width; ++x) {
      // The fixed seed and the wrapping 32-bit arithmetic give the same picture on each run. The
      // step is taken once per pixel, so its three channels share one noise value, the top four
      // bits, from 0 to 15.
      noise = noise * 1103515245 + 12345;
      const auto channel = [&](double value) {
        // Blue needs the upper bound: at the last pixel (1023 + 767) / 7 is already about 255.7
        // before noise, and a larger value would spill into green's bits.
        return static_cast<uint32_t>(std::clamp(value + (noise >> 28), 0.0, 255.0));
      };
      const uint32_t r = channel(128 + 100 * std::sin(x / 60.0));
      const uint32_t g = channel(128 + 100 * std::cos(y / 45.0));
      const uint32_t b = channel((x + y) / 7.0);
      // On a little-endian machine this lies in memory as B, G, R, A, the order that EncodeJpeg
      // declares for its input.
      pixels.push_back(0xFF000000 | r << 16 | g << 8 | b);
    }
  }
  return pixels;
}

std::string EncodeJpeg(const std::vector<uint32_t>& pixels) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer of size 0 makes libjpeg allocate the output itself and grow it as needed. The
  // pointer and size are final only after jpeg_finish_compress, and the caller must free the
  // buffer.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = kSize.width;
  info.image_height = kSize.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes rows as non-const although it only reads them here. The write call advances
    // next_scanline, which ends the loop; row 2 starts at pixel 2048.
    auto* row = const_cast<JSAMPLE*>(reinterpret_cast<const JSAMPLE*>(&pixels[info.next_scanline * kSize.width]));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return file;
}

/// A file in memory that is not copied.
class ViewFile final : public IFile {
 public:
  // The bytes must outlive this object, which holds only a view of them.
  explicit ViewFile(std::string_view bytes) : bytes_(bytes) {}
  std::optional<size_t> Read(void* buffer, size_t size) override {
    // Copies what is left when less than size remains, and 0 bytes at the end. The position must
    // never pass the end, or copy would throw; Read and Seek both keep to that.
    const size_t count = bytes_.copy(static_cast<char*>(buffer), size, position_);
    position_ += count;
    return count;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Tell() const override { return static_cast<int64_t>(position_); }
  bool Seek(int64_t offset, SeekOrigin origin) override {
    // Indexed by the numeric value of the origin: start, current position, end. With 100 bytes, an
    // offset of -4 from the end gives 96. A target of exactly 100 is allowed, and a refused seek
    // leaves the position as it was.
    const int64_t from[] = {0, static_cast<int64_t>(position_), static_cast<int64_t>(bytes_.size())};
    const int64_t target = from[static_cast<int>(origin)] + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) return false;
    position_ = static_cast<size_t>(target);
    return true;
  }
  bool Eof() const override { return position_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

const std::string& Png() {
  // Encoded on the first call and kept until the program ends, so views of the string stay valid
  // between iterations.
  static const std::string file = Testing::EncodePng(kSize, Scene());
  return file;
}

const std::string& Jpeg() {
  static const std::string file = EncodeJpeg(Scene());
  return file;
}

bool DecodeOurs(const std::string& file, std::vector<uint8_t>& pixels) {
  // Declared before the handle, so it is destroyed after it.
  ViewFile stream(file);
  std::optional<Graphic::ImageDecoderHandle> handle = Graphic::ImageDecoderHandle::Open(stream);
  return handle && handle->DecodeFrame({pixels, static_cast<size_t>(kSize.width) * 4, {}});
}

bool DecodeBarePng(const std::string& file, std::vector<uint8_t>& pixels) {
  png_image image{};
  // The simplified libpng API requires a zeroed structure with its version set before reading
  // begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  // Reading the header sets the file's own format; replacing it before the finishing call asks for
  // conversion to B, G, R, A.
  image.format = PNG_FORMAT_BGRA;
  return png_image_finish_read(&image, nullptr, pixels.data(), kSize.width * 4, nullptr);
}

bool DecodeBareJpeg(const std::string& file, std::vector<uint8_t>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  // The standard handler exits the process on a fatal error, so this function has no failure to
  // return.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  jpeg_read_header(&info, TRUE);
  // Must come between these two calls: reading the header chooses a default output colour space,
  // and starting the decompression fixes it.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // A row takes 1024 * 4 = 4096 bytes, so row 2 is written from byte 8192. Reading advances
    // output_scanline.
    JSAMPROW row = pixels.data() + info.output_scanline * kSize.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Takes the function that supplies the file, so one body serves both formats. The buffer of
// 3,145,728 bytes is allocated once and reused, which keeps allocation out of the loop.
void Ours(benchmark::State& state, const std::string& (*file)()) {
  std::vector<uint8_t> pixels(kSize.width * kSize.height * 4);
  for (auto _ : state) {
    if (!DecodeOurs(file(), pixels)) {
      state.SkipWithError("not decoded");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BasePng(benchmark::State& state) {
  std::vector<uint8_t> pixels(kSize.width * kSize.height * 4);
  for (auto _ : state) {
    if (!DecodeBarePng(Png(), pixels)) state.SkipWithError("no PNG");
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BaseJpeg(benchmark::State& state) {
  std::vector<uint8_t> pixels(kSize.width * kSize.height * 4);
  for (auto _ : state) {
    DecodeBareJpeg(Jpeg(), pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// The row sums both formats: each side decodes one PNG and one JPEG per iteration.
void OursBoth(benchmark::State& state) {
  std::vector<uint8_t> pixels(kSize.width * kSize.height * 4);
  for (auto _ : state) {
    // The JPEG overwrites the PNG's pixels in the shared buffer, as in BaseBoth.
    if (!DecodeOurs(Png(), pixels) || !DecodeOurs(Jpeg(), pixels)) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BaseBoth(benchmark::State& state) {
  std::vector<uint8_t> pixels(kSize.width * kSize.height * 4);
  for (auto _ : state) {
    DecodeBarePng(Png(), pixels);
    DecodeBareJpeg(Jpeg(), pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK_CAPTURE(Ours, png, Png)->Name("decode.png/ours");
BENCHMARK(BasePng)->Name("decode.png/base");
BENCHMARK_CAPTURE(Ours, jpeg, Jpeg)->Name("decode.jpeg/ours");
BENCHMARK(BaseJpeg)->Name("decode.jpeg/base");
BENCHMARK(OursBoth)->Name("decode/ours");
BENCHMARK(BaseBoth)->Name("decode/base");

}  // namespace
}  // namespace Kiv::Bench
