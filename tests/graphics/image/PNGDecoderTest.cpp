/*
 * Checks PNG decoding against a second reading by libpng, against interlaced twins of the same
 * pictures, and against noise whose pixels are known. It then cuts or damages files: missing rows
 * have to stay as the buffer was and be reported as transparent, while damage behind the pixels
 * must change nothing. FindLastChunks supplies the positions at which the files are cut or
 * altered.
 */
#include <png.h>

#include <algorithm>
#include <map>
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
  // Blue first in memory is 0xAARRGGBB when read as a little-endian uint32_t, the form that the
  // decoded pixels have.
  image.format = PNG_FORMAT_BGRA;
  // Without the flag, 16-bit samples would be taken as linear light and converted, and would not
  // match the decoder's.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::vector<uint32_t> pixels(image.width * image.height);
  // A row stride of 0 stands for rows without padding, which is how the vector was sized.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  return pixels;
}

/// Where each chunk of a PNG starts (at its length), by type; the last of a type wins.
std::map<std::string, size_t> FindLastChunks(const std::string& png) {
  std::map<std::string, size_t> chunks;
  // Chunks start after the 8-byte signature. Each has 12 bytes besides its data, so IHDR at 8 with
  // 13 bytes of data puts the next chunk at 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[at + i])); };
    chunks[png.substr(at + 4, 4)] = at;
    at += 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
  }
  return chunks;
}

TEST(PNGDecoder, ReadsEveryColourTypeAndDepth) {
  const auto samples = ReadSamples("png", ".png");
  for (const auto& [name, bytes] : samples) {
    SCOPED_TRACE(name);
    // An i at the front marks the interlaced version of a picture, so ibasn2c08.png must decode
    // just as basn2c08.png does. A file without its twin makes at() throw.
    if (name.starts_with('i')) {
      const Picture picture = Decode(bytes), twin = Decode(samples.at(name.substr(1)));
      EXPECT_EQ(picture.pixels, twin.pixels) << "differs from its plain twin";
      EXPECT_EQ(picture.frame.alpha_kind, twin.frame.alpha_kind);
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
  // The compact form can change the kind of transparency. Grey with one transparent colour becomes
  // 8-bit pixels with alpha in the palette, while 24-bit pixels have no room for it and are
  // reported as opaque.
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
    EXPECT_EQ(image.Info().bits_per_pixel, compact_bits);
    const Picture compact = image.Decode().value();
    EXPECT_EQ(compact.frame.alpha_kind, compact_kind);

    const bool indexed = compact_bits == 8 && !compact.palette.empty();
    // Keeps the bits that a compact pixel has: 0xFFFFFF for 24 bits and 0xFF for 8. For grey
    // without a palette the lowest byte is enough, as the three colours are equal.
    const uint32_t mask = 0xFFFFFFFF >> (32 - compact_bits);
    EXPECT_TRUE(std::ranges::equal(compact.pixels, full.pixels, [&](uint32_t pixel, uint32_t colour) {
      // An index has to lead to the full colour, alpha included; at() throws if it lies outside
      // the palette.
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
    // The generator has its default seed, so each run gets the same noise. With opaque_bits 0 the
    // alpha is random as well.
    std::ranges::generate(noise, [random = std::mt19937(), opaque_bits]() mutable { return random() | opaque_bits; });
    const std::string bytes = Testing::EncodePng(kSize, noise);
    const Picture whole = Decode(bytes);
    EXPECT_EQ(whole.pixels, noise);
    EXPECT_EQ(whole.frame.alpha_kind, opaque_bits ? AlphaKind::kOpaque : AlphaKind::kAlphaChannel);

    // Noise hardly compresses, so half of the bytes hold somewhat less than half of the rows. The
    // bounds below allow from 20 to 50 of the 100.
    const Picture cut = Decode(bytes.substr(0, bytes.size() / 2));
    // The first pixel that differs from the noise. From there on each must still have the value
    // the buffer was filled with, so no partly decoded row may leave traces further down.
    const auto missing = std::ranges::mismatch(cut.pixels, noise).in1;
    EXPECT_GE(missing - cut.pixels.begin(), 20 * kSize.width);
    EXPECT_LE(missing - cut.pixels.begin(), 50 * kSize.width);
    EXPECT_THAT(std::vector(missing, cut.pixels.end()), Each(kUntouched));
    // The file is opaque, but its missing rows are not, so the kind has to change once the data
    // ends early.
    EXPECT_EQ(cut.frame.alpha_kind, opaque_bits ? AlphaKind::kTransparentColour : AlphaKind::kAlphaChannel);
  }
}

}  // namespace
}  // namespace Kiv::Graphic

namespace Kiv::Graphic {
namespace {

// What follows the pixels is read and checked, but a fault there costs none of them.
TEST(PNGDecoder, ShowsAllOfAFileWhoseEndIsDamaged) {
  constexpr KivSize kSize{40, 30};
  std::vector<uint32_t> noise(kSize.width * kSize.height);
  std::ranges::generate(noise, [random = std::mt19937()]() mutable { return random() | 0xFF000000; });
  for (const std::string& png : {Testing::EncodePng(kSize, noise), ReadSamples("png", ".png").at("ibasn2c08.png")}) {
    const std::map<std::string, size_t> chunks = FindLastChunks(png);
    const size_t idat = chunks.at("IDAT"), iend = chunks.at("IEND");
    // Changes the lowest bit of one byte. At iend - 1 that is the last byte of the checksum before
    // IEND, which belongs to the last IDAT as long as no chunk lies between them.
    const auto flip = [&](size_t at) { return png.substr(0, at) + char(png[at] ^ 1) + png.substr(at + 1); };
    // The overlong chunk claims 0x7F000000 bytes. The twelve FF bytes read as a chunk with an
    // impossible length and a name that is not made of letters.
    const std::pair<const char*, std::string> cases[] = {
        {"whole", png},
        {"the checksum of the last IDAT", flip(iend - 1)},
        {"the checksum of IEND", flip(png.size() - 1)},
        {"no IEND", png.substr(0, iend)},
        {"a chunk longer than the file", png.substr(0, iend) + std::string("\x7F\0\0\0tEXt", 8) + png.substr(iend)},
        {"a bad chunk after the pixels", png.substr(0, iend) + std::string(12, '\xFF') + png.substr(iend)},
    };
    const Picture whole = Decode(png);
    EXPECT_EQ(whole.frame.alpha_kind, AlphaKind::kOpaque);
    EXPECT_GT(iend, idat);
    for (const auto& [damage, bytes] : cases) {
      SCOPED_TRACE(damage);
      // The extra bytes make sure that the decoder also copes with data behind the damaged end.
      TestImage image(bytes + "beyond");
      const std::optional<Picture> picture = image.Decode();
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->pixels, whole.pixels);
      EXPECT_EQ(picture->frame.alpha_kind, AlphaKind::kOpaque);
    }
    // Only one that breaks off in its pixels lacks rows, which stay transparent.
    EXPECT_EQ(Decode(png.substr(0, idat + 20)).frame.alpha_kind, AlphaKind::kTransparentColour);
    // A whole file is read to its end, and no further.
    TestImage image(png + "beyond");
    ASSERT_TRUE(image.Decode());
    EXPECT_EQ(image.file.Tell(), std::ssize(png));
  }
}

}  // namespace
}  // namespace Kiv::Graphic
