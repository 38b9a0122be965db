/*
 * Drives TestImage and its decoder handle with input that is no image, sizes around the limits,
 * buffers around the smallest that fits, and repeated decoding. The pictures are mostly made on
 * the spot, so their sizes are known. Opening, reading the size and decoding are separate steps,
 * and the tests pin down which of them refuses.
 */
#include "graphics/image/Decoding.h"
#include "support/Png.h"

namespace Kiv::Graphic {
namespace {

TEST(ImageDecoderHandle, RefusesWhatIsNoImage) {
  for (const char* bytes : {"", "GIF89a\1", "<svg></svg>", "\x89PNG\r\n\x1A\n", "\xFF\xD8\xFF garbage", "GIF89a.."}) {
    EXPECT_FALSE(TestImage(bytes).handle) << bytes;
  }
}

TEST(ImageDecoderHandle, LimitsSidesAndArea) {
  for (const KivSize size : {KivSize{1, 1}, {16383, 16383}, {32767, 8191}}) EXPECT_FALSE(IsImageSizeTooLarge(size));
  // The last size has an area of 2^32, which a 32-bit product would turn into 0.
  for (const KivSize size : {KivSize{0, 1}, {1, -1}, {16383, 16384}, {32768, 1}, {65536, 65536}}) {
    EXPECT_TRUE(IsImageSizeTooLarge(size));
  }

  EXPECT_TRUE(TestImage(Testing::SolidPng({32767, 1}, 0)).Decode());
  TestImage too_wide(Testing::SolidPng({32768, 1}, 0));
  EXPECT_EQ(too_wide.Info().size, (KivSize{32768, 1}));
  EXPECT_FALSE(too_wide.Decode());
}

TEST(ImageDecoderHandle, NeedsRoomForEveryRowAndStaysFailed) {
  struct Case {
    size_t size;
    size_t row_bytes;
    bool fits;
  };
  // A row of the 2 x 3 picture takes 8 bytes, and the last row needs no padding: 2 * 10 + 8 = 28
  // fits and 27 does not. In the last case twice the row length wraps to 0, so an unchecked sum
  // would pass.
  for (const auto [size, row_bytes, fits] : {Case{24, 8, true},
                                             {28, 10, true},
                                             {27, 10, false},
                                             {99, 7, false},
                                             {0, 8, false},
                                             {99, SIZE_MAX / 2 + 1, false}}) {
    SCOPED_TRACE(testing::Message() << size << " bytes in rows of " << row_bytes);
    TestImage image(Testing::SolidPng({2, 3}, 0x80102030));
    std::vector<uint8_t> pixels(size);
    EXPECT_EQ(image.handle->DecodeFrame({pixels, row_bytes}).has_value(), fits);
    EXPECT_EQ(image.handle->SelectFrame(0), fits);
    EXPECT_EQ(image.handle->ScanFrames(), fits);
  }
}

TEST(ImageDecoderHandle, DeliversAStillImageOnce) {
  for (const std::string& bytes : {Testing::SolidPng({2, 2}, 0), ReadSamples("jpeg", ".jpg").at("testorig.jpg")}) {
    TestImage image(bytes);
    EXPECT_TRUE(image.Decode());
    EXPECT_FALSE(image.Decode());
  }
}

}  // namespace
}  // namespace Kiv::Graphic
