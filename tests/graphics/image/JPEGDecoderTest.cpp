/*
 * Checks JPEG decoding against sample files and against small files that Encode makes with libjpeg
 * itself. WithSegment and ClaimSize then alter the bytes of such files, to add metadata or to
 * claim a size the data cannot fill. The results are compared with a tolerance where the
 * compression loses detail, and exactly where two files hold the same image data. Damaged or
 * excessive files must fail either on opening or on decoding, and each test says which.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>

// jpeglib.h expects FILE and size_t to be declared already.
#include <jpeglib.h>

#include "graphics/image/Decoding.h"

namespace Kiv::Graphic {
namespace {

using namespace std::string_literals;

constexpr KivSize kSampleSize{227, 149};

std::string Sample(const std::string& name) { return ReadSamples("jpeg", ".jpg").at(name); }

/// The picture that the sample files show.
std::vector<uint32_t> ReadOriginal() {
  const std::string ppm = ReadSamples("jpeg", ".ppm").at("testorig.ppm");
  std::vector<uint32_t> pixels;
  // The pixels are the last 227 * 149 * 3 = 101469 bytes, so counting back from the end spares
  // parsing the header.
  for (size_t i = ppm.size() - 3 * kSampleSize.width * kSampleSize.height; i < ppm.size(); i += 3) {
    // Without the casts to uint8_t, a byte from 0x80 up could be negative as a char and set the
    // bits above its own.
    pixels.push_back(0xFF000000 | uint8_t(ppm[i]) << 16 | uint8_t(ppm[i + 1]) << 8 | uint8_t(ppm[i + 2]));
  }
  return pixels;
}

/// A file of one colour, one pixel unless said otherwise.
std::string Encode(J_COLOR_SPACE input, J_COLOR_SPACE stored, std::vector<uint8_t> samples, bool adobe_marker,
                   bool progressive = false, KivSize pixels_size = {1, 1}) {
  jpeg_error_mgr errors;
  // The error handler has to be in place before jpeg_create_compress, which keeps it. The standard
  // one ends the process on a fatal error.
  jpeg_compress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_compress(&jpeg);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // With a null pointer the library allocates the buffer itself and replaces it as the output
  // grows. Pointer and size are final only after jpeg_finish_compress, and the buffer is then ours
  // to free.
  jpeg_mem_dest(&jpeg, &data, &size);
  jpeg.image_width = static_cast<JDIMENSION>(pixels_size.width);
  jpeg.image_height = static_cast<JDIMENSION>(pixels_size.height);
  jpeg.input_components = static_cast<int>(samples.size());
  jpeg.in_color_space = input;
  // The defaults depend on in_color_space, so that must be set first. They also choose a stored
  // colour space, which the next call overrides.
  jpeg_set_defaults(&jpeg);
  jpeg_set_colorspace(&jpeg, stored);
  jpeg_set_quality(&jpeg, 100, TRUE);
  // Must follow jpeg_set_colorspace, which sets this flag to its own choice for the colour space.
  jpeg.write_Adobe_marker = adobe_marker;
  // The script of scans is made for the stored components, so the colour space has to be settled
  // by now.
  if (progressive) jpeg_simple_progression(&jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<uint8_t> pixels;
  // All rows are alike, so one is built and written again for each line.
  for (int32_t x = 0; x < pixels_size.width; ++x) pixels.insert(pixels.end(), samples.begin(), samples.end());
  JSAMPROW row = pixels.data();
  for (int32_t y = 0; y < pixels_size.height; ++y) jpeg_write_scanlines(&jpeg, &row, 1);
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  std::string bytes(data, data + size);
  std::free(data);
  return bytes;
}

std::string WithSegment(std::string jpeg, uint8_t marker, const std::string& data) {
  // The length is big-endian and counts its own two bytes but not the marker: 60000 bytes of data
  // give 60002, stored as EA 62. It has to fit 16 bits, which limits data to 65533 bytes. The
  // segment goes in right behind the two-byte start marker, so the one added last comes first in
  // the file.
  const size_t length = data.size() + 2;
  return jpeg.insert(2, std::string{'\xFF', char(marker), char(length >> 8), char(length)} + data);
}

TEST(JPEGDecoder, ReadsTheSamples) {
  const std::vector<uint32_t> original = ReadOriginal();
  for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg"}) {
    SCOPED_TRACE(name);
    TestImage image(Sample(name));
    EXPECT_EQ(image.Info().size, kSampleSize);
    const Picture picture = image.Decode().value();
    EXPECT_EQ(picture.frame.alpha_kind, AlphaKind::kOpaque);
    EXPECT_LT(Compare(picture.pixels, original).mean, 2);
  }
  EXPECT_FALSE(TestImage(Sample("testorig12.jpg")).handle) << "12-bit samples";
}

TEST(JPEGDecoder, ConvertsEveryColourSpace) {
  // The three CMYK files show one colour. Without the Adobe marker the samples are amounts of ink:
  // FF 7F 00 40 gives red 0, green 128 * 191 / 255 = 96 (0x60) and blue 191 (0xBF). With the
  // marker they are stored inverted, so 00 80 FF BF means the same.
  const struct {
    std::string bytes;
    uint32_t colour;
  } cases[] = {
      {Encode(JCS_GRAYSCALE, JCS_GRAYSCALE, {0x40}, false), 0x404040},
      {Encode(JCS_RGB, JCS_RGB, {0x10, 0x80, 0xF0}, true), 0x1080F0},
      {Encode(JCS_RGB, JCS_YCbCr, {0x10, 0x80, 0xF0}, false), 0x1080F0},
      {Encode(JCS_CMYK, JCS_CMYK, {0xFF, 0x7F, 0x00, 0x40}, false), 0x0060BF},
      {Encode(JCS_CMYK, JCS_CMYK, {0x00, 0x80, 0xFF, 0xBF}, true), 0x0060BF},
      {Encode(JCS_CMYK, JCS_YCCK, {0x00, 0x80, 0xFF, 0xBF}, true), 0x0060BF},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    EXPECT_LE(Compare(Decode(test.bytes).pixels, {0xFF000000 | test.colour}).largest, 1);
    // The compact form has no alpha byte, and a greyscale file gives its grey in all three colours
    // here too.
    EXPECT_LE(Compare(Decode(test.bytes, {.want_rgba32 = false}).pixels, {test.colour}).largest, 1);
  }
  EXPECT_FALSE(TestImage(Encode(JCS_UNKNOWN, JCS_UNKNOWN, {1, 2}, false)).handle);
}

TEST(JPEGDecoder, Scales) {
  TestImage image(Sample("testorig.jpg"), {.jpeg_fast_scale = JpegScale{1, 2}});
  // Halves are rounded up: 227 / 2 becomes 114 and 149 / 2 becomes 75. Taking every other pixel
  // from 0 gives the same counts.
  ASSERT_EQ(image.Info().size, (KivSize{114, 75}));
  const std::vector<uint32_t> original = ReadOriginal();
  std::vector<uint32_t> every_other;
  for (int32_t y = 0; y < kSampleSize.height; y += 2) {
    for (int32_t x = 0; x < kSampleSize.width; x += 2) every_other.push_back(original[y * kSampleSize.width + x]);
  }
  EXPECT_LT(Compare(image.Decode().value().pixels, every_other).mean, 4);
}

TEST(JPEGDecoder, FailsOnAFileThatBreaksOff) {
  const std::string bytes = Sample("testorig.jpg");
  EXPECT_FALSE(TestImage(bytes.substr(0, 100)).handle);
  // Half of the file still holds a complete header, so it opens and fails only in Decode. A PNG
  // that breaks off shows its upper rows instead.
  TestImage image(bytes.substr(0, bytes.size() / 2));
  ASSERT_TRUE(image.handle);
  EXPECT_FALSE(image.Decode());
}

// The header of `jpeg` with another size, and the data of its first scan left out, so that the end follows at once.
std::string ClaimSize(std::string jpeg, KivSize size) {
  // A baseline file has the first marker and a progressive one the second. A search that finds
  // nothing returns the largest size_t, so the minimum is the one that exists.
  const size_t frame = std::min(jpeg.find("\xFF\xC0"), jpeg.find("\xFF\xC2"));
  // Marker, length and sample precision take 5 bytes; height comes before width, both big-endian.
  // 11000 is written as 2A F8.
  jpeg.replace(frame + 5, 4, {char(size.height >> 8), char(size.height), char(size.width >> 8), char(size.width)});
  const size_t scan = jpeg.find("\xFF\xDA");
  // The length of the scan header counts its own two bytes. With one component it is 8, so 10
  // bytes from the marker on are kept and the end marker follows directly.
  return jpeg.substr(0, scan + 2 + (uint8_t(jpeg[scan + 2]) << 8 | uint8_t(jpeg[scan + 3]))) + "\xFF\xD9";
}

TEST(JPEGDecoder, RefusesAFileWithTooLittleDataForItsSize) {
  // The library would make up the missing data, and the picture would cost a bitmap of its full size.
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const std::string grey = Encode(JCS_GRAYSCALE, JCS_GRAYSCALE, {0x40}, false, progressive);
    const std::string colour = Encode(JCS_RGB, JCS_YCbCr, {0x10, 0x80, 0xF0}, false, progressive);
    EXPECT_FALSE(TestImage(ClaimSize(grey, {11000, 11000})).handle);
    EXPECT_FALSE(TestImage(ClaimSize(colour, {11000, 11000})).handle);
    // Few pixels, but a great many rows: the check must not go by area alone.
    EXPECT_FALSE(TestImage(ClaimSize(colour, {1, 16383})).handle);
    // A picture of one colour is the most that data can make: each of its blocks takes a few bits.
    const std::string plain = Encode(JCS_GRAYSCALE, JCS_GRAYSCALE, {0x40}, false, progressive, {1024, 1024});
    const Picture picture = Decode(plain);
    EXPECT_EQ(picture.pixels.size(), 1024u * 1024u);
    EXPECT_LE(Compare(picture.pixels, std::vector<uint32_t>(picture.pixels.size(), 0xFF404040)).largest, 1);
  }
}

TEST(JPEGDecoder, SkipsSegmentsAcrossReads) {
  const std::string plain = Sample("testorig.jpg");
  // Landing anywhere inside the comment would find the end of the image.
  std::string comment;
  while (comment.size() < 60000) comment += "\xFF\xD9";
  // Each comment takes 60004 bytes with its marker and length, so the second ends near byte 120000
  // and the cut at 100000 below falls inside it.
  const std::string bytes = WithSegment(WithSegment(plain, JPEG_COM, comment), JPEG_COM, comment);
  EXPECT_EQ(Decode(bytes).pixels, Decode(plain).pixels);
  EXPECT_FALSE(TestImage(bytes.substr(0, 100000)).handle);
}

TEST(JPEGDecoder, RefusesScansThatDoMoreThanAnyProgression) {
  // Each scan costs a pass over the blocks of its components, and the library takes a refinement that was already made
  // as a warning. The standard lets a coefficient take part in 14 scans at most.
  const std::string plain = Encode(JCS_RGB, JCS_YCbCr, {0x10, 0x80, 0xF0}, false, /*progressive=*/true);
  // Within the compressed data an FF byte is followed by a zero or a restart marker, so this
  // search cannot stop at a false scan header there.
  const size_t last_scan = plain.rfind("\xFF\xDA");
  const std::string end = plain.substr(plain.size() - 2);
  // Appends further copies of the last scan to a complete progression, before the end marker. The
  // count is of extra scans: 30 are tolerated and 40 are not.
  const auto repeating = [&](int count) {
    std::string bytes = plain.substr(0, plain.size() - end.size());
    for (int i = 0; i < count; ++i) bytes += plain.substr(last_scan, plain.size() - end.size() - last_scan);
    return bytes + end;
  };
  EXPECT_LE(Compare(Decode(plain).pixels, {0xFF1080F0}).largest, 1);
  EXPECT_TRUE(TestImage(repeating(30)).Decode());
  EXPECT_FALSE(TestImage(repeating(40)).Decode());
  EXPECT_FALSE(TestImage(repeating(500)).Decode());
}

