#include <png.h>

#include <algorithm>
#include <random>

#include "graphics/image/Decoding.h"
#include "support/Png.h"

namespace Kiv::Graphic {
namespace {

/// The pixels as libpng's simplified interface reads them, which chooses its transformations by itself.
std::vector<uint32_t> ReadReference(std::string bytes) {
  // That interface would apply the gamma, so the chunk goes: its length, name, value and checksum.
  if (const size_t name = bytes.find("gAMA"); name != std::string::npos) bytes.erase(name - 4, 16);
  png_image image{.version = PNG_IMAGE_VERSION};
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_BGRA;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::vector<uint32_t> pixels(image.width * image.height);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  return pixels;
}

TEST(PNGDecoder, ReadsEveryColourTypeAndDepth) {
  const auto samples = ReadSamples("png", ".png");
  for (const auto& [name, bytes] : samples) {
    SCOPED_TRACE(name);
    if (name.starts_with('i')) {
      EXPECT_EQ(Decode(bytes).pixels, Decode(samples.at(name.substr(1))).pixels) << "differs from its plain twin";
    } else {
      // The reference rounds 16-bit samples where the decoder drops their low byte.
      EXPECT_LE(Compare(Decode(bytes).pixels, ReadReference(bytes)).largest, name.ends_with("16.png") ? 1 : 0);
    }
  }
}

TEST(PNGDecoder, ReportsTransparencyAndCompactForms) {
  constexpr AlphaKind kOpaque = AlphaKind::kOpaque;
  constexpr AlphaKind kColour = AlphaKind::kTransparentColour;
  constexpr AlphaKind kChannel = AlphaKind::kAlphaChannel;
  const struct {
    const char* name;
    AlphaKind kind;
    AlphaKind compact_kind;
    int32_t compact_bits;
  } cases[] = {
      {"basn0g01.png", kOpaque, kOpaque, 8},    {"ftbbn0g04.png", kColour, kChannel, 8},
      {"basn2c16.png", kOpaque, kOpaque, 24},   {"ftbrn2c08.png", kColour, kOpaque, 24},
      {"basn3p02.png", kOpaque, kOpaque, 8},    {"ftbbn3p08.png", kChannel, kChannel, 8},
      {"basn4a08.png", kChannel, kChannel, 32}, {"basn6a16.png", kChannel, kChannel, 32},
  };
  const auto samples = ReadSamples("png", ".png");
  for (const auto& [name, kind, compact_kind, compact_bits] : cases) {
    SCOPED_TRACE(name);
    const Picture full = Decode(samples.at(name));
    EXPECT_EQ(full.frame.alpha_kind, kind);

    TestImage image(samples.at(name), {.want_rgba32 = false});
    EXPECT_EQ(image.handle->HasAlpha(), kind != kOpaque);
    EXPECT_EQ(image.Info().bits_per_pixel, compact_bits);
    const Picture compact = image.Decode().value();
    EXPECT_EQ(compact.frame.alpha_kind, compact_kind);

    const bool indexed = compact_bits == 8 && !compact.palette.empty();
    const uint32_t mask = 0xFFFFFFFF >> (32 - compact_bits);
    EXPECT_TRUE(std::ranges::equal(compact.pixels, full.pixels, [&](uint32_t pixel, uint32_t colour) {
      return indexed ? compact.palette.at(pixel) == colour : pixel == (colour & mask);
    }));
  }
}

TEST(PNGDecoder, ShowsTheTopOfAFileThatBreaksOff) {
  constexpr KivSize kSize{100, 100};
  // The rows that are missing need not be opaque, whatever the file said.
  for (const uint32_t opaque_bits : {0u, 0xFF000000u}) {
    SCOPED_TRACE(opaque_bits);
    std::vector<uint32_t> noise(kSize.width * kSize.height);
    std::ranges::generate(noise, [random = std::mt19937(), opaque_bits]() mutable { return random() | opaque_bits; });
    const std::string bytes = Testing::EncodePng(kSize, noise);
    const Picture whole = Decode(bytes);
    EXPECT_EQ(whole.pixels, noise);
    EXPECT_EQ(whole.frame.alpha_kind, opaque_bits ? AlphaKind::kOpaque : AlphaKind::kAlphaChannel);

    const Picture cut = Decode(bytes.substr(0, bytes.size() / 2));
    const auto missing = std::ranges::mismatch(cut.pixels, noise).in1;
    EXPECT_GE(missing - cut.pixels.begin(), 20 * kSize.width);
    EXPECT_LE(missing - cut.pixels.begin(), 50 * kSize.width);
    EXPECT_THAT(std::vector(missing, cut.pixels.end()), Each(kUntouched));
    EXPECT_EQ(cut.frame.alpha_kind, opaque_bits ? AlphaKind::kTransparentColour : AlphaKind::kAlphaChannel);
  }
}

}  // namespace
}  // namespace Kiv::Graphic