TEST(JPEGDecoder, ReportsTheOrientationWithoutApplyingIt) {
  // The offsets count from the byte order mark, so 8 points just behind this header, at the number
  // of entries. The s suffix keeps the zero bytes, which would otherwise end the string.
  const std::string little = "Exif\0\0II\x2A\0\x08\0\0\0"s;
  const std::string other_entry = "\x0F\x01\x03\0\1\0\0\0\x05\0\0\0"s;
  const auto entry = [](char value) { return "\x12\x01\x03\0\1\0\0\0"s + value + "\0\0\0"s; };
  // Orientation 5 swaps the sides of the reported size, 4 keeps them. The others must report
  // nothing: a value above 8, an entry beyond the stated number of one, an entry cut after 9 of
  // its 12 bytes, 65535 entries where one follows, a directory far outside the data, and an
  // unknown byte order.
  const struct {
    std::string exif;
    std::optional<ImageOrientation> expected;
  } cases[] = {
      {little + "\2\0"s + other_entry + entry(5), ImageOrientation{5, {149, 227}}},
      {"Exif\0\0MM\0\x2A\0\0\0\x08\0\1\x01\x12\0\x03\0\0\0\1\0\x04\0\0"s, ImageOrientation{4, kSampleSize}},
      {little + "\1\0"s + entry(9)},
      {little + "\1\0"s + other_entry + entry(6)},
      {little + "\1\0"s + entry(6).substr(0, 9)},
      {little + "\xFF\xFF"s + other_entry},
      {"Exif\0\0II\x2A\0\xFF\xFF\xFF\xFF\1\0"s + entry(6)},
      {"Exif\0\0IM\x2A\0\x08\0\0\0\1\0"s + entry(6)},
  };
  const std::string plain = Sample("testorig.jpg");
  const std::vector<uint32_t> stored = Decode(plain).pixels;
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    // The outer call puts its segment first, so the decoder meets an APP1 segment that is not Exif
    // and has to go on to the next.
    TestImage image(WithSegment(WithSegment(plain, JPEG_APP0 + 1, test.exif), JPEG_APP0 + 1, "some other metadata"));
    EXPECT_EQ(image.Info().orientation, test.expected);
    EXPECT_EQ(image.Decode().value().pixels, stored);
  }
}

}  // namespace
}  // namespace Kiv::Graphic
